// The notification-area icon under Wine's own notification area: the look at the table against real windows,
// the icon's life in this process, and the real program's tooltip and notices beside the stand-in table.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/PlayReports.h"
#include "app/Tray.h"
#include "app/TrayIcon.h"
#include "automation/win/TableSight.h"
#include "runtime/core/ExitRoutines.h"
#include "runtime/win/TextConvert.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"
#include "harness/Witness.h"

namespace vesk::test {
namespace {

using automation::Sight;
using automation::Spot;
using automation::TableState;

// Whether the shell holds an icon for `owner`: modifying nothing succeeds only for an icon that is there.
bool IconShown(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V3_SIZE;
    data.hWnd = owner;
    data.uID = 1;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

std::wstring Wide(const char* gbk) { return WideFromGbk(gbk); }

// A plain window of this test, placed over a point of the screen.
class Cover {
public:
    explicit Cover(RECT at) {
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"VeskTrayTestCover";
            return RegisterClassW(&wc);
        }();
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                                  reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(atom)), L"cover",
                                  WS_POPUP, at.left, at.top, at.right - at.left, at.bottom - at.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        PumpFor(100);
    }
    ~Cover() { DestroyWindow(window_); }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;
    HWND Window() const { return window_; }

private:
    HWND window_ = nullptr;
};

// ---- the look at the table, against the stand-in table and windows of this test ----

TEST(TableSight, SeesWhereTheTableIsAndWhatLiesOverItsSpots) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    struct Case {
        const char* name;
        POINT tableAt;
        RECT cover;  // empty: none
        bool coverIsOwn;
        Sight expected;
    };
    auto sight = [](bool probeInView, bool onScreen, Spot covered, bool own) {
        Sight s;
        s.probeInView = probeInView;
        s.spotsOnScreen = onScreen;
        s.covered = covered;
        s.coveredByOwnWindow = own;
        return s;
    };
    const Case cases[] = {
        {"pinned, nothing over it", {0, 0}, {}, false, sight(true, true, Spot::None, false)},
        {"another window over the second spot", {0, 0}, {600, 370, 640, 400}, false,
         sight(true, true, Spot::SecondClick, false)},
        {"our own window over the first spot", {0, 0}, {600, 600, 640, 630}, true,
         sight(true, true, Spot::FirstClick, true)},
        {"a window over the probe comes first", {0, 0}, {320, 370, 640, 650}, false,
         sight(true, true, Spot::Probe, false)},
        {"away from the corner: the probe is off the view", {400, 0}, {}, false,
         sight(false, true, Spot::None, false)},
        {"spots past the screen's right edge", {screenWidth - 500, 0}, {}, false,
         sight(false, false, Spot::None, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandinTable table({.at = c.tableAt});
        ASSERT_TRUE(table.Ready());
        std::unique_ptr<Cover> cover;
        if (c.cover.right > c.cover.left) cover = std::make_unique<Cover>(c.cover);
        const Sight seen = automation::LookAtTable(table.View(), c.coverIsOwn && cover ? cover->Window() : nullptr);
        EXPECT_EQ(seen.table, TableState::Shown);
        EXPECT_EQ(seen.probeInView, c.expected.probeInView);
        EXPECT_EQ(seen.spotsOnScreen, c.expected.spotsOnScreen);
        EXPECT_EQ(seen.covered, c.expected.covered);
        EXPECT_EQ(seen.coveredByOwnWindow, c.expected.coveredByOwnWindow);
    }
}

TEST(TableSight, TellsAHiddenTableFromAClosedOne) {
    StandinTable table({.at = {0, 0}});
    ASSERT_TRUE(table.Ready());
    EXPECT_EQ(automation::LookAtTable(nullptr, nullptr).table, TableState::Missing);
    ShowWindow(table.Frame(), SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(table.Frame()) != FALSE; }, 3000));
    EXPECT_EQ(automation::LookAtTable(table.View(), nullptr).table, TableState::Hidden);
    ShowWindow(table.Frame(), SW_HIDE);
    EXPECT_EQ(automation::LookAtTable(table.View(), nullptr).table, TableState::Hidden);
    const HWND view = table.View();
    ASSERT_TRUE(table.Quit());
    EXPECT_EQ(automation::LookAtTable(view, nullptr).table, TableState::Missing);
}

