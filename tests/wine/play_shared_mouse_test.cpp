// The player and the tool share one mouse, in real time against the stand-in table and the real tool: a press
// goes only where it was aimed, never while the player uses the computer or a menu of the tool's is open, a
// stop is final, and a table that stops answering during the pin leaves the tool answering.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/TrayIcon.h"
#include "automation/core/Timeline.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/ExpectClicks.h"

namespace vesk::test {
namespace {

using automation::firstClickPoint;
using automation::secondClickPoint;

std::wstring Wide(const char* gbk) { return WideFromGbk(gbk); }
bool Has(const std::wstring& text, const char* gbk) { return text.find(Wide(gbk)) != std::wstring::npos; }

// The two spots on the screen, for a table pinned at the corner at 100 %.
bool AtASpot(POINT p) {
    for (const automation::Point s : {firstClickPoint, secondClickPoint}) {
        if (p.x == s.x && p.y == s.y) return true;
    }
    return false;
}

POINT Cursor() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// Samples the cursor until `until` (pumping messages): how many samples found it away from `rest`.
int SamplesAwayFrom(POINT rest, std::uint64_t until, int& samples) {
    int away = 0;
    while (GetTickCount64() < until) {
        const POINT p = Cursor();
        ++samples;
        if (p.x != rest.x || p.y != rest.y) ++away;
        PumpFor(10);
    }
    return away;
}

std::vector<TableRecord> OfKind(const StandinTable& table, const char* kind, std::uint64_t since) {
    std::vector<TableRecord> found;
    for (const TableRecord& r : table.Records()) {
        if (r.timeMs >= since && r.kind == kind) found.push_back(r);
    }
    return found;
}

// The stand-in table, the tool started beside it with its window in the corner, and the tool's icon.
struct TableAndTool {
    explicit TableAndTool(const StandinTable::Options& options) : table(options) {}
    bool Ready() const { return table.Ready() && tool.Ready() && tray.Window() != nullptr; }
    StandinTable table;
    ToolProcess tool;
    ToolTray tray{tool};
};

HWND OpenIconMenu(const ToolTray& tray, DWORD toolProcess) {
    PostMessageW(tray.Window(), trayIconMessage, 1, WM_RBUTTONUP);
    return WaitForWindow(
        [&]() -> HWND {
            HWND found = FindProcessWindow(toolProcess, L"#32768");
            return found && IsWindowVisible(found) ? found : nullptr;
        },
        3000);
}

void PressKey(WORD key) {
    keybd_event(static_cast<BYTE>(key), 0, 0, 0);
    keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
}

// A hand on the mouse: a move through the system's input between two points a pixel apart, away from the
// table's spots. Absolute, because Wine starts a relative move from where its last one left the pointer,
// which another program's SetCursorPos does not change.
void NudgeMouse() {
    static bool right = false;
    right = !right;
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = MulDiv(right ? 901 : 900, 65536, GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = MulDiv(100, 65536, GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof(INPUT));
}

// 1. A pop-up of the game's own process over the second spot is not the table: it gets no press, the first
// spot's press reaches the table, the notice names the pop-up.
TEST(SharedMouse, APopupOfTheGamesOwnOverTheSecondSpotGetsNoPress) {
    TableAndTool desk(Pinned(true));
    ASSERT_TRUE(desk.Ready());
    auto& [table, tool, tray] = desk;
    ASSERT_TRUE(table.TogglePopup());
    PumpFor(200);
    ASSERT_NE(GetAncestor(WindowFromPoint({secondClickPoint.x, secondClickPoint.y}), GA_ROOT), table.Frame());

    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return Has(tray.LastNotice(), "没有点下去"); }, 3000)) << tray.LastNotice();
    EXPECT_TRUE(Has(tray.LastNotice(), "窗口“优惠活动”挡住了游戏桌的第二个点击点 (616, 386)")) << tray.LastNotice();
    PumpUntil(start + 1500);
    ExpectClicks(table, start, {{500, firstClickPoint, workerSlack}});
    EXPECT_TRUE(OfKind(table, "popup-press", start).empty());
    EXPECT_TRUE(OfKind(table, "popup-release", start).empty());
    EXPECT_FALSE(LeftButtonDown());
    EXPECT_TRUE(Has(tray.Tooltip(), "跳过点击 1 次")) << tray.Tooltip();
}

