// The real pin drag and check cycle against a table shown as Windows shows the game at 125, 150 and 200 %,
// with the table's scale given through the seam (Wine itself stretches no program).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "automation/core/DisplayScale.h"
#include "automation/core/Timeline.h"
#include "automation/win/Play.h"
#include "automation/win/TableScale.h"
#include "recognition/Recognizer.h"
#include "runtime/core/Sleep.h"
#include "tests/wine/support/ExpectClicks.h"
#include "harness/StandinTable.h"
#include "harness/WineTest.h"

namespace vesk::test {
namespace {

using namespace automation;

int percentShown = 100;

// What Windows would answer for the stretched stand-in; nothing found is unscaled, as in the real query.
Scale StandinScale(HWND view) { return view ? Scale{percentShown, 100} : unscaled; }

// Real pauses, so that the table sees the drag as a user's; the ten-second rest is skipped.
class SkipTheRest final : public Sleeper {
public:
    void SleepMs(std::uint32_t ms) override { Sleep(ms >= restPause ? 0 : ms); }
};

class ScaledTable : public testing::Test {
protected:
    void SetUp() override {
        recognizer = new 识图1类;
        previousSleeper_ = SetSleeper(&sleeper_);
        previousQuery_ = SetTableScaleQuery(StandinScale);
    }
    void TearDown() override {
        SetTableScaleQuery(previousQuery_);
        SetSleeper(previousSleeper_);
        delete recognizer;
        recognizer = nullptr;
        percentShown = 100;
    }

    Play play;

private:
    SkipTheRest sleeper_;
    Sleeper* previousSleeper_ = nullptr;
    TableScaleQuery previousQuery_ = nullptr;
};

std::vector<TableRecord> ButtonsSince(const StandinTable& table, std::uint64_t since) {
    std::vector<TableRecord> buttons;
    for (const TableRecord& record : table.Records()) {
        if (record.timeMs >= since && (record.kind == "press" || record.kind == "release")) buttons.push_back(record);
    }
    return buttons;
}

TEST_F(ScaledTable, PinAndCycleHitTheTablesOwnSpotsAtEveryScale) {
    for (const int percent : {125, 150, 200}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        percentShown = percent;
        const Scale scale{percent, 100};
        StandinTable table({.at = {150, 60}, .desktop = true, .armed = true, .scalePercent = percent});
        ASSERT_TRUE(table.Ready());
        const RECT stretched = table.ViewRect();
        EXPECT_EQ(stretched.right - stretched.left, ScaleLength(720, scale)) << "the stand-in is not stretched";

        const std::uint64_t pin = GetTickCount64();
        play.Pin();
        PumpFor(200);
        const std::vector<TableRecord> drag = ButtonsSince(table, pin);
        ASSERT_EQ(drag.size(), 2u) << "the drag is one press and one release";
        EXPECT_EQ(drag[0].kind, "press");
        // The table reads the press in its own layout pixels: its drag strip, at the grab point.
        EXPECT_EQ(drag[0].view.x, grabPoint.x);
        EXPECT_EQ(drag[0].view.y, grabPoint.y);
        EXPECT_EQ(drag[0].screen.x, 150 + ScaleLength(grabPoint.x, scale));
        EXPECT_EQ(drag[0].screen.y, 60 + ScaleLength(grabPoint.y, scale));
        EXPECT_EQ(drag[1].kind, "release");
        // The desktop is not the table: the drop stays at its (1, 1).
        EXPECT_EQ(drag[1].screen.x, dropPoint.x);
        EXPECT_EQ(drag[1].screen.y, dropPoint.y);
        const RECT view = table.ViewRect();
        ASSERT_EQ(view.left, 0) << "not pinned";
        ASSERT_EQ(view.top, 0) << "not pinned";
        const Point probe = LayoutToScreen({0, 0}, probePoint, scale);
        const POINT trigger = table.TriggerOnScreen();
        EXPECT_LE(std::abs(trigger.x - probe.x), 1);
        EXPECT_LE(std::abs(trigger.y - probe.y), 1);

        // The start's own check, on its worker; the stop ends the worker's rest.
        const std::uint64_t cycle = GetTickCount64();
        play.Start();
        ASSERT_NE(play.CurrentRun(), nullptr);
        const std::shared_ptr<automation::Run> run = play.Runs().front();
        WaitUntil([&] { return ClicksSince(table, cycle).size() >= 2; }, 3000);
        play.Stop();
        EXPECT_TRUE(WaitForWorkers(2000));
        EXPECT_EQ(run->lastProbeColor.load(), triggerColor) << "the probe missed the trigger square";
        ExpectOneRound(table, cycle);
        EXPECT_TRUE(table.Quit());
    }
}

// Without the scale the tool reads (336, 638) of the screen, which on a table stretched to 150 % lies on the
// felt, far from the trigger square: the fault this whole mapping is for.
TEST_F(ScaledTable, UnscaledPointsMissTheStretchedTable) {
    StandinTable table({.at = {0, 0}, .desktop = false, .armed = true, .scalePercent = 150});
    ASSERT_TRUE(table.Ready());
    percentShown = 100;
    const std::uint64_t cycle = GetTickCount64();
    play.Start();
    ASSERT_NE(play.CurrentRun(), nullptr);
    const std::shared_ptr<automation::Run> run = play.Runs().front();
    EXPECT_TRUE(WaitUntil([&] { return run->checks.load() > 0; }, 3000)) << "no check read the probe";
    EXPECT_EQ(run->gameView.load(), table.View());
    PumpFor(1200);
    play.Stop();
    EXPECT_TRUE(WaitForWorkers(2000));
    EXPECT_NE(run->lastProbeColor.load(), triggerColor);
    EXPECT_TRUE(ClicksSince(table, cycle).empty());
}

}  // namespace
}  // namespace vesk::test
