// Whether a press of a check may be made, decided from a look at the desktop taken right before it, and
// whether the player is using the computer. Pure: the look is taken by the Windows side.
#pragma once
#include <cstdint>

#include "automation/core/Timeline.h"

namespace vesk::automation {

// Why a press is not made, in the order the look is judged: a stopped run and an open menu first (nothing
// the table shows matters then), the locked screen, then the player's hand, then the window in the way.
enum class PressVerdict : std::uint8_t {
    Press,
    Stopped,      // the run ended (结束挂机, the exit) after the check began
    ModalLoop,    // the icon's menu, or a move, size or system menu of our main window, is open
    Locked,       // the input desktop is not the user's
    CursorMoved,  // the cursor is not where the tool put it
    PlayerInput,  // input came from someone else since the tool's own move
    Blocked,      // the window under the point is not the chosen table's
};

struct PressLook {
    bool runCurrent = true;
    bool modalLoopOpen = false;
    bool inputDesktopIsUsers = true;
    Point aimed{0, 0};   // the screen point the tool moved the cursor to
    Point cursor{0, 0};  // where the cursor is now
    // GetTickCount-style milliseconds, wrapping: right after the tool's own move, and the last input the
    // system saw (its own included).
    std::uint32_t ownMoveTick = 0;
    std::uint32_t lastInputTick = 0;
    bool onTable = true;  // the root window under the point is the chosen table's frame
};

PressVerdict DecidePress(const PressLook& look);

// Input the system records up to this long after the tool's own move is taken as the move's own echo: a
// cursor warp comes back as a move event a moment later on some systems. A hand on the mouse in that moment
// still shows as a cursor away from the aimed point.
constexpr std::uint32_t ownInputEcho = 150;

// After input from someone else, the checks make no move and no press for this long.
constexpr std::uint32_t yieldAfterInput = 3000;

// Whether input came from someone else since `ownTick` (the tool's own last input, or the player's last press
// on the tool's own windows, whichever is later).
bool InputSince(std::uint32_t ownTick, std::uint32_t lastInputTick);

// The player has used the computer within the last `yieldAfterInput` ms, with input not the tool's own.
bool PlayerActive(std::uint32_t now, std::uint32_t ownTick, std::uint32_t lastInputTick);

}  // namespace vesk::automation