// 2. Another process puts the cursor elsewhere on the table between the tool's move to the first spot and its
// press: no point gets a press in that check, and the notice says the mouse was moved.
TEST(SharedMouse, TheCursorMovedAwayBeforeThePressTakesNoPressAnywhere) {
    TableAndTool desk(Pinned(true));
    ASSERT_TRUE(desk.Ready());
    auto& [table, tool, tray] = desk;
    SetCursorPos(900, 700);
    PumpFor(100);

    const std::uint64_t start = tool.PressStart();
    // The tool's move comes 250 ms into the check; the press 250 ms after it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const POINT p = Cursor();
            return p.x == firstClickPoint.x && p.y == firstClickPoint.y;
        },
        2000))
        << "the tool never moved the cursor to the first spot";
    const std::uint64_t moved = GetTickCount64();
    constexpr POINT elsewhere{500, 500};  // on the table's view, on neither spot
    SetCursorPos(elsewhere.x, elsewhere.y);
    ASSERT_LT(GetTickCount64() - moved, 200u) << "too late to come before the press";
    ASSERT_TRUE(WaitUntil([&] { return Has(tray.LastNotice(), "已跳过点击：鼠标被移开了"); }, 1500))
        << tray.LastNotice();
    EXPECT_TRUE(Has(tray.LastNotice(), "第一个点击点")) << tray.LastNotice();
    PumpUntil(start + 1800);
    for (const TableClick& c : ClicksSince(table, start)) {
        EXPECT_FALSE(c.press.view.x == elsewhere.x && c.press.view.y == elsewhere.y) << "pressed where the hand put it";
        EXPECT_FALSE(c.press.view.x == firstClickPoint.x && c.press.view.y == firstClickPoint.y)
            << "pressed at the spot the cursor had left";
    }
    // A cursor found away from where the tool put it is someone's hand on the mouse: the rest of the check
    // yields too, and the second spot is not pressed either.
    const std::vector<TableClick> clicks = ClicksSince(table, start);
    EXPECT_TRUE(clicks.empty()) << DescribeClicks(clicks, start);
    std::printf("[ figure   ] clicks after the cursor was moved away:%s\n", DescribeClicks(clicks, start).c_str());
    EXPECT_FALSE(LeftButtonDown());
}

// 3. The icon's menu open while playing, the trigger showing: the cursor stays where it is and the table gets
// nothing while the menu is open; once it closes, a round follows within a few seconds.
TEST(SharedMouse, WhileTheIconsMenuIsOpenNoMoveAndNoPressThenARoundAfterItCloses) {
    TableAndTool desk(Pinned(false));
    ASSERT_TRUE(desk.Ready());
    auto& [table, tool, tray] = desk;
    const DWORD id = GetProcessId(tool.Process());
    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 500);  // the start's own check, on its worker, found no trigger
    HWND menu = OpenIconMenu(tray, id);
    ASSERT_NE(menu, nullptr) << "no menu";
    MoveCursorAwayFrom(menu);
    const POINT rest = Cursor();
    ASSERT_TRUE(table.Arm());
    const std::uint64_t armed = GetTickCount64();

    // Three ticks' worth of time with the menu open, the cursor sampled all along.
    int samples = 0;
    const int away = SamplesAwayFrom(rest, armed + 6500, samples);
    ASSERT_TRUE(IsWindowVisible(menu)) << "the menu closed by itself";
    EXPECT_EQ(away, 0) << "of " << samples << " cursor samples with the menu open";
    EXPECT_TRUE(ClicksSince(table, start).empty()) << DescribeClicks(ClicksSince(table, start), start);
    EXPECT_FALSE(LeftButtonDown());

    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }, 2000)) << "the menu did not close";
    const std::uint64_t closed = GetTickCount64();
    // The key's release comes after the menu has gone: another program's input, which the tool waits 3 s for.
    ASSERT_TRUE(WaitUntil([&] { return ClicksSince(table, closed).size() >= 2; }, 6500))
        << "no round within 6.5 s of the menu's close";
    std::printf("[ figure   ] first press %llu ms after the menu closed\n",
                static_cast<unsigned long long>(ClicksSince(table, closed)[0].press.timeMs - closed));
    ExpectOneRound(table, closed);
    EXPECT_EQ(ClicksSince(table, start).size(), 2u);
}

