// Faults a desktop throws at the tool: the table going away at the wrong moment, a minimised window, a
// timer handle that is no timer, the tool closed while it drags or clicks, and a second start of it while it
// plays. The hidden and destroyed captures, the 16-bit display, a missing timer, the error stops and a second
// start of an idle copy are covered beside the features they belong to (capture, input, lifecycle tests).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/core/Timeline.h"
#include "automation/win/Mouse.h"
#include "recognition/Recognizer.h"
#include "recognition/core/ParkedWindowRegistry.h"
#include "tests/wine/support/ExpectClicks.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/WineTest.h"
#include "harness/Witness.h"
#include "harness/StandinProtocol.h"

namespace vesk::test {
namespace {

using automation::firstClickPoint;
using automation::secondClickPoint;
using recognition::notFound;

constexpr std::uint32_t noPixel = 0xFFFFFFFFu;

bool IsClickPoint(POINT view) {
    return (view.x == firstClickPoint.x && view.y == firstClickPoint.y) ||
           (view.x == secondClickPoint.x && view.y == secondClickPoint.y);
}

// The left presses a witness got, in screen coordinates.
std::vector<POINT> LeftPresses(const Witness& witness) {
    std::vector<POINT> presses;
    for (const WitnessEvent& e : witness.Events()) {
        if (e.press && e.button == "left") presses.push_back(e.screen);
    }
    return presses;
}

// A table that has just opened may not have painted yet; the tool's first read must see the trigger.
bool TriggerShows(const StandinTable& table) {
    return WaitForScreenColor(table.TriggerOnScreen(), standin::armedColor);
}

// The worker read the trigger and looked the view up when start was pressed; the table then goes away before
// the second click. The view handle is stale from then on, and a move relative to a window that is gone
// starts from (0, 0): the cursor goes to the plain screen point where the pinned table's spot was. The window
// now there is not the game's, so no press is made on it; the tool goes on running and clicks nothing more,
// because the probe point no longer shows the trigger.
TEST(Faults, TableClosedBetweenTheLookupAndTheClicks) {
    // Under the table's click spots: once the table is gone, whatever clicks land there are recorded.
    Witness witness({600, 370, 640, 630}, RGB(0xFF, 0xFF, 0xFF));
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    witness.SendToBottom();
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ASSERT_TRUE(TriggerShows(table));

    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return !ClicksSince(table, start).empty(); }, 2000)) << "no first click";
    ASSERT_TRUE(table.Quit());
    const std::uint64_t closed = GetTickCount64();
    ASSERT_LT(closed - start, 900u) << "closed too late to come before the second click";
    const std::vector<TableClick> onTable = ClicksSince(table, start);
    ASSERT_EQ(onTable.size(), 1u) << DescribeClicks(onTable, start);
    EXPECT_EQ(onTable[0].press.view.x, firstClickPoint.x);
    EXPECT_EQ(onTable[0].press.view.y, firstClickPoint.y);

    // Past the second click and the first tick, whose cycle finds no trigger.
    PumpUntil(start + 2800);
    EXPECT_EQ(LeftPresses(witness).size(), 0u) << "a window that is not the game's took a press";
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, secondClickPoint.x) << "the cursor still goes where the table's spot was";
    EXPECT_EQ(cursor.y, secondClickPoint.y);
    EXPECT_FALSE(LeftButtonDown());
    EXPECT_TRUE(tool.Answers(2000)) << "the tool hangs";
    EXPECT_FALSE(tool.Wait(0).has_value()) << "the tool ended";
    tool.Close();
    EXPECT_EQ(tool.Wait(5000), 0u);
    EXPECT_EQ(LeftPresses(witness).size(), 0u);
}

