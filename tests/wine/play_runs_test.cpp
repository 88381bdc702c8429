// Two runs of one play in one process, against two stand-in tables of two processes: each run reads the
// probe only where its own table lies under it, clicks and lets its own table through the press guard, and a
// stop of one run leaves the other playing. With the view, the game's process or the stop shared between
// runs, one table would get the other's clicks (on the other's round), the guard would skip one table's
// presses, or the stop would end both.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/core/PressDecision.h"
#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "automation/win/Play.h"
#include "recognition/Recognizer.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/ExpectClicks.h"
#include "harness/StandinTable.h"
#include "harness/WineTest.h"

namespace vesk::test {
namespace {

const std::wstring secondTable = L"百人牛牛 ［ 1000入场 - 第 2 桌 ］";

DWORD IdleMs() {
    LASTINPUTINFO info{sizeof info, 0};
    GetLastInputInfo(&info);
    return GetTickCount() - info.dwTime;
}

class TwoRuns : public testing::Test {
protected:
    void SetUp() override { recognizer = new 识图1类; }
    void TearDown() override {
        play.Stop();
        EXPECT_TRUE(automation::WaitForWorkers(3000));
        delete recognizer;
        recognizer = nullptr;
    }
    automation::Play play;
};

TEST_F(TwoRuns, EachRunPlaysOnlyItsOwnTablesRound) {
    // The first table at the corner shows the trigger under the probe; the second stands beside it, so that
    // nothing of either covers the other's spots. The round at the corner is the first table's alone.
    StandinTable first(Pinned(true));
    ASSERT_TRUE(first.Ready());
    const RECT firstFrame = first.FrameRect();
    StandinTable second({.at = {firstFrame.right + 20, 0}, .title = secondTable});
    ASSERT_TRUE(second.Ready());
    const Text firstTitle{automation::defaultTableTitle};
    // The cursor put somewhere first: on a display where it never moved, Wine has been seen to leave the
    // runs' first warps undone. Then nobody at the computer: a run started here, not by 开始挂机, holds back for
    // input of the last 3 s, and with no timer to tick, its check would not come again.
    SetCursorPos(1900, 1000);
    ASSERT_TRUE(WaitUntil([] { return IdleMs() > automation::yieldAfterInput + 100; }, 5000));

    const std::uint64_t since = GetTickCount64();
    automation::Run& firstRun = play.StartTable(firstTitle);
    automation::Run& secondRun = play.StartTable(GbkFromWide(secondTable));
    ASSERT_EQ(play.Runs().size(), 2u);
    EXPECT_EQ(firstRun.gameView.load(), first.View());
    EXPECT_EQ(secondRun.gameView.load(), second.View());
    EXPECT_NE(firstRun.workerThread.load(), secondRun.workerThread.load()) << "a worker of its own each";
    const std::shared_ptr<automation::Run> firstKept = play.Runs()[0];
    const std::shared_ptr<automation::Run> secondKept = play.Runs()[1];

    // The first table's round, and no click of the second table on it: its check found another window under
    // the probe, and neither read it nor moved.
    EXPECT_TRUE(WaitUntil([&] { return firstRun.rounds.load() == 1 && secondRun.checks.load() >= 1; }, 8000));
    PumpFor(1500);
    {
        SCOPED_TRACE("the first table");
        ExpectOneRound(first, since);
    }
    EXPECT_TRUE(ClicksSince(second, since).empty()) << "the second table was clicked on the first table's round";
    EXPECT_EQ(secondRun.rounds.load(), 0);
    EXPECT_NE(secondRun.lastProbeColor.load(), automation::triggerColor) << "the probe was read off another table";
    EXPECT_EQ(firstRun.skipped.load(), 0) << "the guard took the first table for another program's window";
    EXPECT_EQ(secondRun.skipped.load(), 0) << "the guard took the second table for another program's window";
    EXPECT_EQ(firstRun.lastProbeColor.load(), automation::triggerColor);

    // The second run's stop ends its worker's rest; the first run plays on, and its next check clicks its
    // table alone.
    play.StopRun(secondRun);
    ASSERT_EQ(play.Runs().size(), 1u);
    EXPECT_EQ(play.CurrentRun(), firstKept.get());
    EXPECT_EQ(WaitForSingleObject(secondKept->Stop(), 0), WAIT_OBJECT_0);
    EXPECT_NE(WaitForSingleObject(firstKept->Stop(), 0), WAIT_OBJECT_0) << "one run's stop ended the other";
    const std::uint64_t again = GetTickCount64();
    play.StartTable(firstTitle);
    EXPECT_EQ(play.Runs().size(), 1u) << "a start of a table that plays adds a check to its run";
    EXPECT_TRUE(WaitUntil([&] { return firstKept->rounds.load() == 2; }, 8000));
    PumpFor(300);
    {
        SCOPED_TRACE("the first table again");
        ExpectOneRound(first, again);
    }
    EXPECT_TRUE(ClicksSince(second, again).empty()) << "the stopped run clicked";
    EXPECT_EQ(secondKept->rounds.load(), 0);

    play.Stop();
    EXPECT_TRUE(play.Runs().empty());
    EXPECT_TRUE(automation::WaitForWorkers(3000)) << "a stopped run's worker went on resting";
    EXPECT_TRUE(first.Quit() && second.Quit());
}

}  // namespace
}  // namespace vesk::test
