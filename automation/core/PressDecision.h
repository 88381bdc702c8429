// Whether a press of a check may be made, decided from a look at the desktop taken right before it, and
// whether the player is using the computer. Pure: the look is taken by the Windows side.
#pragma once
#include <cstdint>
#include <optional>

#include "automation/core/Timeline.h"

namespace vesk::automation {

// Why a press is not made, in the order a look is judged: a stopped run and an open menu first (nothing the
// table shows matters then), the locked screen, then the player's hand, then the window in the way.
enum class PressVerdict : std::uint8_t {
    Press,
    Stopped,      // the run ended (结束挂机, the exit) after the check began
    ModalLoop,    // the icon's menu, or a move, size or system menu of our main window, is open
    Locked,       // the input desktop is not the user's
    OffScreen,    // the point lies off every screen, so the cursor could not be put there
    CursorMoved,  // the cursor is not where the tool put it
    PlayerInput,  // someone else's input since the tool's own move, or within the last few seconds
    Blocked,      // the window under the point is not the chosen table's
};

struct PressLook {
    bool runCurrent = true;
    bool modalLoopOpen = false;
    bool inputDesktopIsUsers = true;
    Point aimed{0, 0};   // the screen point the tool moved the cursor to
    bool aimedOnScreen = true;
    Point cursor{0, 0};  // where the cursor is now
    bool playerActive = false;
    bool onTable = true;  // the root window under the point is the chosen table's frame
};

PressVerdict DecidePress(const PressLook& look);

// The echo of the tool's own input: a cursor warp comes back to the system's last input time as a move event
// some time later (1 to 6 ms measured under Wine, over 40 ms under emulation, and a loaded PC is slow too).
// Whatever the system records up to `ownInputEchoSure` ms after the tool's own input is its echo; after that,
// the first new time up to `ownInputEchoLate` ms is taken as its late echo, and only a second one is someone
// else's. A hand on the mouse in that moment still shows as a cursor away from the aimed point; a key pressed
// in it, before the echo came, is the one input the system's single time cannot tell from the echo.
constexpr std::uint32_t ownInputEchoSure = 40;
constexpr std::uint32_t ownInputEchoLate = 500;

// After input from someone else, the checks make no move and no press for this long.
constexpr std::uint32_t yieldAfterInput = 3000;

// Tells the player's input from the tool's own. The system keeps only the time of the last input of all, the
// tool's included, so it is sampled right before each input of the tool's own: whatever came after the
// tool's previous input (and its echo) and before this one was someone else's. Times are GetTickCount-style
// milliseconds, which wrap after 49.7 days: every comparison is a signed difference, and input ages out.
class InputWatch {
public:
    // The system's last input time, looked at (none when it could not be read): input later than the tool's
    // own and its echo is the player's.
    void Observe(std::optional<std::uint32_t> lastInputTick);
    // The tool made input of its own at `tick` (call with the time right after it). Observe first.
    void OwnInput(std::uint32_t tick);
    // Someone else's hand was seen at `tick` without the system's time (the cursor found away from where the
    // tool put it).
    void Foreign(std::uint32_t tick);
    // The player pressed something of the tool's own (a button, the icon's menu) at `tick`: what led up to it
    // was the player telling the tool to play, not the player at work elsewhere.
    void PlayerAskedTool(std::uint32_t tick);
    // Someone else's input was seen within the last `yieldAfterInput` ms before `now`. Older input is
    // forgotten here, so that it never comes back as "now" when the tick count wraps.
    bool PlayerActive(std::uint32_t now);

private:
    std::uint32_t ownTick_ = 0;
    bool ownSeen_ = false;
    std::uint32_t echoTick_ = 0;  // the late echo of the tool's last input, once seen
    bool echoSeen_ = false;
    std::uint32_t foreignTick_ = 0;
    bool foreignSeen_ = false;  // foreignTick_ holds someone else's input
    bool foreignLive_ = false;  // ...and it has not aged out
};

}  // namespace vesk::automation