// Parking acts on another program's window here: the table process ends while its frame stands off the
// screen, and bringing it back is refused and forgets it.
TEST(Faults, TableDestroyedWhileParked) {
    recognition::CreateParkedWindows();
    识图1类 recognizer;
    {
        StandinTable table;
        ASSERT_TRUE(table.Ready());
        ASSERT_TRUE(recognizer.ParkWindow(table.Frame()));
        EXPECT_EQ(table.FrameRect().left, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(table.FrameRect().top, GetSystemMetrics(SM_CYSCREEN));
        ASSERT_EQ(recognition::parkedWindows->Records().size(), 1u);
        const HWND frame = table.Frame();
        ASSERT_TRUE(table.Quit());
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_FALSE(recognizer.ParkWindow(frame, true));
        EXPECT_TRUE(recognition::parkedWindows->Records().empty());
        EXPECT_FALSE(recognizer.ParkWindow(frame, true));
    }
    recognition::ReleaseParkedWindows();
}

// A minimised window is still visible to IsWindowVisible but has no client area: a capture of it is refused
// like that of a hidden one, and works again once the window is restored.
TEST(Faults, CaptureOfAMinimisedWindowIsRefused) {
    HWND window = CreateWindowExW(0, L"STATIC", L"minimised", WS_OVERLAPPEDWINDOW, 100, 100, 200, 120, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    PumpFor(200);
    ASSERT_TRUE(IsIconic(window));
    识图1类 recognizer;
    EXPECT_TRUE(recognizer.CaptureWindow(window).empty());
    EXPECT_EQ(recognizer.GetWindowPixelColor(window, 0, 1), noPixel);
    EXPECT_EQ(recognizer.FindColorInWindow(window, 0), notFound);

    ShowWindow(window, SW_SHOWNOACTIVATE);
    ShowWindow(window, SW_RESTORE);
    PumpFor(200);
    ASSERT_FALSE(IsIconic(window));
    EXPECT_FALSE(recognizer.CaptureWindow(window).empty());
    DestroyWindow(window);
}

HANDLE NotATimer() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

// A handle the timer cannot be set on: the wait still ends at its due time, by the tick count. (A timer that
// cannot be made at all is covered with the input tests.)
TEST(Faults, PreciseWaitOnAHandleThatIsNoTimerStillEnds) {
    automation::SetWaitableTimerFactory(NotATimer);
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(automation::PreciseWait(300, 0));
    const ULONGLONG took = GetTickCount64() - start;
    automation::SetWaitableTimerFactory(nullptr);
    EXPECT_GE(took, 285u);
    EXPECT_LT(took, 1000u);
}

// The pin handler blocks the main thread for 2.5 s; a close that arrives with the button held down is
// handled after it. The drag completes (the button comes up, the table ends at the corner) and the
// program then ends with 0.
TEST(Faults, ClosingDuringThePinDragFinishesTheDragThenEnds) {
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = false});
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());

    const std::uint64_t pin = tool.PressPin();
    ASSERT_TRUE(WaitUntil([&] { return !ClicksSince(table, pin).empty(); }, 2500)) << "the drag never pressed";
    ASSERT_TRUE(LeftButtonDown());
    tool.Close();
    const std::optional<DWORD> code = tool.Wait(6000);
    const std::uint64_t ended = GetTickCount64();
    ASSERT_TRUE(code.has_value()) << "still running 6 s after the close";
    EXPECT_EQ(*code, 0u);
    EXPECT_GE(ended - pin, 2000u) << "ended before the drag was done";

    std::vector<TableRecord> drag;
    for (const TableRecord& r : table.Records()) {
        if (r.timeMs >= pin && (r.kind == "press" || r.kind == "release")) drag.push_back(r);
    }
    ASSERT_EQ(drag.size(), 2u);
    EXPECT_EQ(drag[0].kind, "press");
    EXPECT_EQ(drag[1].kind, "release");
    EXPECT_FALSE(LeftButtonDown());
    EXPECT_EQ(table.FrameRect().left, 0);
    EXPECT_EQ(table.FrameRect().top, 0);
}

// A cycle on the main thread handles messages while it waits: a close that arrives between its clicks ends
// the program at once, with 0, and the cycle's second click never comes, though the trigger still shows.
TEST(Faults, ClosingDuringAMainThreadCycleEndsAtOnceWithNoFurtherClicks) {
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ASSERT_TRUE(TriggerShows(table));

    const std::uint64_t start = tool.PressStart();
    // The worker clicks at 0.5 and 1 s; the first tick's cycle at 2.5 and 3 s.
    ASSERT_TRUE(WaitUntil([&] { return ClicksSince(table, start).size() >= 3; }, 4500))
        << DescribeClicks(ClicksSince(table, start), start);
    tool.Close();
    const std::uint64_t closed = GetTickCount64();
    const std::optional<DWORD> code = tool.Wait(1000);
    const std::uint64_t ended = GetTickCount64();
    ASSERT_TRUE(code.has_value()) << "still running 1 s after the close";
    EXPECT_EQ(*code, 0u);
    EXPECT_LT(ended - closed, 1000u);
    PumpUntil(ended + 2500);
    const std::vector<TableClick> clicks = ClicksSince(table, start);
    ASSERT_EQ(clicks.size(), 3u) << DescribeClicks(clicks, start);
    for (const TableClick& c : clicks) {
        EXPECT_TRUE(IsClickPoint(c.press.view)) << DescribeClicks(clicks, start);
        EXPECT_LT(c.press.timeMs, closed);
    }
}

// A second start of the program while the first one plays: the second ends with 0 at once, and the table
// gets the first copy's clicks only, one round's two.
TEST(Faults, ASecondStartWhileOnePlaysAddsNoClicks) {
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess first;
    ASSERT_TRUE(first.Ready());
    ASSERT_TRUE(TriggerShows(table));

    const std::uint64_t start = first.PressStart();
    ChildProcess second(ProgramFolder() + L"\\VeskAutoPlay.exe");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(5000), 0u) << "the second copy did not end with 0";
    // The trigger goes before the first tick, so that the first copy's main thread starts no cycle.
    const bool clicked = WaitUntil([&] { return ClicksSince(table, start).size() >= 2; }, 1800);
    ASSERT_TRUE(table.Disarm());
    ASSERT_TRUE(clicked) << DescribeClicks(ClicksSince(table, start), start);
    PumpUntil(start + 3500);
    const std::vector<TableClick> clicks = ClicksSince(table, start);
    EXPECT_EQ(clicks.size(), 2u) << DescribeClicks(clicks, start);
    first.Close();
    EXPECT_EQ(first.Wait(5000), 0u);
}

}  // namespace
}  // namespace vesk::test
