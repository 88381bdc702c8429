// The decision right before a press, over a table of looks, and the watch that tells the player's input
// from the tool's own, over sequences of events.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "automation/core/PressDecision.h"

namespace vesk::automation {
namespace {

PressLook Clear() {
    PressLook look;
    look.aimed = look.cursor = {616, 616};
    return look;
}

struct PressCase {
    const char* name;
    void (*change)(PressLook&);
    PressVerdict expected;
};

const PressCase pressCases[] = {
    {"clear", [](PressLook&) {}, PressVerdict::Press},
    {"run stopped", [](PressLook& l) { l.runCurrent = false; }, PressVerdict::Stopped},
    {"menu open", [](PressLook& l) { l.modalLoopOpen = true; }, PressVerdict::ModalLoop},
    {"screen locked", [](PressLook& l) { l.inputDesktopIsUsers = false; }, PressVerdict::Locked},
    {"point off every screen", [](PressLook& l) { l.aimedOnScreen = false; l.cursor = {0, 0}; },
     PressVerdict::OffScreen},
    {"cursor one pixel right", [](PressLook& l) { l.cursor.x += 1; }, PressVerdict::CursorMoved},
    {"cursor one pixel up", [](PressLook& l) { l.cursor.y -= 1; }, PressVerdict::CursorMoved},
    {"player at the keyboard", [](PressLook& l) { l.playerActive = true; }, PressVerdict::PlayerInput},
    {"another window at the point", [](PressLook& l) { l.onTable = false; }, PressVerdict::Blocked},
    // Several at once: the first in the order of judging is the one named.
    {"stopped with the menu open", [](PressLook& l) { l.runCurrent = false; l.modalLoopOpen = true; },
     PressVerdict::Stopped},
    {"locked, cursor elsewhere", [](PressLook& l) { l.inputDesktopIsUsers = false; l.cursor.x = 0; },
     PressVerdict::Locked},
    {"hand moved the cursor onto a pop-up",
     [](PressLook& l) { l.cursor.x += 40; l.playerActive = true; l.onTable = false; }, PressVerdict::CursorMoved},
    {"input and a window in the way", [](PressLook& l) { l.playerActive = true; l.onTable = false; },
     PressVerdict::PlayerInput},
};

TEST(PressDecision, JudgesEachLook) {
    for (const PressCase& c : pressCases) {
        PressLook look = Clear();
        c.change(look);
        EXPECT_EQ(DecidePress(look), c.expected) << c.name;
    }
}

// One event of a sequence: the system's last input time looked at, the tool's own input, the player's press
// on the tool, a key seen apart, or a question at `tick`. The tool's input leaves the cursor at `ownCursor`;
// Observe looks without the cursor, ObserveHere finds it there, ObserveAway elsewhere.
// Own is a move of the tool's whose record the system did not show at once; MoveSeen and ClickSeen are
// recorded at once, at `recorded` when set (an emulated machine's record runs ahead of the tool's clock).
struct Step {
    enum Kind { Observe, ObserveHere, ObserveAway, Unread, Own, MoveSeen, ClickSeen, ClickUnseen, Asked, Moved, Key, Active } kind;
    std::uint32_t tick;
    bool active = false;  // Active: the expected answer
    std::uint32_t recorded = 0;
};

struct WatchCase {
    const char* name;
    std::vector<Step> steps;
};

const WatchCase watchCases[] = {
    {"nobody at all", {{Step::Asked, 0}, {Step::Observe, 0}, {Step::Own, 1000}, {Step::Observe, 1000}, {Step::Active, 1200, false}}},
    {"the echo of the tool's own move",
     {{Step::Own, 10'000}, {Step::Observe, 10'000 + ownInputEchoSure}, {Step::Active, 10'200, false}}},
    // A slow machine reports the echo late: the first new time after the tool's input, up to half a second.
    {"an echo 100 ms late", {{Step::Own, 10'000}, {Step::Observe, 10'100}, {Step::Active, 10'250, false}}},
    {"an echo 300 ms late, looked at twice",
     {{Step::Own, 10'000}, {Step::Observe, 10'300}, {Step::Observe, 10'300}, {Step::Active, 10'350, false}}},
    {"an echo up to the bound", {{Step::Own, 10'000}, {Step::Observe, 10'000 + ownInputEchoLate}, {Step::Active, 10'600, false}}},
    {"a first new time past the bound", {{Step::Own, 10'000}, {Step::Observe, 10'000 + ownInputEchoLate + 1}, {Step::Active, 10'600, true}}},
    {"a key 41 ms after the move's echo",
     {{Step::Own, 10'000}, {Step::Observe, 10'003}, {Step::Observe, 10'041}, {Step::Active, 10'250, true}}},
    {"a key after the late echo",
     {{Step::Own, 10'000}, {Step::Observe, 10'300}, {Step::Observe, 10'400}, {Step::Active, 10'450, true}}},
    {"each input of the tool's own has an echo of its own",
     {{Step::Own, 10'000}, {Step::Observe, 10'200}, {Step::Own, 10'250}, {Step::Observe, 10'450},
      {Step::Active, 10'500, false}}},
    {"mouse moved, then quiet for 3 s",
     {{Step::Own, 10'000}, {Step::Observe, 11'000}, {Step::Active, 13'999, true}, {Step::Active, 14'000, false}}},
    // The player's input before the tool's next move is masked by that move in the system's one time: it
    // counts because it was looked at before the move.
    {"the player's input before the tool's next move",
     {{Step::Own, 10'000}, {Step::Observe, 10'010}, {Step::Observe, 10'200}, {Step::Own, 10'250},
      {Step::Observe, 10'250}, {Step::Active, 10'500, true}}},
    {"an older look does not move the player's time back",
     {{Step::Own, 10'000}, {Step::Observe, 12'000}, {Step::Own, 12'500}, {Step::Observe, 11'000},
      {Step::Active, 14'900, true}, {Step::Active, 15'000, false}}},
    {"before any input of the tool's own, input is the player's", {{Step::Observe, 500}, {Step::Active, 600, true}}},
    {"the press on 开始挂机 is the player asking the tool, not working",
     {{Step::Own, 1000}, {Step::Observe, 5000}, {Step::Asked, 5040}, {Step::Observe, 5000},
      {Step::Active, 5100, false}}},
    {"a cursor found moved away starts the yield",
     {{Step::Own, 10'000}, {Step::Observe, 10'000}, {Step::Moved, 10'250}, {Step::Active, 13'249, true},
      {Step::Active, 13'250, false}}},
    {"moving on after asking the tool",
     {{Step::Asked, 5000}, {Step::Observe, 5600}, {Step::Active, 6000, true}}},
    {"across the tick wrap",
     {{Step::Own, 0xFFFFFF00u}, {Step::Observe, 0x00000100u}, {Step::Active, 0x00000200u, true},
      {Step::Active, 0x00000100u + yieldAfterInput, false}}},
    {"echo across the tick wrap", {{Step::Own, 0xFFFFFFF0u}, {Step::Observe, 0x00000010u}, {Step::Active, 0x20, false}}},
    {"a late echo across the tick wrap", {{Step::Own, 0xFFFFFFF0u}, {Step::Observe, 0x00000100u}, {Step::Active, 0x120, false}}},
    // Input ages out: 24.9 days later the signed difference turns over, 49.7 days later the tick comes round.
    {"input 24.9 days old is not now",
     {{Step::Own, 10'000}, {Step::Observe, 11'000}, {Step::Active, 11'000u + 0x8000'0005u, false}}},
    {"input 49.7 days old is not now",
     {{Step::Own, 10'000}, {Step::Observe, 11'000}, {Step::Active, 14'000, false}, {Step::Active, 11'100, false}}},
    {"a failed read is no input",
     {{Step::Own, 10'000}, {Step::Unread, 0}, {Step::Active, 10'100, false}}},
    {"a failed read before the tool's first input is no input", {{Step::Unread, 0}, {Step::Active, 100, false}}},
    // A click recorded at once has no echo to come: a key a moment after it is the player's.
    {"a key 384 ms after the tool's click",
     {{Step::MoveSeen, 9'750}, {Step::Observe, 9'753}, {Step::ClickSeen, 10'000}, {Step::Observe, 10'384},
      {Step::Active, 12'000, true}}},
    {"the click's own record looked at again", {{Step::ClickSeen, 10'000}, {Step::Observe, 10'000}, {Step::Active, 10'100, false}}},
    {"a click recorded ahead of the tool's clock",
     {{Step::ClickSeen, 10'000, false, 10'060}, {Step::Observe, 10'060}, {Step::Active, 10'100, false}}},
    {"a key after a click recorded ahead of the tool's clock",
     {{Step::ClickSeen, 10'000, false, 10'060}, {Step::Observe, 10'200}, {Step::Active, 10'250, true}}},
    {"a click the system records only later: that record is its echo",
     {{Step::ClickUnseen, 10'000}, {Step::Observe, 10'100}, {Step::Active, 10'150, false}}},
    // The echo of a move may come after the click that follows it, within its own half second.
    {"the move's late echo after the click",
     {{Step::MoveSeen, 10'000}, {Step::ClickSeen, 10'250}, {Step::Observe, 10'300}, {Step::Active, 10'350, false}}},
    {"a key after the move's late echo and the click",
     {{Step::MoveSeen, 10'000}, {Step::ClickSeen, 10'250}, {Step::Observe, 10'300}, {Step::Observe, 10'400},
      {Step::Active, 10'450, true}}},
    {"the move's echo is awaited for its own half second only",
     {{Step::MoveSeen, 10'000}, {Step::ClickSeen, 10'250}, {Step::Observe, 10'501}, {Step::Active, 10'550, true}}},
    {"a move's echo in the same ms as the move, then a key",
     {{Step::MoveSeen, 10'000, false, 9'999}, {Step::Observe, 10'000}, {Step::Observe, 10'109}, {Step::Active, 10'250, true}}},
    // An echo in the very ms of the move's record, or already there when the record is read, leaves the
    // echo awaited: the player's next input is told by the cursor it moved, or by the key seen apart.
    {"a move's echo in the ms of its record, then a hand on the mouse",
     {{Step::MoveSeen, 10'000}, {Step::ObserveHere, 10'000}, {Step::ObserveAway, 10'109}, {Step::Active, 10'250, true}}},
    {"a move's echo in the ms of its record, then a key",
     {{Step::MoveSeen, 10'000}, {Step::ObserveHere, 10'000}, {Step::Key, 10'109}, {Step::ObserveHere, 10'109},
      {Step::Active, 10'250, true}}},
    {"the echo read in place of the move's record, then a key",
     {{Step::MoveSeen, 10'000, false, 10'003}, {Step::ObserveHere, 10'180}, {Step::Key, 10'200},
      {Step::ObserveHere, 10'200}, {Step::Active, 10'250, true}}},
    {"a late echo with the cursor where the move left it",
     {{Step::Own, 10'000}, {Step::ObserveHere, 10'100}, {Step::Active, 10'150, false}}},
    {"a hand on the mouse within the sure allowance",
     {{Step::Own, 10'000}, {Step::ObserveAway, 10'020}, {Step::Active, 10'050, true}}},
    {"the key that led up to asking the tool", {{Step::Asked, 5040}, {Step::Key, 5000}, {Step::Key, 5040}, {Step::Active, 5100, false}}},
    {"a key after asking the tool", {{Step::Asked, 5000}, {Step::Key, 5100}, {Step::Active, 5200, true}}},
    {"a key before the tool's first input", {{Step::Key, 500}, {Step::Active, 600, true}, {Step::Active, 3500, false}}},
    // The move's echo looked for every few ms: a key after it is known, however soon the check asks.
    {"a key 115 ms after the move, its echo seen first",
     {{Step::MoveSeen, 10'000}, {Step::Observe, 10'002}, {Step::Observe, 10'005}, {Step::Observe, 10'115},
      {Step::Active, 10'250, true}}},
};

TEST(InputWatch, TellsThePlayersInputFromTheTools) {
    constexpr Point ownCursor{616, 386};
    for (const WatchCase& c : watchCases) {
        InputWatch watch;
        int question = 0;
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Observe: watch.Observe(step.tick); break;
                case Step::ObserveHere: watch.Observe(step.tick, ownCursor); break;
                case Step::ObserveAway: watch.Observe(step.tick, Point{ownCursor.x + 3, ownCursor.y}); break;
                case Step::Unread: watch.Observe(std::nullopt); break;
                case Step::Own: watch.OwnInput(step.tick, OwnInputKind::CursorMoves, std::nullopt, ownCursor); break;
                case Step::MoveSeen:
                case Step::ClickSeen:
                    watch.OwnInput(step.tick, step.kind == Step::MoveSeen ? OwnInputKind::CursorMoves : OwnInputKind::CursorStays,
                                   step.recorded ? step.recorded : step.tick, ownCursor);
                    break;
                case Step::ClickUnseen: watch.OwnInput(step.tick, OwnInputKind::CursorStays, std::nullopt, ownCursor); break;
                case Step::Key: watch.KeyPressed(step.tick); break;
                case Step::Asked: watch.PlayerAskedTool(step.tick); break;
                case Step::Moved: watch.Foreign(step.tick); break;
                case Step::Active:
                    EXPECT_EQ(watch.PlayerActive(step.tick), step.active) << c.name << ", question " << question;
                    ++question;
                    break;
            }
        }
    }
}

// How long the checks keep looking for the echo: from a move until its echo comes or its half second ends.
TEST(InputWatch, AwaitsTheEchoOfAMoveOnly) {
    InputWatch watch;
    watch.OwnInput(10'000, OwnInputKind::CursorStays, 10'000);
    EXPECT_EQ(watch.EchoAwaitedMs(10'010), 0u) << "a click recorded at once";
    watch.OwnInput(10'250, OwnInputKind::CursorMoves, 10'250);
    EXPECT_EQ(watch.EchoAwaitedMs(10'350), ownInputEchoLate - 100);
    EXPECT_EQ(watch.EchoAwaitedMs(10'250 + ownInputEchoLate), 0u) << "its half second over";
    watch.Observe(10'253);
    EXPECT_EQ(watch.EchoAwaitedMs(10'300), 0u) << "its echo seen";
    watch.OwnInput(11'000, OwnInputKind::CursorStays);
    EXPECT_EQ(watch.EchoAwaitedMs(11'100), ownInputEchoLate - 100) << "a click not yet recorded";
    watch.OwnInput(0xFFFF'FFF0u, OwnInputKind::CursorMoves, 0xFFFF'FFF0u);
    EXPECT_EQ(watch.EchoAwaitedMs(0x10), ownInputEchoLate - 0x20) << "across the tick wrap";
}

}  // namespace
}  // namespace vesk::automation
