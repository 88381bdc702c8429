// Every press lands on the game or is not made: the main window moved off the table's points, a window of
// another program over a spot, and the rights, locked-screen and keep-awake calls behind their seams.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/MainForm.h"
#include "app/Program.h"
#include "app/Tray.h"
#include "automation/core/MainWindowPlace.h"
#include "automation/core/Timeline.h"
#include "automation/win/PlayGuards.h"
#include "runtime/win/TextConvert.h"
#include "harness/CoverProcess.h"
#include "tests/wine/support/ExpectClicks.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"
#include "harness/Witness.h"
#include "harness/StandinProtocol.h"

namespace vesk::test {
namespace {

using automation::firstClickPoint;
using automation::probePoint;
using automation::secondClickPoint;

std::wstring Wide(const char* gbk) { return WideFromGbk(gbk); }

// The points of a table pinned at the corner at 100 %.
bool CoversAPoint(const RECT& r) {
    for (const automation::Point p : {probePoint, firstClickPoint, secondClickPoint}) {
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
    }
    return false;
}

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Run at 1024 x 768 and, through its own test entry, at 1366 x 768: the main window opens centred over the
// first spot on both; the start moves it beside the table where there is room, else into the top-right corner.
TEST(MainWindowClearing, StartMovesTheCentredWindowOffThePointsAndBothPressesReachTheTable) {
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool(false);
    ASSERT_TRUE(tool.Ready());
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const RECT opened = WindowRect(tool.Window());
    const int width = opened.right - opened.left;
    ASSERT_EQ(opened.left, (screenWidth - width) / 2);
    ASSERT_TRUE(CoversAPoint(opened)) << "the screen is large enough that the window opens clear";
    // Done with its first paint, as a window that a user clicks is.
    ASSERT_TRUE(tool.Answers(2000));
    PumpFor(300);

    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 1400);
    const RECT now = WindowRect(tool.Window());
    EXPECT_FALSE(CoversAPoint(now)) << now.left << ", " << now.top;
    EXPECT_FALSE(IsIconic(tool.Window())) << "there was room on this screen";
    EXPECT_GE(now.left, 0);
    EXPECT_GE(now.top, 0);
    EXPECT_LE(now.right, screenWidth);
    EXPECT_LE(now.bottom, screenHeight);
    const RECT frame = table.FrameRect();
    if (screenWidth - frame.right >= width) {
        EXPECT_EQ(now.left, frame.right);
        EXPECT_EQ(now.top, opened.top);
    } else {
        EXPECT_EQ(now.left, screenWidth - width);
        EXPECT_EQ(now.top, 0);
    }
    ExpectClicks(table, start, {{500, firstClickPoint, workerSlack}, {1000, secondClickPoint, workerSlack}});
}

// The same on the pin: the window is clear before the start is pressed.
TEST(MainWindowClearing, PinMovesTheWindowOffThePinnedTablesPoints) {
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = false});
    ASSERT_TRUE(table.Ready());
    ToolProcess tool(false);
    ASSERT_TRUE(tool.Ready());
    ASSERT_TRUE(CoversAPoint(WindowRect(tool.Window())));
    const std::uint64_t pin = tool.PressPin();
    PumpUntil(pin + 3000);
    ASSERT_EQ(table.FrameRect().left, 0) << "the drag did not pin the table";
    EXPECT_FALSE(CoversAPoint(WindowRect(tool.Window())));
}


