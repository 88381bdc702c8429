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

// The echo of the tool's own input. The system records each input of the tool's own at once, and under Wine
// a cursor warp comes back once more as a move when the program under the cursor next reads its display's
// events: 1 to 6 ms later while it waits for messages, hundreds of ms when it is busy or the machine is slow
// or emulated. A click has no such echo, nor a warp to where the cursor already is. Whatever the system
// records up to `ownInputEchoSure` ms after the tool's own input is its echo; after a move, the first new time up to
// `ownInputEchoLate` ms after it is taken as its late echo, and only a second one is someone else's. An echo
// may also land in the very ms of the input's own record, or before the read that follows it, and is then
// still awaited when the player's next input comes. So a new time is taken for an echo only while the cursor
// is where the tool's input left it (a hand on the mouse moves it), and keys are watched apart from that one
// time, as the tool presses none. The checks also look at the time every few ms while the echo is awaited
// (`echoLookEvery`), so that the echo is known for ours before anything else can take its place.
constexpr std::uint32_t ownInputEchoSure = 40;
constexpr std::uint32_t ownInputEchoLate = 500;
constexpr std::uint32_t echoLookEvery = 5;

// After input from someone else, the checks make no move and no press for this long.
constexpr std::uint32_t yieldAfterInput = 3000;

// Whether an input of the tool's own moved the cursor: only then may an echo follow it.
enum class OwnInputKind : std::uint8_t { CursorMoves, CursorStays };

// Tells the player's input from the tool's own. The system keeps only the time of the last input of all, the
// tool's included, so it is sampled right before and right after each input of the tool's own: whatever came
// after the tool's previous input (and its echo) and before this one was someone else's. Times are
// GetTickCount-style milliseconds, which wrap after 49.7 days: every comparison is a signed difference, and
// input ages out.
class InputWatch {
public:
    // The system's last input time, looked at (none when it could not be read): input later than the tool's
    // own and its echo is the player's. `cursor` is where the cursor is now, when known: an echo leaves it
    // where the tool's input put it, so a new time with the cursor elsewhere is someone's hand, however soon
    // it came.
    void Observe(std::optional<std::uint32_t> lastInputTick, std::optional<Point> cursor = std::nullopt);
    // The tool made input of its own at `tick` (call with the time right after it). Observe first.
    // `recorded` is the system's last input time read right after it when that read showed a new time: the
    // input as the system recorded it, which on an emulated machine may lie ahead of the tool's own clock.
    // Without it the input is taken to be recorded late, as a move's echo is.
    // `cursorAfter` is where the cursor was right after it, when known.
    void OwnInput(std::uint32_t tick, OwnInputKind kind = OwnInputKind::CursorMoves,
                  std::optional<std::uint32_t> recorded = std::nullopt, std::optional<Point> cursorAfter = std::nullopt);
    // How much longer the late echo of the tool's last move may come (0 when none is awaited).
    std::uint32_t EchoAwaitedMs(std::uint32_t now) const;
    // Someone else's hand was seen at `tick` without the system's time (the cursor found away from where the
    // tool put it).
    void Foreign(std::uint32_t tick);
    // A key went down at `tick`, seen apart from the system's single input time. The tool presses no keys, so
    // it is someone else's, unless it led up to the player's asking the tool.
    void KeyPressed(std::uint32_t tick);
    // The player pressed something of the tool's own (a button, the icon's menu) at `tick`: what led up to it
    // was the player telling the tool to play, not the player at work elsewhere.
    void PlayerAskedTool(std::uint32_t tick);
    // Someone else's input was seen within the last `yieldAfterInput` ms before `now`. Older input is
    // forgotten here, so that it never comes back as "now" when the tick count wraps.
    bool PlayerActive(std::uint32_t now);

private:
    std::uint32_t ownTick_ = 0;
    bool ownSeen_ = false;
    std::uint32_t recordedTick_ = 0;  // the system's time of the tool's last input, as read right after it
    bool recordedSeen_ = false;
    std::uint32_t echoTick_ = 0;  // the last echo seen
    bool echoSeen_ = false;
    std::uint32_t awaitedFrom_ = 0;  // the tool's input whose late echo has not come yet
    bool echoAwaited_ = false;
    std::optional<Point> ownCursor_;  // where the tool's last input left the cursor
    std::uint32_t askedTick_ = 0;
    bool askedSeen_ = false;  // the player has asked the tool at askedTick_
    std::uint32_t foreignTick_ = 0;
    bool foreignSeen_ = false;  // foreignTick_ holds someone else's input
    bool foreignLive_ = false;  // ...and it has not aged out
};

}  // namespace vesk::automation