// Figures, not limits: what a check adds to its cycle (one posted report), and what the look at the table
// costs the main thread when it reads the report.
TEST(TableSight, CostsArePrinted) {
    StandinTable table({.at = {0, 0}});
    ASSERT_TRUE(table.Ready());
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    auto microsEach = [&](int count, const auto& work) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = 0; i < count; ++i) work();
        QueryPerformanceCounter(&end);
        return 1e6 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart / count;
    };
    const double look = microsEach(500, [&] { automation::LookAtTable(table.View(), nullptr); });
    Cover receiver({0, 0, 1, 1});
    const double report = microsEach(500, [&] { PostMessageW(receiver.Window(), WM_NULL, 0, 0); });
    PumpFor(50);
    std::printf("[ figure   ] report from a check (PostMessage): %.1f us; look at the table: %.1f us (means of 500)\n",
                report, look);
}

// ---- the icon's life, in this process ----

TEST(TrayIcon, ShownFromConstructionToDestructionAndBackAfterExplorerRestarts) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND window = nullptr;
    {
        Tray tray(GetModuleHandleW(nullptr), owner);
        window = tray.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IconShown(window));
        EXPECT_EQ(TextOf(window), Wide("Vesk棋牌挂机辅助：未开始挂机"));

        // Explorer gone and back: it knows no icon until the program adds it again.
        NOTIFYICONDATAW data{};
        data.cbSize = NOTIFYICONDATAW_V3_SIZE;
        data.hWnd = window;
        data.uID = 1;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
        EXPECT_FALSE(IconShown(window));
        SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_TRUE(IconShown(window));

        // The exit routines, which a runtime error runs before the process ends, remove it for good: a late
        // TaskbarCreated brings no ghost back.
        RunExitRoutines();
        EXPECT_FALSE(IconShown(window));
        SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_FALSE(IconShown(window));
    }
    EXPECT_FALSE(IsWindow(window));
    DestroyWindow(owner);
}

// ---- the shell's calls, through a replaceable Shell_NotifyIconW that forwards to Wine's ----

struct ShellCall {
    DWORD message;
    UINT flags;
    HWND owner;
};
std::vector<ShellCall> shellCalls;
// The call during which the exit routines run, as WM_ENDSESSION would run them while the shell's call waits.
bool reenterArmed = false;
DWORD reenterOn = 0;
UINT reenterFlags = 0;
bool reentered = false;

BOOL WINAPI RecordingShell(DWORD message, PNOTIFYICONDATAW data) {
    shellCalls.push_back({message, data->uFlags, data->hWnd});
    if (!reentered && reenterArmed && message == reenterOn && (data->uFlags & reenterFlags) == reenterFlags) {
        reentered = true;
        // Before the shell has handled our call: an addition lands after the removal that overtook it.
        RunExitRoutines();
    }
    return Shell_NotifyIconW(message, data);
}

int Count(DWORD message, UINT flags = 0) {
    int n = 0;
    for (const ShellCall& call : shellCalls) n += call.message == message && (call.flags & flags) == flags ? 1 : 0;
    return n;
}

// Ends a test that hangs instead of leaving it to the suite's time-out: a lock held across the shell's call
// deadlocks the thread that runs the exit routines inside it.
class Watchdog {
public:
    explicit Watchdog(DWORD ms) : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), ms_(ms) {
        thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    ~Watchdog() {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }

private:
    static DWORD WINAPI Watch(void* self) {
        auto* watchdog = static_cast<Watchdog*>(self);
        if (WaitForSingleObject(watchdog->done_, watchdog->ms_) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "hung: the shell's call never returned\n");
            std::fflush(stderr);
            ExitProcess(1);
        }
        return 0;
    }
    HANDLE done_;
    DWORD ms_;
    HANDLE thread_ = nullptr;
};

class TrayShell : public testing::Test {
protected:
    void SetUp() override {
        shellCalls.clear();
        reenterArmed = false;
        reentered = false;
        previous_ = SetTrayShellCall(RecordingShell);
        AllowExitRoutinesToRunAgain();
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        SetTrayShellCall(previous_);
        DestroyWindow(owner_);
    }
    void Report(HWND tray, PlayReport report, LPARAM detail) {
        PostMessageW(tray, playReportMessage, report, detail);
        PumpFor(50);
    }
    TrayShellCall previous_ = nullptr;
    HWND owner_ = nullptr;
};

