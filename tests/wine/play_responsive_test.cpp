// A check on the main thread, in real time: the window answers throughout, a tick meanwhile starts no second
// check, a button pressed during the clicks acts after them, and a stop or a close ends it at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Tray.h"
#include "app/TrayIcon.h"
#include "automation/core/Timeline.h"
#include "tests/wine/support/ExpectClicks.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/WineTest.h"

namespace vesk::test {
namespace {

using automation::firstClickPoint;
using automation::secondClickPoint;

// The worker finds no trigger; the table is armed before the tick at 2 s, whose check then runs on the main
// thread: it clicks at 2.5 and 3 s and rests until 13 s.
struct MainThreadCheck {
    StandinTable table{Pinned(false)};
    ToolProcess tool;
    std::uint64_t start = 0;

    bool Begin() {
        if (!table.Ready() || !tool.Ready()) return false;
        start = tool.PressStart();
        PumpUntil(start + 1000);
        return table.Arm() && GetTickCount64() - start < 1900;
    }
};

double MillisecondsSince(const LARGE_INTEGER& from) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// WM_NULL every 50 ms over the whole check, clicks and rest: every answer within 200 ms. The ticks at 4 to
// 12 s start no check inside it; the one that waited runs the next check when the rest is over, as a tick
// that waits for a busy thread always did.
TEST(MainThreadCheck, AnswersAtEverySampleAndStartsNoSecondCheckInside) {
    MainThreadCheck check;
    ASSERT_TRUE(check.Begin()) << "the table or the tool did not start, or was armed too late";
    PumpUntil(check.start + 2000);
    double worst = 0;
    int samples = 0, late = 0;
    while (GetTickCount64() < check.start + 13000) {
        LARGE_INTEGER sent;
        QueryPerformanceCounter(&sent);
        DWORD_PTR result = 0;
        const bool answered = SendMessageTimeoutW(check.tool.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
        const double took = answered ? MillisecondsSince(sent) : 5000;
        worst = std::max(worst, took);
        ++samples;
        late += took >= 200;
        PumpFor(took >= 50 ? 0 : static_cast<DWORD>(50 - took));
    }
    std::printf("[ figure   ] worst WM_NULL answer over a main-thread check (clicks and rest): %.1f ms, "
                "%d samples every 50 ms\n",
                worst, samples);
    EXPECT_EQ(late, 0) << "of " << samples << " samples, worst " << worst << " ms";
    PumpUntil(check.start + 14700);
    // Timed from the check's first click, which comes with the tick at about 2.5 s: the samples above load the
    // machine, and a late tick moves the whole check.
    const std::vector<TableClick> clicks = ClicksSince(check.table, check.start);
    ASSERT_FALSE(clicks.empty());
    EXPECT_NEAR(static_cast<std::int64_t>(clicks[0].press.timeMs - check.start), 2500, 2 * tickSlack);
    ExpectClicks(check.table, clicks[0].press.timeMs,
                 {{0, firstClickPoint, 0},
                  {500, secondClickPoint, workerSlack},
                  {11000, firstClickPoint, tickSlack},
                  {11500, secondClickPoint, tickSlack}});
}

// The close button's message at any moment of the check: between its clicks and in its rest. The process
// ends within a second with exit code 0, and no press comes after the close.
TEST(MainThreadCheck, CloseAtAnyMomentEndsTheProcessWithinASecondAndNoPressFollows) {
    struct Case {
        const char* name;
        std::uint64_t closeAtMs;
        std::vector<ExpectedClick> clicks;
    };
    const Case cases[] = {
        {"between the two clicks", 2700, {{2500, firstClickPoint, tickSlack}}},
        {"in the rest", 6000, {{2500, firstClickPoint, tickSlack}, {3000, secondClickPoint, tickSlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainThreadCheck check;
        ASSERT_TRUE(check.Begin());
        PumpUntil(check.start + c.closeAtMs);
        LARGE_INTEGER closed;
        QueryPerformanceCounter(&closed);
        const std::uint64_t closedTick = GetTickCount64();
        check.tool.Close();
        const std::optional<DWORD> code = check.tool.Wait(1000);
        const double took = MillisecondsSince(closed);
        ASSERT_TRUE(code.has_value()) << "still running 1 s after WM_CLOSE";
        EXPECT_EQ(*code, 0u);
        std::printf("[ figure   ] WM_CLOSE %s to the process's end: %.1f ms\n", c.name, took);
        PumpUntil(closedTick + 2500);
        ExpectClicks(check.table, check.start, c.clicks);
        EXPECT_FALSE(LeftButtonDown());
    }
}

// 结束挂机 between the check's two clicks ends it there, and the checks with it: the table, still armed, gets
// no further press.
TEST(MainThreadCheck, StopBetweenItsClicksEndsItThere) {
    MainThreadCheck check;
    ASSERT_TRUE(check.Begin());
    PumpUntil(check.start + 2700);
    check.tool.PressStop();
    PumpUntil(check.start + 9700);
    ExpectClicks(check.table, check.start, {{2500, firstClickPoint, tickSlack}});
    EXPECT_TRUE(check.tool.Answers(1000));
}

// 窗口固定 pressed between the check's clicks: the drag starts once the second click is made, whole and on
// its own time line, instead of pausing the check halfway through its clicks.
TEST(MainThreadCheck, ButtonPressedDuringItsClicksActsAfterThem) {
    MainThreadCheck check;
    ASSERT_TRUE(check.Begin());
    PumpUntil(check.start + 2650);
    check.tool.PressPin();
    PumpUntil(check.start + 5600);
    std::vector<TableRecord> presses, releases;
    for (const TableRecord& r : check.table.Records()) {
        if (r.timeMs < check.start || r.button != "left") continue;
        if (r.kind == "press") presses.push_back(r);
        if (r.kind == "release") releases.push_back(r);
    }
    ASSERT_EQ(presses.size(), 3u) << "two clicks and the drag's press";
    auto after = [&](const TableRecord& r) { return static_cast<std::int64_t>(r.timeMs - check.start); };
    EXPECT_EQ(presses[1].view.x, secondClickPoint.x);
    EXPECT_EQ(presses[1].view.y, secondClickPoint.y);
    EXPECT_NEAR(after(presses[1]), 3000, tickSlack) << "the second click waited for something";
    // The drag: its press 1 s after it began, its release 1 s later, both after the check's second click.
    EXPECT_EQ(presses[2].view.x, automation::grabPoint.x);
    EXPECT_EQ(presses[2].view.y, automation::grabPoint.y);
    EXPECT_NEAR(after(presses[2]) - after(presses[1]), 1000, tickSlack);
    ASSERT_FALSE(releases.empty());
    EXPECT_NEAR(after(releases.back()) - after(presses[2]), 1000, tickSlack);
    EXPECT_FALSE(LeftButtonDown());
}

// The icon's menu asked for between the check's clicks opens right after the second one: its own loop would
// otherwise hold the check's steps for as long as the menu stays open.
TEST(MainThreadCheck, IconMenuAskedForDuringItsClicksOpensAfterThem) {
    MainThreadCheck check;
    ASSERT_TRUE(check.Begin());
    const DWORD id = GetProcessId(check.tool.Process());
    HWND tray = WaitForWindow([&] { return FindProcessWindow(id, trayWindowClass); });
    ASSERT_NE(tray, nullptr);
    PumpUntil(check.start + 2650);
    PostMessageW(tray, trayIconMessage, 1, WM_RBUTTONUP);
    HWND menu = WaitForWindow(
        [&]() -> HWND {
            HWND found = FindProcessWindow(id, L"#32768");
            return found && IsWindowVisible(found) ? found : nullptr;
        },
        3000);
    const std::uint64_t opened = GetTickCount64();
    ASSERT_NE(menu, nullptr) << "no menu";
    MoveCursorAwayFrom(menu);
    // Escape goes to the menu's own queue: a real key goes to the foreground window, and the check's click can
    // make the table foreground after the tool has asked to be, so a real key may never reach the menu.
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitUntil([&] { return ClicksSince(check.table, check.start).size() >= 2; }, 2000));
    const std::vector<TableClick> clicks = ClicksSince(check.table, check.start);
    EXPECT_GE(opened + 50, clicks[1].press.timeMs)
        << "the menu opened between the clicks:" << DescribeClicks(clicks, check.start) << " menu at +"
        << opened - check.start;
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }, 2000)) << "the menu did not close";
    EXPECT_TRUE(check.tool.Answers(1000));
}

}  // namespace
}  // namespace vesk::test
