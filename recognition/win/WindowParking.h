// Moving top-level windows off the screen and back, remembered in the parked-window list.
#pragma once
#include <windows.h>

namespace vesk::recognition {

bool ParkOrRestoreWindow(HWND window, bool restore);

}  // namespace vesk::recognition