TEST_F(TrayShell, TheExitRoutinesRunInsideAShellCallRemoveTheIconOnce) {
    struct Case {
        const char* name;
        DWORD message;
        UINT flags;
        std::function<void(HWND tray)> trigger;
    };
    const Case cases[] = {
        {"inside a tooltip's update", NIM_MODIFY, NIF_TIP, [this](HWND tray) { Report(tray, reportStarted, 0); }},
        {"inside a notice's balloon", NIM_MODIFY, NIF_INFO, [this](HWND tray) { Report(tray, reportPinned, 0); }},
        {"inside the addition after Explorer restarted", NIM_ADD, 0,
         [](HWND tray) { SendMessageW(tray, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shellCalls.clear();
        reentered = false;
        reenterArmed = false;
        AllowExitRoutinesToRunAgain();
        Tray tray(GetModuleHandleW(nullptr), owner_);
        ASSERT_TRUE(IconShown(tray.Window()));
        reenterOn = c.message;
        reenterFlags = c.flags;
        reenterArmed = true;
        {
            Watchdog watchdog(10000);
            c.trigger(tray.Window());
        }
        EXPECT_TRUE(reentered) << "the call meant to run the exit routines never came";
        EXPECT_FALSE(IconShown(tray.Window())) << "a ghost icon stayed behind";
        // An addition the removal overtook deletes what it added once more; nothing else repeats the removal.
        EXPECT_EQ(Count(NIM_DELETE), c.message == NIM_ADD ? 2 : 1);
        // Nothing brings it back for this owner.
        SendMessageW(tray.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        Report(tray.Window(), reportPinned, 0);
        EXPECT_FALSE(IconShown(tray.Window()));
    }
}

TEST_F(TrayShell, AnUnchangedTooltipIsNotSentAgain) {
    Tray tray(GetModuleHandleW(nullptr), owner_);
    ASSERT_TRUE(IconShown(tray.Window()));
    EXPECT_EQ(Count(NIM_MODIFY, NIF_TIP), 0);
    Report(tray.Window(), reportStarted, 0);
    EXPECT_EQ(Count(NIM_MODIFY, NIF_TIP), 1);
    const std::wstring tip = TextOf(tray.Window());
    Report(tray.Window(), reportStarted, 0);
    Report(tray.Window(), reportStarted, 0);
    ASSERT_EQ(TextOf(tray.Window()), tip) << "the reports were meant to leave the tooltip as it was";
    EXPECT_EQ(Count(NIM_MODIFY, NIF_TIP), 1) << "the same tooltip was sent again";
    // Explorer restarted: the icon comes back with the tooltip it had, which then counts as sent.
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V3_SIZE;
    data.hWnd = tray.Window();
    data.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    SendMessageW(tray.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(Count(NIM_ADD), 2);
    Report(tray.Window(), reportStarted, 0);
    EXPECT_EQ(Count(NIM_MODIFY, NIF_TIP), 1);
    // A changed one is sent; a text past the shell's 127 characters counts by what the shell keeps.
    EXPECT_TRUE(SetTrayTip(std::wstring(200, L'x')));
    EXPECT_TRUE(SetTrayTip(std::wstring(150, L'x')));
    EXPECT_EQ(Count(NIM_MODIFY, NIF_TIP), 2);
}

// ---- TaskbarCreated let through for a program that runs as administrator ----

struct FilterAsk {
    HWND window;
    UINT message;
    DWORD action;
};
std::vector<FilterAsk> filterAsks;
BOOL WINAPI RecordForWindow(HWND window, UINT message, DWORD action, void*) {
    filterAsks.push_back({window, message, action});
    return TRUE;
}
BOOL WINAPI RecordForProcess(UINT message, DWORD flag) {
    filterAsks.push_back({nullptr, message, flag});
    return TRUE;
}

TEST(TaskbarCreatedFilter, TheNewestAllowanceThereIsIsAsked) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    struct Case {
        const char* name;
        MessageFilterCalls calls;
        bool forWindow, forProcess;
    };
    const Case cases[] = {
        {"Windows 7 and later: for the tray's window alone", {RecordForWindow, RecordForProcess}, true, false},
        {"Vista: for the process", {nullptr, RecordForProcess}, false, true},
        {"neither: nothing asked, the icon all the same", {nullptr, nullptr}, false, false},
    };
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filterAsks.clear();
        AllowExitRoutinesToRunAgain();
        const MessageFilterCalls previous = SetMessageFilterCalls(&c.calls);
        {
            Tray tray(GetModuleHandleW(nullptr), owner);
            ASSERT_EQ(filterAsks.size(), c.forWindow || c.forProcess ? 1u : 0u);
            if (c.forWindow) {
                EXPECT_EQ(filterAsks[0].window, tray.Window());
                EXPECT_EQ(filterAsks[0].message, taskbarCreated);
                EXPECT_EQ(filterAsks[0].action, 1u) << "MSGFLT_ALLOW";
            }
            if (c.forProcess) {
                EXPECT_EQ(filterAsks[0].window, nullptr);
                EXPECT_EQ(filterAsks[0].message, taskbarCreated);
                EXPECT_EQ(filterAsks[0].action, 1u) << "MSGFLT_ADD";
            }
            EXPECT_TRUE(IconShown(tray.Window()));
        }
        SetMessageFilterCalls(nullptr);
        (void)previous;
    }
    // Wine's user32 has both; the program finds the one for a window by itself.
    const MessageFilterCalls none{};
    const MessageFilterCalls lookedUp = SetMessageFilterCalls(&none);
    SetMessageFilterCalls(nullptr);
    EXPECT_NE(lookedUp.forWindow, nullptr);
    EXPECT_NE(lookedUp.forProcess, nullptr);
    DestroyWindow(owner);
}

// ---- the real program beside the stand-in table ----

// The tool started with its icon; TrayBesideTheTable starts an unarmed table at the corner first.
class TrayOfTheTool : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tool.Ready()); }
    ToolProcess tool;
    ToolTray tray{tool};
};

