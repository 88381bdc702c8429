// The check cycle and the pin drag, run in virtual time against a recording actor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/core/Timeline.h"

namespace vesk::automation {
namespace {

// RunCheckCycle and RunPinSequence run here against two fake actors whose clock is a plain counter
// that only Pause moves, so long waits cost no real time. The fakes log the calls that matter
// together with the current count, and the tests compare those logs, and for the cycle also the
// returned CycleEnd, with exact values. A fake can refuse the mouse, and VirtualCycle can also
// report a busy player or stop at a set time, which reaches the early exits. Clock and logs carry
// over from run to run, so a fresh timeline needs a new fake.
struct Event {
    std::uint64_t at;
    std::string what;
    friend bool operator==(const Event&, const Event&) = default;
};

// GoogleTest picks this up through argument-dependent lookup, so a failed comparison prints "250
// move (616,616)" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.at << " " << e.what; }

std::string At(Point p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

class VirtualCycle : public CycleActor {
public:
    explicit VirtualCycle(Color probe, std::uint64_t stopAt = UINT64_MAX) : probe_(probe), stopAt_(stopAt) {}
    bool HoldInput() override {
        // A refused attempt is logged too, which tells a cycle that asked in vain from one that
        // never asked.
        held.push_back({now, refuseHold ? "refused" : "hold"});
        return !refuseHold;
    }
    void ReleaseInput() override { held.push_back({now, "release"}); }
    Color ReadProbe() override {
        events.push_back({now, "read"});
        return probe_;
    }
    void RecordProbe(Color color) override { recorded = color; }
    bool YieldToPlayer() override {
        askedAt.push_back(now);
        return playerBusy;
    }
    bool Pause(std::uint32_t ms) override {
        // A stop that falls exactly on the end of a pause counts as a stop within it. The clock
        // then lands on the stop time: at 500 with stopAt 700, a pause of 250 would end at 750, so
        // now becomes 700 and the cycle gets false.
        if (now + ms >= stopAt_) {
            now = stopAt_;
            return false;
        }
        now += ms;
        return true;
    }
    void MoveToGameView(Point p) override { events.push_back({now, "move " + At(p)}); }
    void ClickAtCursor() override { events.push_back({now, "click"}); }

    std::uint64_t now = 0;
    std::vector<Event> events;
    std::vector<Event> held;  // the mouse taken and given back, apart from the events above
    bool refuseHold = false;
    bool playerBusy = false;
    std::vector<std::uint64_t> askedAt;  // when the cycle asked whether the player is at the computer
    Color recorded = 0;

private:
    Color probe_;
    std::uint64_t stopAt_;
};

TEST(AutomationCycle, TriggerColourGivesTheFullTimeline) {
    VirtualCycle cycle(0x00620067);
    EXPECT_EQ(RunCheckCycle(cycle), CycleEnd::Rested);
    // Four steps of 250 lead from the read to the second click at 1000; the rest of 10000 after it
    // gives the final 11000.
    const std::vector<Event> expected{
        {0, "read"}, {250, "move (616,616)"}, {500, "click"}, {750, "move (616,386)"}, {1000, "click"},
    };
    EXPECT_EQ(cycle.events, expected);
    EXPECT_EQ(cycle.now, 11000u);
    EXPECT_EQ(cycle.recorded, 0x00620067u);
    EXPECT_EQ(cycle.askedAt, (std::vector<std::uint64_t>{0}));  // once, before any move
}

// The player at the computer: the trigger is read and kept, and nothing moves, clicks or rests; the mouse is
// given back at once, so that the next tick tries again.
TEST(AutomationCycle, PlayerAtTheComputerGetsNoMoveNoClickNoRest) {
    VirtualCycle cycle(0x00620067);
    cycle.playerBusy = true;
    EXPECT_EQ(RunCheckCycle(cycle), CycleEnd::Yielded);
    EXPECT_EQ(cycle.events, (std::vector<Event>{{0, "read"}}));
    EXPECT_EQ(cycle.askedAt, (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(cycle.held, (std::vector<Event>{{0, "hold"}, {0, "release"}}));
    EXPECT_EQ(cycle.now, 0u);
    EXPECT_EQ(cycle.recorded, 0x00620067u);
}

TEST(AutomationCycle, AnyOtherColourReadsOnceAndStops) {
    // The first three differ from 0x00620067 in one byte each. 0x01620067 differs only in the top
    // byte, so the match has to cover all 32 bits and not just the three colour channels.
    for (Color other : {0x00620066u, 0x00630067u, 0x01620067u, 0xFFFFFFFFu, 0u}) {
        SCOPED_TRACE(other);
        VirtualCycle cycle(other);
        EXPECT_EQ(RunCheckCycle(cycle), CycleEnd::NoMatch);
        EXPECT_EQ(cycle.events, (std::vector<Event>{{0, "read"}}));
        EXPECT_EQ(cycle.now, 0u);
        EXPECT_EQ(cycle.recorded, other);  // every sample is kept, matching or not
    }
}

TEST(AutomationCycle, StopEndsTheCycleWithoutFurtherInput) {
    struct Case {
        std::uint64_t stopAt;
        std::size_t inputs;  // events after the read
    };
    // The inputs fall at 250, 500, 750 and 1000, so each stop time lies in a different gap: 100 is
    // before the first move, 700 is between the first click and the second move, and 5000 is in
    // the rest.
    const Case cases[] = {{100, 0}, {400, 1}, {700, 2}, {900, 3}, {5000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        VirtualCycle cycle(0x00620067, c.stopAt);
        EXPECT_EQ(RunCheckCycle(cycle), CycleEnd::Stopped);
        EXPECT_EQ(cycle.events.size(), 1 + c.inputs);
        EXPECT_EQ(cycle.now, c.stopAt);
    }
}

// No other input may come between a check's read and its second click, and none is kept from running during
// the ten-second rest; a cycle stopped in its steps gives the mouse back, one stopped before it got it reads nothing.
TEST(AutomationCycle, HoldsTheMouseFromTheReadToTheSecondClickOnly) {
    struct Case {
        const char* name;
        Color probe;
        std::uint64_t stopAt;
        bool refuse;
        std::vector<Event> held;
        CycleEnd end;
        std::size_t events;
    };
    // The second time in held shows when the mouse was given back: a stop at 700 releases at 700,
    // but a stop at 5000 still shows 1000, because the release came before the rest. A refused
    // hold has no release to match it.
    const Case cases[] = {
        {"clicks", 0x00620067, UINT64_MAX, false, {{0, "hold"}, {1000, "release"}}, CycleEnd::Rested, 5},
        {"no trigger", 0x00620066, UINT64_MAX, false, {{0, "hold"}, {0, "release"}}, CycleEnd::NoMatch, 1},
        {"stopped between the clicks", 0x00620067, 700, false, {{0, "hold"}, {700, "release"}}, CycleEnd::Stopped, 3},
        {"stopped in the rest", 0x00620067, 5000, false, {{0, "hold"}, {1000, "release"}}, CycleEnd::Stopped, 5},
        {"stopped while waiting for the mouse", 0x00620067, UINT64_MAX, true, {{0, "refused"}}, CycleEnd::Stopped, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualCycle cycle(c.probe, c.stopAt);
        cycle.refuseHold = c.refuse;
        EXPECT_EQ(RunCheckCycle(cycle), c.end);
        EXPECT_EQ(cycle.held, c.held);
        EXPECT_EQ(cycle.events.size(), c.events);
    }
}

// Unlike VirtualCycle, this fake keeps holds and other calls in one list, so their order is
// checked even when the clock has not moved. Its Pause returns nothing and so cannot cut the drag
// short.
class VirtualPin : public PinActor {
public:
    bool HoldInput() override {
        events.push_back({now, refuseHold ? "refused" : "hold"});
        return !refuseHold;
    }
    void ReleaseInput() override { events.push_back({now, "let go"}); }
    void LookUpWindows() override { events.push_back({now, "lookup"}); }
    void Pause(std::uint32_t ms) override { now += ms; }
    void MoveToGameView(Point p) override { events.push_back({now, "view " + At(p)}); }
    void MoveToDesktop(Point p) override { events.push_back({now, "desktop " + At(p)}); }
    void PressLeft() override { events.push_back({now, "press"}); }
    void ReleaseLeft() override { events.push_back({now, "release"}); }
    void ClearGameViewTopmost() override { events.push_back({now, "not topmost"}); }
    std::uint64_t now = 0;
    std::vector<Event> events;
    bool refuseHold = false;
};

TEST(AutomationPin, DragWithHalfSecondStepsHoldingTheMouseThroughout) {
    VirtualPin pin;
    RunPinSequence(pin);
    // Entries with equal times are still compared by position: the lookup must follow the hold at
    // 0, and the topmost state is cleared only after the mouse is let go at 2500.
    const std::vector<Event> expected{
        {0, "hold"},       {0, "lookup"},         {500, "view (286,12)"}, {1000, "press"},
        {1500, "desktop (1,1)"}, {2000, "release"}, {2500, "let go"}, {2500, "not topmost"},
    };
    EXPECT_EQ(pin.events, expected);
}

TEST(AutomationPin, NoDragWhenTheMouseIsNotHad) {
    VirtualPin pin;
    pin.refuseHold = true;
    RunPinSequence(pin);
    EXPECT_EQ(pin.events, (std::vector<Event>{{0, "refused"}}));
}

TEST(AutomationPin, EveryPressLooksUpAfresh) {
    VirtualPin pin;
    RunPinSequence(pin);
    RunPinSequence(pin);
    // The clock runs on between the two calls, so the second lookup is stamped 2500, where the
    // first run ended. One entry at each time shows that neither run skipped its own lookup.
    EXPECT_EQ(std::count(pin.events.begin(), pin.events.end(), Event{0, "lookup"}), 1);
    EXPECT_EQ(std::count(pin.events.begin(), pin.events.end(), Event{2500, "lookup"}), 1);
}

}  // namespace
}  // namespace vesk::automation