// A topmost window of another program over the second spot only: the first press reaches the table, the
// second is not made (no press, no release, the cursor still goes there), a notice names the window; once it
// has gone, the next check that clicks presses both spots.
TEST(ClickGuard, ACoverOverTheSecondSpotTakesNoPressAndIsNamed) {
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    auto cover = std::make_unique<CoverProcess>(RECT{secondClickPoint.x - 30, secondClickPoint.y - 30,
                                                     secondClickPoint.x + 30, secondClickPoint.y + 30});
    ASSERT_TRUE(cover->Ready());
    ASSERT_NE(WindowFromPoint({secondClickPoint.x, secondClickPoint.y}), table.View());

    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 1200);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, secondClickPoint.x) << "the cursor's move stays on the time line";
    EXPECT_EQ(cursor.y, secondClickPoint.y);
    EXPECT_FALSE(LeftButtonDown());
    EXPECT_EQ(cover->Presses(), 0u);
    EXPECT_TRUE(cover->Records().size() == 1) << "the cover got something besides its opening";
    ASSERT_TRUE(WaitUntil([&] { return tray.LastNotice().find(Wide("没有点下去")) != std::wstring::npos; }, 2000))
        << tray.LastNotice();
    EXPECT_NE(tray.LastNotice().find(Wide("窗口“聊天窗口”挡住了游戏桌的第二个点击点 (616, 386)")), std::wstring::npos)
        << tray.LastNotice();
    EXPECT_NE(tray.Tooltip().find(Wide("跳过点击 1 次")), std::wstring::npos) << tray.Tooltip();

    ASSERT_TRUE(cover->Close());
    // The tick at 2 s clicks both spots on the main thread.
    PumpUntil(start + 3400);
    ExpectClicks(table, start,
                 {{500, firstClickPoint, workerSlack},
                  {2500, firstClickPoint, tickSlack},
                  {3000, secondClickPoint, tickSlack}});
    EXPECT_EQ(cover->Presses(), 0u);
}

// Without a table the clicks go to the plain screen points, and only a window of the game's frame class may
// take them: a window of another kind showing the trigger gets no press and no release.
TEST(ClickGuard, WithoutATableAWindowThatIsNotTheGameGetsNoPress) {
    Witness witness({300, 350, 640, 660}, standin::armedColor);
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 1300);
    EXPECT_TRUE(witness.Events().empty()) << DescribeEvents(witness.Events(), start);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, secondClickPoint.x);
    EXPECT_EQ(cursor.y, secondClickPoint.y);
    ASSERT_TRUE(WaitUntil([&] { return tray.LastNotice().find(Wide("没有点下去")) != std::wstring::npos; }, 2000))
        << tray.LastNotice();
    EXPECT_NE(tray.LastNotice().find(L"“witness”"), std::wstring::npos) << tray.LastNotice();
    // The second skip is counted as its report is read, which a slow machine does a moment after the first.
    EXPECT_TRUE(WaitUntil([&] { return tray.Tooltip().find(Wide("跳过点击 2 次")) != std::wstring::npos; }, 2000))
        << tray.Tooltip();
}

