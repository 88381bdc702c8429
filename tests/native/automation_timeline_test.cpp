// The check cycle and the pin drag, run in virtual time against a recording actor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/core/Timeline.h"

namespace vesk::automation {
namespace {

struct Event {
    std::uint64_t at;
    std::string what;
    friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.at << " " << e.what; }

std::string At(Point p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

class VirtualCycle : public CycleActor {
public:
    explicit VirtualCycle(Color probe, std::uint64_t stopAt = UINT64_MAX) : probe_(probe), stopAt_(stopAt) {}
    Color ReadProbe() override {
        events.push_back({now, "read"});
        return probe_;
    }
    void RecordProbe(Color color) override { recorded = color; }
    bool Pause(std::uint32_t ms) override {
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
    Color recorded = 0;

private:
    Color probe_;
    std::uint64_t stopAt_;
};

TEST(AutomationCycle, TriggerColourGivesTheFullTimeline) {
    VirtualCycle cycle(0x00620067);
    EXPECT_EQ(RunCheckCycle(cycle), CycleEnd::Rested);
    const std::vector<Event> expected{
        {0, "read"}, {250, "move (616,616)"}, {500, "click"}, {750, "move (616,386)"}, {1000, "click"},
    };
    EXPECT_EQ(cycle.events, expected);
    EXPECT_EQ(cycle.now, 11000u);
    EXPECT_EQ(cycle.recorded, 0x00620067u);
}

TEST(AutomationCycle, AnyOtherColourReadsOnceAndStops) {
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
    const Case cases[] = {{100, 0}, {400, 1}, {700, 2}, {900, 3}, {5000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        VirtualCycle cycle(0x00620067, c.stopAt);
        EXPECT_EQ(RunCheckCycle(cycle), CycleEnd::Stopped);
        EXPECT_EQ(cycle.events.size(), 1 + c.inputs);
        EXPECT_EQ(cycle.now, c.stopAt);
    }
}

class VirtualPin : public PinActor {
public:
    void LookUpWindows() override { events.push_back({now, "lookup"}); }
    void Pause(std::uint32_t ms) override { now += ms; }
    void MoveToGameView(Point p) override { events.push_back({now, "view " + At(p)}); }
    void MoveToDesktop(Point p) override { events.push_back({now, "desktop " + At(p)}); }
    void PressLeft() override { events.push_back({now, "press"}); }
    void ReleaseLeft() override { events.push_back({now, "release"}); }
    void ClearGameViewTopmost() override { events.push_back({now, "not topmost"}); }
    std::uint64_t now = 0;
    std::vector<Event> events;
};

TEST(AutomationPin, DragWithHalfSecondSteps) {
    VirtualPin pin;
    RunPinSequence(pin);
    const std::vector<Event> expected{
        {0, "lookup"}, {500, "view (286,12)"}, {1000, "press"},     {1500, "desktop (1,1)"},
        {2000, "release"}, {2500, "not topmost"},
    };
    EXPECT_EQ(pin.events, expected);
}

TEST(AutomationPin, EveryPressLooksUpAfresh) {
    VirtualPin pin;
    RunPinSequence(pin);
    RunPinSequence(pin);
    EXPECT_EQ(std::count(pin.events.begin(), pin.events.end(), Event{0, "lookup"}), 1);
    EXPECT_EQ(std::count(pin.events.begin(), pin.events.end(), Event{2500, "lookup"}), 1);
}

}  // namespace
}  // namespace vesk::automation
