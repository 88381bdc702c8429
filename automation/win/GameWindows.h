// Locating the game's table view and the desktop shell window, afresh on every call.
#pragma once
#include <windows.h>

#include <vector>

#include "runtime/core/Bytes.h"

namespace vesk::automation {

// GBK, as the game names its windows.
extern const Text gameFrameClass;
extern const Text gameViewClass;

// The view of the first table frame titled `title` (GBK), a direct child with the same title.
HWND FindGameView(const Text& title);
// Titles (GBK) of the tables open now: visible top-level frames with their view, titled 1 to 255 characters
// that GBK can hold, the same title on the view, so that each one listed is one FindGameView finds.
std::vector<Text> OpenTableTitles();
HWND FindDesktopWindow();

}  // namespace vesk::automation
