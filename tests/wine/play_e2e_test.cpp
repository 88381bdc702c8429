// End to end in real time: VeskAutoPlay.exe pins and plays the stand-in table, whose log says what it got.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/core/Timeline.h"
#include "automation/core/TableTitles.h"
#include "automation/win/GameWindows.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/ExpectClicks.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/WineTest.h"

namespace vesk::test {
namespace {

using automation::firstClickPoint;
using automation::secondClickPoint;

// The tool's whole use: pin the table, then start with a round ready. The worker clicks both spots, and the
// first tick of the timer runs the next cycle on the main thread, which clicks them again.
void PinThenPlay() {
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = true});
    ASSERT_TRUE(table.Ready());
    wchar_t title[64] = {};
    GetWindowTextW(table.View(), title, 64);
    ASSERT_EQ(std::wstring(title), WideFromGbk(Text(automation::defaultTableTitle)))
        << "the stand-in is not the table the tool looks for";
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());

    const std::uint64_t pin = tool.PressPin();
    // Five pauses of 500 ms: the press comes at about 1 s, the release at about 2 s, the handler ends at 2.5 s.
    PumpUntil(pin + 3000);
    std::vector<TableRecord> drag;
    for (const TableRecord& record : table.Records()) {
        if (record.timeMs >= pin && (record.kind == "press" || record.kind == "release")) drag.push_back(record);
    }
    ASSERT_EQ(drag.size(), 2u) << "the drag is one press and one release";
    EXPECT_EQ(drag[0].kind, "press");
    EXPECT_EQ(drag[0].button, "left");
    EXPECT_EQ(drag[0].view.x, automation::grabPoint.x);
    EXPECT_EQ(drag[0].view.y, automation::grabPoint.y);
    EXPECT_EQ(drag[0].screen.x, 150 + automation::grabPoint.x);
    EXPECT_EQ(drag[0].screen.y, 60 + automation::grabPoint.y);
    EXPECT_NEAR(static_cast<std::int64_t>(drag[0].timeMs - pin), 1000, TimeSlack(300));
    EXPECT_EQ(drag[1].kind, "release");
    EXPECT_EQ(drag[1].button, "left");
    EXPECT_EQ(drag[1].screen.x, automation::dropPoint.x);
    EXPECT_EQ(drag[1].screen.y, automation::dropPoint.y);
    EXPECT_NEAR(static_cast<std::int64_t>(drag[1].timeMs - pin), 2000, TimeSlack(300));
    EXPECT_FALSE(LeftButtonDown());
    const RECT frame = table.FrameRect();
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    const RECT view = table.ViewRect();
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(table.TriggerOnScreen().x, automation::probePoint.x);
    EXPECT_EQ(table.TriggerOnScreen().y, automation::probePoint.y);

    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 3400);
    ExpectClicks(table, start,
                 {{500, firstClickPoint, workerSlack},
                  {1000, secondClickPoint, workerSlack},
                  {2500, firstClickPoint, tickSlack},
                  {3000, secondClickPoint, tickSlack}});
    // Pinned at the corner, view and screen points are one.
    for (const TableClick& click : LeftClicks(table.Records())) {
        if (click.press.timeMs < start) continue;
        EXPECT_EQ(click.press.screen.x, click.press.view.x);
        EXPECT_EQ(click.press.screen.y, click.press.view.y);
    }
    // The main thread now rests for ten seconds; the tool is ended rather than waited for.
}

TEST(PlayEndToEnd, PinsTheTableThenClicksOnTheWorkerAndOnTheFirstTick) { PinThenPlay(); }

// Run by its own test entry with the C locale, which gives Wine an ANSI code page other than 936: the tool
// must still find the table by its Unicode title.
TEST(PlayEndToEnd, UnderAnotherAnsiCodePageFindsAndPlaysTheTable) {
    if (GetACP() == 936) GTEST_SKIP() << "the ANSI code page is 936; the other-code-page entry runs this";
    PinThenPlay();
}

TEST(PlayEndToEnd, TicksCheckEveryTwoSecondsAndClickOnlyOnceTheTriggerShows) {
    StandinTable table(Pinned(false));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());

    const std::uint64_t start = tool.PressStart();
    // The worker's cycle and the ticks at 2, 4 and 6 s find no trigger. Arming halfway between two ticks
    // leaves the most room either side for a late tick or a slow repaint.
    PumpUntil(start + 6900);
    ASSERT_TRUE(table.Arm());
    const std::uint64_t armed = GetTickCount64();
    ASSERT_LT(armed - start, 7800u) << "armed too late to tell which tick clicks";
    PumpUntil(start + 9400);
    ExpectClicks(table, start, {{8500, firstClickPoint, tickSlack}, {9000, secondClickPoint, tickSlack}});
}

// 结束挂机 ends play: the worker's second click never comes and neither does the tick at 2 s. A second
// 开始挂机 then plays exactly as the first one did.
TEST(PlayEndToEnd, StopBetweenTheWorkersClicksEndsPlayAndAStartPlaysAgainAsTheFirstTime) {
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());

    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 700);
    tool.PressStop();
    PumpUntil(start + 4500);
    ExpectClicks(table, start, {{500, firstClickPoint, workerSlack}});

    const std::uint64_t again = tool.PressStart();
    PumpUntil(again + 3400);
    ExpectClicks(table, again,
                 {{500, firstClickPoint, workerSlack},
                  {1000, secondClickPoint, workerSlack},
                  {2500, firstClickPoint, tickSlack},
                  {3000, secondClickPoint, tickSlack}});
}

TEST(PlayEndToEnd, ClosingWhileTheWorkerRestsEndsTheProgramAtOnce) {
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());

    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 1300);
    const std::uint64_t closed = GetTickCount64();
    tool.Close();
    const std::optional<DWORD> code = tool.Wait(1000);
    ASSERT_TRUE(code.has_value()) << "still running 1 s after its window was closed";
    EXPECT_EQ(*code, 0u);
    EXPECT_LT(GetTickCount64() - closed, 1000u);
    // Had anything survived, the tick at 2 s would click again at 2.5 s.
    PumpUntil(start + 3200);
    ExpectClicks(table, start, {{500, firstClickPoint, workerSlack}, {1000, secondClickPoint, workerSlack}});
}

}  // namespace
}  // namespace vesk::test