// The system records a cursor move of the tool's again as an echo once the process under the cursor reads
// its display's events: late when that process is busy, as a slow machine is. Here the table sleeps for
// 400 ms from its first press on, so the echo of the move to the second spot comes well after that move:
// both presses are made all the same, on the time line, and no notice says the player is at the computer.
TEST(ClickGuard, ALateEchoOfTheToolsOwnMoveIsNotThePlayers) {
    SetCursorPos(900, 100);
    // The round taken by its clicks, so that the next check finds none however long the watch below runs.
    StandinTable table({.at = {0, 0}, .armed = true, .plays = true});
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    const RECT view = table.ViewRect();
    const POINT second{view.left + secondClickPoint.x, view.top + secondClickPoint.y};
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return !ClicksSince(table, start).empty(); }, static_cast<DWORD>(TimeSlack(2000))))
        << "no first press";
    ASSERT_TRUE(table.Hang(400));
    // The move as the system records it at once, then its echo.
    std::uint64_t moved = 0, echoed = 0;
    LASTINPUTINFO seen{sizeof seen, 0};
    while (!echoed && GetTickCount64() < start + TimeSlack(3000)) {
        POINT cursor{};
        GetCursorPos(&cursor);
        LASTINPUTINFO now{sizeof now, 0};
        GetLastInputInfo(&now);
        if (!moved && cursor.x == second.x && cursor.y == second.y) moved = GetTickCount64(), seen = now;
        else if (moved && now.dwTime != seen.dwTime) echoed = GetTickCount64();
        PumpFor(1);
    }
    ASSERT_NE(moved, 0u) << "the move to the second spot was not seen";
    ASSERT_NE(echoed, 0u) << "no echo of the move";
    std::printf("[ figure   ] the move's echo %llu ms after it\n", static_cast<unsigned long long>(echoed - moved));
    // Where every step is stretched (the emulated guest), the move may come after the table woke.
    if (TimeSlack(1) == 1) {
        EXPECT_GT(echoed - moved, automation::ownInputEchoSure) << "the echo came in time: nothing late was tried";
    }
    WaitUntil([&] { return ClicksSince(table, start).size() >= 2; }, static_cast<DWORD>(TimeSlack(1500)));
    // Both presses made, the round's own step apart; when the start's check began is not what this is about.
    ExpectOneRound(table, start);
    const std::vector<TableClick> clicks = ClicksSince(table, start);
    if (clicks.size() == 2) {
        EXPECT_NEAR(static_cast<std::int64_t>(clicks[1].press.timeMs - clicks[0].press.timeMs),
                    static_cast<std::int64_t>(2 * automation::stepPause), TimeSlack(workerSlack));
    }
    EXPECT_EQ(tray.Tooltip().find(Wide("跳过点击")), std::wstring::npos) << tray.Tooltip();
    EXPECT_EQ(tray.LastNotice().find(Wide("你正在使用电脑")), std::wstring::npos) << tray.LastNotice();
}

// A key of the player's a moment after the tool's own input: 100 ms after its move to the first spot, or
// 100 ms after its first press. The system keeps one time of the last input, and the key takes the place of
// the move's echo there; the tool has looked for that echo meanwhile, and a click leaves none, so the key is
// known for the player's: the press that was to come is not made, nor any for the 3 s after the key.
TEST(ClickGuard, AKeyAMomentAfterTheToolsOwnInputIsThePlayers) {
    struct Case {
        const char* name;
        bool afterFirstPress;
        std::size_t presses;  // made before the key's 3 s are over
    };
    // The first case's move is a real one; the second's goes to where the first left the cursor, and so
    // has no echo at all.
    const Case cases[] = {{"after the move", false, 0}, {"after the first press", true, 1}};
    SetCursorPos(900, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandinTable table({.at = {0, 0}, .armed = true, .plays = true});
        ASSERT_TRUE(table.Ready());
        ToolProcess tool;
        ASSERT_TRUE(tool.Ready());
        ToolTray tray(tool);
        const RECT view = table.ViewRect();
        const POINT spot{view.left + firstClickPoint.x, view.top + firstClickPoint.y};
        const std::uint64_t start = tool.PressStart();
        std::uint64_t seen = 0;
        while (!seen && GetTickCount64() < start + TimeSlack(2000)) {
            POINT cursor{};
            GetCursorPos(&cursor);
            if (c.afterFirstPress ? !ClicksSince(table, start).empty() : cursor.x == spot.x && cursor.y == spot.y) {
                seen = GetTickCount64();
            }
            PumpFor(2);
        }
        ASSERT_NE(seen, 0u) << "the tool's input was not seen: " << DescribeClicks(ClicksSince(table, start), start)
                            << " " << Utf8FromWide(tray.Tooltip());
        PumpFor(static_cast<DWORD>(100 - std::min<std::uint64_t>(100, GetTickCount64() - seen)));
        const std::uint64_t key = GetTickCount64();
        keybd_event(VK_F24, 0, 0, 0);
        keybd_event(VK_F24, 0, KEYEVENTF_KEYUP, 0);
        PumpUntil(key + 2500);
        const std::vector<TableClick> clicks = ClicksSince(table, start);
        EXPECT_EQ(clicks.size(), c.presses) << DescribeClicks(clicks, start) << " (the key at +" << key - start << " ms)";
        EXPECT_NE(tray.Tooltip().find(Wide("你正在使用电脑")), std::wstring::npos) << tray.Tooltip();
    }
}

