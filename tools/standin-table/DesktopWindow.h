// A stand-in for the desktop shell window, which the tool's pin drag aims at and which Wine does not have.
#pragma once
#include <windows.h>

namespace vesk::standin {

// Covers the primary screen from (0, 0) and stays below every other window; null when it cannot be made.
HWND CreateDesktopWindow(HINSTANCE module);

}  // namespace vesk::standin