class TrayBesideTheTable : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.Ready() && tool.Ready()); }
    StandinTable table{{.at = {0, 0}}};
    ToolProcess tool;
    ToolTray tray{tool};
};


TEST(TrayEndToEnd, TooltipFollowsPinStartAndARoundAndTheIconGoesWithTheWindow) {
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = true});
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_NE(tray.Window(), nullptr);
    EXPECT_TRUE(IconShown(tray.Window()));
    EXPECT_EQ(tray.Tooltip(), Wide("Vesk棋牌挂机辅助：未开始挂机"));

    const std::uint64_t pin = tool.PressPin();
    PumpUntil(pin + 3000);
    EXPECT_EQ(tray.Tooltip(), Wide("Vesk棋牌挂机辅助：未开始挂机"));
    EXPECT_EQ(tray.Notices(), 0) << "a pin that finds the table tells nothing";

    tool.PressStart();
    EXPECT_TRUE(tray.WaitForTooltip(Wide("Vesk棋牌挂机辅助：挂机中，已点击 0 局"), 1000)) << tray.Tooltip();
    // The worker's round ends with its second click at about 1 s.
    ASSERT_TRUE(WaitUntil([&] { return tray.Tooltip().find(Wide("已点击 1 局，最近一局 ")) != std::wstring::npos; },
                          2500))
        << tray.Tooltip();
    EXPECT_EQ(tray.Notices(), 0) << tray.LastNotice();

    const HWND trayWindow = tray.Window();
    tool.Close();
    EXPECT_TRUE(tool.Wait(5000).has_value());
    EXPECT_FALSE(IconShown(trayWindow));
}

TEST_F(TrayBesideTheTable, StopSaysPlayHasEnded) {
    tool.PressStart();
    PumpFor(300);
    tool.PressStop();
    EXPECT_TRUE(tray.WaitForTooltip(Wide("Vesk棋牌挂机辅助：已结束挂机，已点击 0 局"), 2000)) << tray.Tooltip();
}