// 4. 开始挂机 or 窗口固定 and then 结束挂机, pressed while a check on the main thread clicks: the stop is the
// last word, and the table, still showing the trigger, gets no press for the next 8 s.
TEST(SharedMouse, AStopAfterAQueuedStartOrPinIsFinal) {
    struct Case {
        const char* name;
        const wchar_t* queued;
    };
    const Case cases[] = {{"开始挂机 queued", L"开始挂机"}, {"窗口固定 queued", L"窗口固定"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableAndTool desk(Pinned(false));
        ASSERT_TRUE(desk.Ready());
        auto& [table, tool, tray] = desk;
        const std::uint64_t start = tool.PressStart();
        PumpUntil(start + 1000);
        ASSERT_TRUE(table.Arm());
        ASSERT_LT(GetTickCount64() - start, 1900u) << "armed too late for the tick's check";
        // The tick at 2 s runs the check on the main thread: its first press, then 500 ms to its second.
        ASSERT_TRUE(WaitUntil([&] { return !ClicksSince(table, start).empty(); }, 3500)) << "no check clicked";
        tool.Press(c.queued);
        const std::uint64_t stop = tool.PressStop();
        ASSERT_LT(stop - ClicksSince(table, start)[0].press.timeMs, 400u) << "pressed outside the check's clicks";
        PumpUntil(stop + 8000);
        const std::vector<TableRecord> presses = OfKind(table, "press", stop + 50);
        EXPECT_TRUE(presses.empty()) << presses.size() << " press(es) after 结束挂机, the first at +"
                                      << presses.front().timeMs - stop << " ms";
        EXPECT_EQ(ClicksSince(table, start).size(), 1u) << DescribeClicks(ClicksSince(table, start), start);
        EXPECT_TRUE(Has(tray.Tooltip(), "已结束挂机")) << tray.Tooltip();
        EXPECT_EQ(table.FrameRect().left, 0);
        EXPECT_FALSE(LeftButtonDown());
    }
}

// The same for the pin queued behind the clicks of the start's own check, on its worker: the drag waits for
// the mouse, 结束挂机 comes meanwhile, and the drag never comes.
TEST(SharedMouse, AStopAfterAPinQueuedBehindTheStartsWorkerIsFinal) {
    TableAndTool desk(Pinned(true));
    ASSERT_TRUE(desk.Ready());
    auto& [table, tool, tray] = desk;
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return !ClicksSince(table, start).empty(); }, 3000)) << "the worker did not click";
    tool.Press(L"窗口固定");
    const std::uint64_t stop = tool.PressStop();
    ASSERT_LT(stop - ClicksSince(table, start)[0].press.timeMs, 400u) << "pressed outside the check's clicks";
    PumpUntil(stop + 5000);
    const std::vector<TableRecord> presses = OfKind(table, "press", stop + 50);
    EXPECT_TRUE(presses.empty()) << presses.size() << " press(es) after 结束挂机, the first at +"
                                  << presses.front().timeMs - stop << " ms";
    EXPECT_TRUE(Has(tray.Tooltip(), "已结束挂机")) << tray.Tooltip();
    EXPECT_FALSE(LeftButtonDown());
}

// The start's own check, on its worker, in its first second, with the icon's menu already open: no move and
// no press while the menu is open.
TEST(SharedMouse, WhileTheIconsMenuIsOpenTheStartsWorkerMakesNoMove) {
    TableAndTool desk(Pinned(true));
    ASSERT_TRUE(desk.Ready());
    auto& [table, tool, tray] = desk;
    HWND menu = OpenIconMenu(tray, GetProcessId(tool.Process()));
    ASSERT_NE(menu, nullptr) << "no menu";
    MoveCursorAwayFrom(menu);
    const POINT rest = Cursor();
    const std::uint64_t start = tool.PressStart();
    int samples = 0;
    const int away = SamplesAwayFrom(rest, start + 2500, samples);
    ASSERT_TRUE(IsWindowVisible(menu)) << "the menu closed by itself";
    EXPECT_EQ(away, 0) << "of " << samples << " cursor samples with the menu open";
    EXPECT_TRUE(ClicksSince(table, start).empty()) << DescribeClicks(ClicksSince(table, start), start);
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }, 2000)) << "the menu did not close";
}