// ---- the guards' own look, against real windows ----

// Wine answers for its one desktop and one user as Windows does for an unlocked screen and equal rights.
TEST(ClickGuard, WindowsCallsSayUnlockedAndEqualRightsHere) {
    StandinTable table(Pinned(false));
    ASSERT_TRUE(table.Ready());
    EXPECT_TRUE(automation::WindowsInputDesktopIsUsers());
    EXPECT_EQ(automation::WindowsProcessRights(table.ProcessId()), automation::ProcessRights::NotHigher);
    EXPECT_EQ(automation::WindowsProcessRights(GetCurrentProcessId()), automation::ProcessRights::NotHigher);
    EXPECT_EQ(automation::WindowsProcessRights(0xFFFFFFF0u), automation::ProcessRights::Denied) << "no such process";
}

// The root window under the point must be the table's own frame: another program's cover, a window of ours, a
// pop-up of the game's own process and a window of the game's class other than the table all get no press.
TEST(ClickGuard, PressesOnlyOnTheTablesFrameOrWithoutATableOnItsFrameClass) {
    StandinTable table(Pinned(false));
    ASSERT_TRUE(table.Ready());
    StandinTable other({.at = {900, 0}, .title = L"百人牛牛 \uFF3B 1000入场 - 第 2 桌 \uFF3D"});
    ASSERT_TRUE(other.Ready());
    CoverProcess cover({600, 370, 640, 400});
    ASSERT_TRUE(cover.Ready());
    // An untitled window of this process over another point: named by its class.
    WNDCLASSW own{};
    own.lpfnWndProc = DefWindowProcW;
    own.hInstance = GetModuleHandleW(nullptr);
    own.lpszClassName = L"VeskGuardTestWindow";
    RegisterClassW(&own);
    HWND mine = CreateWindowExW(WS_EX_TOPMOST, own.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 100, 100, 40, 40,
                                nullptr, nullptr, own.hInstance, nullptr);
    ASSERT_NE(mine, nullptr);
    PumpFor(100);
    const HWND frame = table.Frame();
    struct Case {
        const char* name;
        HWND tableFrame;  // noted at the start
        POINT at;
        bool onTable;
        std::wstring inTheWay;
    };
    const Case cases[] = {
        {"the table's view", frame, {616, 616}, true, L""},
        {"a cover of another process", frame, {616, 386}, false, L"聊天窗口"},
        {"an untitled window, by its class", frame, {110, 110}, false, L"VeskGuardTestWindow"},
        {"another table of the same client", frame, {1000, 100}, false, L"百人牛牛 \uFF3B 1000入场 - 第 2 桌 \uFF3D"},
        {"no table noted: the game's frame class", nullptr, {616, 616}, true, L""},
        {"no table noted: another table is the game's too", nullptr, {1000, 100}, true, L""},
        {"no table noted: still not the cover", nullptr, {616, 386}, false, L"聊天窗口"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const automation::PointSight sight = automation::LookAtPoint(c.at, c.tableFrame);
        EXPECT_EQ(sight.onTable, c.onTable);
        EXPECT_EQ(WideFromGbk(sight.inTheWay), c.inTheWay);
    }
    // The game's own pop-up over the second spot: the same process, but not the table.
    DestroyWindow(mine);
    cover.Close();
    ASSERT_TRUE(table.TogglePopup());
    PumpFor(200);
    const automation::PointSight popup = automation::LookAtPoint({616, 386}, frame);
    EXPECT_FALSE(popup.onTable);
    EXPECT_EQ(WideFromGbk(popup.inTheWay), L"优惠活动");
    EXPECT_TRUE(automation::LookAtPoint({616, 616}, frame).onTable);
}

// ---- the rights, desktop and execution-state calls behind their seams, through the whole program ----

std::mutex callsLock;
std::vector<EXECUTION_STATE> stateCalls;
automation::ProcessRights fakeRights = automation::ProcessRights::NotHigher;
bool fakeUnlocked = true;

EXECUTION_STATE WINAPI RecordState(EXECUTION_STATE state) {
    std::lock_guard<std::mutex> lock(callsLock);
    stateCalls.push_back(state);
    return ES_CONTINUOUS;
}
automation::ProcessRights FakeRights(DWORD) { return fakeRights; }
bool FakeDesktop() { return fakeUnlocked; }

HWND ButtonOf(HWND form, const char* caption) { return FindWindowExW(form, nullptr, L"Button", Wide(caption).c_str()); }

TEST(GuardSeams, RightsDesktopAndExecutionStateYieldTheirNoticesAndCalls) {
    StandinTable table(Pinned(false));
    ASSERT_TRUE(table.Ready());
    constexpr EXECUTION_STATE awake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;
    struct Case {
        const char* name;
        automation::ProcessRights rights;
        bool unlocked;
        bool stop;  // 结束挂机 before the window closes
        const char* noticeTitle;  // "" for none
        std::vector<EXECUTION_STATE> calls;
    };
    const Case cases[] = {
        {"equal rights, unlocked, exit while playing", automation::ProcessRights::NotHigher, true, false, "",
         {awake, ES_CONTINUOUS}},
        {"higher rights", automation::ProcessRights::Higher, true, false, "游戏以更高的权限运行",
         {awake, ES_CONTINUOUS}},
        {"a denied query is told as maybe higher", automation::ProcessRights::Denied, true, false, "游戏可能以更高的权限运行",
         {awake, ES_CONTINUOUS}},
        {"locked", automation::ProcessRights::NotHigher, false, false, "屏幕已锁定，暂停点击", {awake, ES_CONTINUOUS}},
        {"stop clears the state, the exit has nothing left to clear", automation::ProcessRights::NotHigher, true, true,
         "", {awake, ES_CONTINUOUS}},
    };
    const automation::GuardCalls before = automation::SetGuardCalls({FakeDesktop, FakeRights, RecordState});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeRights = c.rights;
        fakeUnlocked = c.unlocked;
        stateCalls.clear();
        std::wstring notice = L"-", tooltip;
        // The program runs on this thread; a helper presses its buttons and closes it, as a user would.
        std::thread user([&] {
            HWND form = WaitForWindow([] { return FindProcessWindow(GetCurrentProcessId(), L"VeskAutoPlayForm"); });
            HWND tray = WaitForWindow([] { return FindProcessWindow(GetCurrentProcessId(), trayWindowClass); });
            if (!form || !tray) return;
            PostMessageW(ButtonOf(form, "开始挂机"), BM_CLICK, 0, 0);
            Sleep(2600);  // the start's own check and the first tick's
            if (c.stop) {
                PostMessageW(ButtonOf(form, "结束挂机"), BM_CLICK, 0, 0);
                Sleep(300);
            }
            notice = TextOf(FindWindowExW(tray, nullptr, L"Static", nullptr));
            tooltip = TextOf(tray);
            PostMessageW(form, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(RunProgram(MainFormDescription, GetModuleHandleW(nullptr)), 0);
        user.join();
        if (*c.noticeTitle) {
            EXPECT_EQ(notice.substr(0, 2), L"1\n") << notice;
            EXPECT_NE(notice.find(Wide(c.noticeTitle)), std::wstring::npos) << notice;
            EXPECT_NE(tooltip.find(Wide(c.noticeTitle)), std::wstring::npos) << tooltip;
        } else {
            EXPECT_EQ(notice, L"0") << notice;
        }
        std::lock_guard<std::mutex> lock(callsLock);
        EXPECT_EQ(stateCalls, c.calls);
    }
    automation::SetGuardCalls(before);
}

}  // namespace
}  // namespace vesk::test