// Where it opens on a 1024 x 768 screen it lies over the first spot (616, 616); the start moves it off
// before any check, so there is nothing to tell.
TEST_F(TrayBesideTheTable, MainWindowOverAClickSpotIsMovedOffAtTheStartAndNotTold) {
    SetWindowPos(tool.Window(), nullptr, 322, 147, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const std::uint64_t start = tool.PressStart();
    // Two more checks.
    PumpUntil(start + 4600);
    RECT now{};
    GetWindowRect(tool.Window(), &now);
    EXPECT_FALSE(PtInRect(&now, {616, 616})) << now.left << ", " << now.top;
    EXPECT_EQ(tray.Notices(), 0) << tray.LastNotice();
    EXPECT_EQ(tray.Tooltip().find(Wide("主窗口挡住了游戏桌")), std::wstring::npos) << tray.Tooltip();
    EXPECT_EQ(ClicksSince(table, start).size(), 0u) << "the table was not armed";
}

TEST_F(TrayBesideTheTable, TableClosedWhilePlayingIsTold) {
    tool.PressStart();
    PumpFor(500);
    ASSERT_EQ(tray.Notices(), 0) << tray.LastNotice();
    ASSERT_TRUE(table.Quit());
    // The next tick's check finds the table gone.
    ASSERT_TRUE(WaitUntil([&] { return tray.Notices() == 1; }, 3000)) << tray.LastNotice();
    EXPECT_NE(tray.LastNotice().find(Wide("游戏桌窗口已关闭")), std::wstring::npos) << tray.LastNotice();
    EXPECT_NE(tray.Tooltip().find(Wide("\n游戏桌窗口已关闭")), std::wstring::npos) << tray.Tooltip();
}

// A window over the table's top takes the drag's press, so the table stays where it was, right of the probe
// point: the pin's look says so at once, and the start's checks do not say it a second time.
TEST(TrayEndToEnd, APinThatLeavesTheProbeOffTheTableIsTold) {
    StandinTable table({.at = {400, 60}, .desktop = true});
    ASSERT_TRUE(table.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    {
        const RECT top = table.FrameRect();
        Witness over({top.left, top.top, top.right, top.top + 120}, RGB(0xC0, 0xC0, 0xC0));
        const std::uint64_t pin = tool.PressPin();
        PumpUntil(pin + 3000);
        ASSERT_EQ(table.FrameRect().left, 400) << "the table moved";
        ASSERT_TRUE(WaitUntil([&] { return tray.Notices() >= 1; }, 2000)) << Utf8FromWide(tray.LastNotice());
    }
    const std::wstring notice = tray.LastNotice();
    EXPECT_NE(notice.find(Wide("检查点 (336, 638) 仍不在游戏桌的画面上：游戏桌没有停在主显示器的左上角。")),
              std::wstring::npos)
        << Utf8FromWide(notice);
    EXPECT_NE(tray.Tooltip().find(Wide("\n窗口固定后，检查点不在游戏桌上")), std::wstring::npos)
        << Utf8FromWide(tray.Tooltip());
    const int told = tray.Notices();
    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 2500);
    EXPECT_EQ(tray.Notices(), told) << Utf8FromWide(tray.LastNotice());
}

TEST_F(TrayOfTheTool, PinWithoutTheTableNamesIt) {
    const std::uint64_t pin = tool.PressPin();
    PumpUntil(pin + 2500);
    ASSERT_TRUE(WaitUntil([&] { return tray.Notices() == 1; }, 2000)) << tray.LastNotice();
    EXPECT_NE(tray.LastNotice().find(Wide("没有找到标题为“百人牛牛 ［ 1000入场 - 第 1 桌 ］”的游戏桌窗口")),
              std::wstring::npos)
        << tray.LastNotice();
    EXPECT_EQ(tray.Tooltip(), Wide("Vesk棋牌挂机辅助：未开始挂机\n未找到游戏桌“百人牛牛 ［ 1000入场 - 第 1 桌 ］”"));
}

// The icon's own messages, as the shell sends them: a left click brings the minimised main window back, the
// menu's 退出 closes it like its close button. (Under Wine without a window manager the foreground does not
// pass to another process's window, so the restore is what this checks of the left click.)
TEST_F(TrayOfTheTool, LeftClickShowsTheMainWindowAndTheMenuExits) {
    DWORD id = 0;
    GetWindowThreadProcessId(tool.Window(), &id);
    ShowWindow(tool.Window(), SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(tool.Window()) != FALSE; }, 3000));
    AllowSetForegroundWindow(id);  // as the shell does for the owner of a clicked icon
    PostMessageW(tray.Window(), trayIconMessage, 1, WM_LBUTTONUP);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(tool.Window()) && IsWindowVisible(tool.Window()); }, 3000));

    PostMessageW(tray.Window(), trayIconMessage, 1, WM_RBUTTONUP);
    HWND menu = WaitForWindow([&]() -> HWND {
        HWND found = FindProcessWindow(id, L"#32768");
        return found && IsWindowVisible(found) ? found : nullptr;
    });
    ASSERT_NE(menu, nullptr) << "no menu";
    MoveCursorAwayFrom(menu);
    // Up from no selection lands on the last item, 退出.
    keybd_event(VK_UP, 0, 0, 0);
    keybd_event(VK_UP, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(tool.Wait(5000), 0u) << "退出 ends the program with exit code 0";
}

// Explorer restarted: its broadcast of TaskbarCreated brings the tool's icon back, tooltip and all.
TEST_F(TrayOfTheTool, TheIconComesBackOnTaskbarCreated) {
    ASSERT_TRUE(IconShown(tray.Window()));
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V3_SIZE;
    data.hWnd = tray.Window();
    data.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));  // gone with the old Explorer
    ASSERT_FALSE(IconShown(tray.Window()));
    SendNotifyMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return IconShown(tray.Window()); }, 3000));
}

// The session's end runs the exit routines while the process still lives: the icon must already be gone.
TEST_F(TrayOfTheTool, EndOfSessionRemovesTheIcon) {
    ASSERT_TRUE(IconShown(tray.Window()));
    SendMessageW(tool.Window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(IconShown(tray.Window()));
    EXPECT_FALSE(tool.Wait(0).has_value()) << "still running: the shell, not the program, ends it";
}

}  // namespace
}  // namespace vesk::test