// 5. Someone else's input (a hand on the mouse, keys) while the trigger shows: no move to the spots and no press
// while it goes on; the tooltip says why, with one notice; after it stops, a round within 3 s and a tick.
TEST(SharedMouse, WhileSomeoneElseUsesTheComputerNoMoveNoPressThenARound) {
    struct Case {
        const char* name;
        std::function<void()> input;
    };
    const Case cases[] = {{"mouse moves", NudgeMouse}, {"key presses", [] { PressKey(VK_F24); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableAndTool desk(Pinned(false));
        ASSERT_TRUE(desk.Ready());
        auto& [table, tool, tray] = desk;
        SetCursorPos(900, 100);
        PumpFor(100);
        const std::uint64_t start = tool.PressStart();
        PumpUntil(start + 700);  // the start's own check found no trigger; the start's forgiveness is behind
        const int noticesBefore = tray.Notices();
        std::uint64_t last = GetTickCount64();
        c.input();
        ASSERT_TRUE(table.Arm());
        // Input every 400 ms for 7 s: three ticks read the trigger meanwhile.
        bool busyShown = false;
        int samples = 0, atSpot = 0;
        while (GetTickCount64() < start + 7700) {
            if (GetTickCount64() - last >= 400) {
                c.input();
                last = GetTickCount64();
            }
            ++samples;
            if (AtASpot(Cursor())) ++atSpot;
            busyShown = busyShown || Has(tray.Tooltip(), "你正在使用电脑，暂停点击");
            PumpFor(10);
        }
        EXPECT_EQ(atSpot, 0) << "of " << samples << " cursor samples";
        EXPECT_TRUE(ClicksSince(table, start).empty()) << DescribeClicks(ClicksSince(table, start), start);
        EXPECT_TRUE(busyShown) << tray.Tooltip();
        EXPECT_EQ(tray.Notices(), noticesBefore + 1) << "one notice for the whole stretch: " << tray.LastNotice();
        EXPECT_TRUE(Has(tray.LastNotice(), "你正在使用电脑，暂停点击")) << tray.LastNotice();

        // Quiet from `last` on: the first tick after 3 s clicks, half a second into its check.
        ASSERT_TRUE(WaitUntil([&] { return ClicksSince(table, start).size() >= 2; }, 3000 + 2000 + 1000 + 1000))
            << "no round after the input stopped";
        const std::vector<TableClick> clicks = ClicksSince(table, start);
        const std::int64_t after = static_cast<std::int64_t>(clicks[0].press.timeMs - last);
        std::printf("[ figure   ] %s: first press %lld ms after the last input\n", c.name,
                    static_cast<long long>(after));
        EXPECT_GE(after, 3000);
        EXPECT_LE(after, 3000 + 2000 + 500 + tickSlack);
        ExpectOneRound(table, start);
        EXPECT_FALSE(Has(tray.Tooltip(), "你正在使用电脑")) << tray.Tooltip();
    }
}

// 6. A table that stops answering, and 窗口固定 pressed meanwhile: once the drag's 2.5 s are over, the main
// window answers at once, also while the table still hangs.
TEST(SharedMouse, AHungTableLeavesTheToolAnsweringAfterThePin) {
    TableAndTool desk({.at = {150, 60}, .desktop = true, .armed = false});
    ASSERT_TRUE(desk.Ready());
    auto& [table, tool, tray] = desk;
    ASSERT_TRUE(table.Hang(8000));
    PumpFor(200);
    const std::uint64_t pin = tool.PressPin();
    PumpUntil(pin + 2800);
    double worst = 0;
    int samples = 0, late = 0;
    while (GetTickCount64() < pin + 7500) {
        LARGE_INTEGER sent, answered, frequency;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&sent);
        DWORD_PTR result = 0;
        const bool ok =
            SendMessageTimeoutW(tool.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
        QueryPerformanceCounter(&answered);
        const double took = ok ? 1000.0 * static_cast<double>(answered.QuadPart - sent.QuadPart) /
                                     static_cast<double>(frequency.QuadPart)
                               : 2000;
        worst = std::max(worst, took);
        ++samples;
        late += took >= 200;
        PumpFor(50);
    }
    std::printf("[ figure   ] worst WM_NULL answer with the table hung after the pin: %.1f ms, %d samples\n", worst,
                samples);
    EXPECT_EQ(late, 0) << "of " << samples << " samples, worst " << worst << " ms";
    EXPECT_FALSE(LeftButtonDown());
    // Once the table answers again the tool still does, and the table is where the drag put it.
    PumpUntil(pin + 9500);
    EXPECT_TRUE(tool.Answers(1000));
}

}  // namespace
}  // namespace vesk::test
