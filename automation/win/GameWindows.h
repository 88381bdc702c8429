// Locating the game's table view and the desktop shell window, afresh on every call.
#pragma once
#include <windows.h>

#include "runtime/core/Bytes.h"

namespace vesk::automation {

// GBK, as the game names its windows.
extern const Text gameFrameClass;
extern const Text gameViewClass;
extern const Text gameTableTitle;

HWND FindGameView();
HWND FindDesktopWindow();

}  // namespace vesk::automation
