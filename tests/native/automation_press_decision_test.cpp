// The decision right before a press, and whether the player is at the computer, over tables of looks.
#include <gtest/gtest.h>

#include <cstdint>

#include "automation/core/PressDecision.h"

namespace vesk::automation {
namespace {

PressLook Clear() {
    PressLook look;
    look.aimed = look.cursor = {616, 616};
    look.ownMoveTick = 10'000;
    look.lastInputTick = 10'000;
    return look;
}

struct PressCase {
    const char* name;
    void (*change)(PressLook&);
    PressVerdict expected;
};

const PressCase pressCases[] = {
    {"clear", [](PressLook&) {}, PressVerdict::Press},
    {"own move echoed a moment later", [](PressLook& l) { l.lastInputTick += ownInputEcho; }, PressVerdict::Press},
    {"input before the move", [](PressLook& l) { l.lastInputTick -= 5'000; }, PressVerdict::Press},
    {"run stopped", [](PressLook& l) { l.runCurrent = false; }, PressVerdict::Stopped},
    {"menu open", [](PressLook& l) { l.modalLoopOpen = true; }, PressVerdict::ModalLoop},
    {"screen locked", [](PressLook& l) { l.inputDesktopIsUsers = false; }, PressVerdict::Locked},
    {"cursor one pixel right", [](PressLook& l) { l.cursor.x += 1; }, PressVerdict::CursorMoved},
    {"cursor one pixel up", [](PressLook& l) { l.cursor.y -= 1; }, PressVerdict::CursorMoved},
    {"key pressed after the move", [](PressLook& l) { l.lastInputTick += ownInputEcho + 1; }, PressVerdict::PlayerInput},
    {"another window at the point", [](PressLook& l) { l.onTable = false; }, PressVerdict::Blocked},
    // Several at once: the first in the order of judging is named.
    {"stopped with the menu open", [](PressLook& l) { l.runCurrent = false; l.modalLoopOpen = true; },
     PressVerdict::Stopped},
    {"locked, cursor elsewhere", [](PressLook& l) { l.inputDesktopIsUsers = false; l.cursor.x = 0; },
     PressVerdict::Locked},
    {"hand moved the cursor onto a pop-up",
     [](PressLook& l) { l.cursor.x += 40; l.lastInputTick += 200; l.onTable = false; }, PressVerdict::CursorMoved},
    {"input and a window in the way", [](PressLook& l) { l.lastInputTick += 200; l.onTable = false; },
     PressVerdict::PlayerInput},
    // The tick counter wraps after 49.7 days; the move just before the wrap, the key just after it.
    {"key after the tick wrapped",
     [](PressLook& l) { l.ownMoveTick = 0xFFFFFF00u; l.lastInputTick = 0x00000100u; }, PressVerdict::PlayerInput},
    {"echo across the wrap",
     [](PressLook& l) { l.ownMoveTick = 0xFFFFFFF0u; l.lastInputTick = 0x00000010u; }, PressVerdict::Press},
};

TEST(PressDecision, JudgesEachLook) {
    for (const PressCase& c : pressCases) {
        PressLook look = Clear();
        c.change(look);
        EXPECT_EQ(DecidePress(look), c.expected) << c.name;
    }
}

struct ActiveCase {
    const char* name;
    std::uint32_t now, own, lastInput;
    bool active;
};

const ActiveCase activeCases[] = {
    {"nobody since the tool's click", 50'000, 40'000, 40'000, false},
    {"the echo of the tool's move", 50'000, 49'900, 50'000, false},
    {"mouse moved a second ago", 50'000, 40'000, 49'000, true},
    {"key pressed 2.999 s ago", 50'000, 40'000, 47'001, true},
    {"last input 3 s ago", 50'000, 40'000, 47'000, false},
    {"last input long ago", 50'000, 10'000, 20'000, false},
    {"input across the tick wrap", 0x00000200u, 0xFFFFF000u, 0x00000100u, true},
    {"quiet across the tick wrap", 0x00010000u, 0xFFFFF000u, 0xFFFFF000u, false},
};

TEST(PressDecision, PlayerActiveOnlyForOthersRecentInput) {
    for (const ActiveCase& c : activeCases) {
        EXPECT_EQ(PlayerActive(c.now, c.own, c.lastInput), c.active) << c.name;
    }
}

}  // namespace
}  // namespace vesk::automation
