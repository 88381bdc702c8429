// Game window lookup, cursor placement, injected clicks, precise waits and z-order, against real windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "automation/core/TableTitles.h"
#include "automation/win/GameWindows.h"
#include "automation/win/KeyWatch.h"
#include "automation/win/Mouse.h"
#include "automation/win/Play.h"
#include "runtime/win/TextConvert.h"
#include "harness/WineTest.h"

namespace vesk::automation {
namespace {

// One mouse button message with the place it happened in screen coordinates, so that it can be
// compared directly with the cursor position.
struct Press {
    UINT message;
    POINT screen;
};
// Filled by RecordingProc while messages are pumped, for any window that uses it. It is not
// emptied by reading, so a test clears it before each action it wants to see alone.
std::vector<Press> presses;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: {
            // The coordinates are signed 16-bit values: without the cast, a point one pixel left
            // of the client area would read as 65535 and not as -1.
            POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(window, &p);
            presses.push_back({message, p});
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A plain window class of ours that records the mouse buttons it receives.
const wchar_t* RecordingClass() {
    // The initialiser of a static local runs once, so the class is registered on the first call
    // and later calls just return the name. The name is a string literal and stays valid for the
    // whole run.
    static const wchar_t* name = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = RecordingProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"VeskTestRecorder";
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&c);
        return L"VeskTestRecorder";
    }();
    return name;
}

// Makes a visible child if a parent is given, else a popup. The three class names listed are
// registered on demand with RecordingProc; any other class must exist already. A popup of this
// kind has no frame, so its client area begins exactly at x, y.
HWND MakeWindow(const std::wstring& windowClass, const std::wstring& title, HWND parent, int x, int y, int w, int h) {
    if (windowClass == L"VeskGameFrameClass" || windowClass == L"AfxFrameOrView70u" || windowClass == L"Progman") {
        WNDCLASSW c{};
        c.lpfnWndProc = RecordingProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = windowClass.c_str();
        RegisterClassW(&c);  // a second registration fails harmlessly
    }
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    return CreateWindowExW(0, windowClass.c_str(), title.c_str(), style, x, y, w, h, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Must be the same text as defaultTableTitle, which the lookups below get through Text(). The
// brackets are full-width characters and the spaces count.
const std::wstring title = L"百人牛牛 ［ 1000入场 - 第 1 桌 ］";

TEST(GameLookup, FindsTheViewOfTheFrameByClassAndTitle) {
    EXPECT_EQ(FindGameView(Text(defaultTableTitle)), nullptr) << "no game running";
    HWND frame = MakeWindow(L"VeskGameFrameClass", title, nullptr, 10, 10, 300, 300);
    EXPECT_EQ(FindGameView(Text(defaultTableTitle)), nullptr) << "a frame without its view yields nothing, not the frame";
    // This child has the right class and comes before the real view, so the lookup must go on past
    // it by title and not stop at the first child of the class.
    HWND other = MakeWindow(L"AfxFrameOrView70u", L"别的", frame, 0, 0, 10, 10);
    EXPECT_EQ(FindGameView(Text(defaultTableTitle)), nullptr) << "a view with another title does not count";
    HWND view = MakeWindow(L"AfxFrameOrView70u", title, frame, 0, 0, 300, 300);
    EXPECT_EQ(FindGameView(Text(defaultTableTitle)), view);
    // Destroying the frame destroys its children too, so the view needs no call of its own.
    DestroyWindow(frame);
    EXPECT_EQ(FindGameView(Text(defaultTableTitle)), nullptr) << "no caching: a closed game is not found any more";
    (void)other;
}

TEST(GameLookup, TitlesDifferingInAnyByteAreNotFound) {
    // Each title differs from the right one in a single respect: table number, entry amount,
    // half-width brackets, a space missing after the opening or before the closing bracket, and a
    // space too many at the end. Frame and view both get it, so only the title can make the lookup
    // fail.
    const std::wstring similar[] = {
        L"百人牛牛 ［ 1000入场 - 第 2 桌 ］", L"百人牛牛 ［ 500入场 - 第 1 桌 ］", L"百人牛牛 [ 1000入场 - 第 1 桌 ]",
        L"百人牛牛 ［1000入场 - 第 1 桌 ］",  L"百人牛牛 ［ 1000入场 - 第 1 桌］",  L"百人牛牛 ［ 1000入场 - 第 1 桌 ］ ",
    };
    for (const std::wstring& t : similar) {
        SCOPED_TRACE(GbkFromWide(t));
        HWND frame = MakeWindow(L"VeskGameFrameClass", t, nullptr, 10, 10, 100, 100);
        MakeWindow(L"AfxFrameOrView70u", t, frame, 0, 0, 100, 100);
        EXPECT_EQ(FindGameView(Text(defaultTableTitle)), nullptr);
        DestroyWindow(frame);
    }
}

TEST(GameLookup, OnlyDirectChildrenAndTheFirstFrameCount) {
    HWND frame = MakeWindow(L"VeskGameFrameClass", title, nullptr, 10, 10, 300, 300);
    // A plain window between frame and view makes the view a grandchild. Its class and title are
    // right, so only the depth is tested.
    HWND middle = MakeWindow(L"Static", L"", frame, 0, 0, 300, 300);
    MakeWindow(L"AfxFrameOrView70u", title, middle, 0, 0, 300, 300);
    EXPECT_EQ(FindGameView(Text(defaultTableTitle)), nullptr) << "a view nested deeper is not found";
    HWND second = MakeWindow(L"VeskGameFrameClass", title, nullptr, 20, 20, 300, 300);
    HWND secondView = MakeWindow(L"AfxFrameOrView70u", title, second, 0, 0, 300, 300);
    // Asks the system directly which of two equal frames it reaches first, so that the next check
    // rests on a known order. New top-level windows are placed on top, hence the second one.
    HWND first = FindWindowExW(nullptr, nullptr, L"VeskGameFrameClass", title.c_str());
    EXPECT_EQ(first, second) << "the top-level search reaches the newest frame first";
    EXPECT_EQ(FindGameView(Text(defaultTableTitle)), secondView);
    DestroyWindow(second);
    DestroyWindow(frame);
}

TEST(GameLookup, DesktopShellWindow) {
    // A precondition as much as a test: with a shell window already present, the next lookup could
    // find that one and not ours.
    EXPECT_EQ(FindDesktopWindow(), nullptr) << "Wine has no shell window of its own";
    HWND shell = MakeWindow(L"Progman", L"Program Manager", nullptr, 0, 0, 50, 50);
    EXPECT_EQ(FindDesktopWindow(), shell);
    DestroyWindow(shell);
}

POINT Cursor() {
    POINT p;
    GetCursorPos(&p);
    return p;
}

TEST(MouseInput, MoveCursorToScreenOrClientPoints) {
    // An empty argument and a null window mean the same here: the point is taken as screen
    // coordinates.
    MoveCursorTo({}, 616, 616);
    EXPECT_EQ(Cursor().x, 616);
    EXPECT_EQ(Cursor().y, 616);
    MoveCursorTo(nullptr, 10, 20);
    EXPECT_EQ(Cursor().x, 10);
    EXPECT_EQ(Cursor().y, 20);
    HWND window = MakeWindow(RecordingClass(), L"", nullptr, 100, 50, 200, 200);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The sums below need the client area to start at exactly (100, 50): client point (616, 386)
    // then lies at (716, 436) on the screen. The point is outside the 200 x 200 window, so the
    // move is not limited to the window's area.
    ASSERT_EQ(origin.x, 100);
    ASSERT_EQ(origin.y, 50);
    MoveCursorTo(window, 616, 386);
    EXPECT_EQ(Cursor().x, 716);
    EXPECT_EQ(Cursor().y, 436);
    DestroyWindow(window);
}

// Clicks are really injected, so they go to whatever window lies under the cursor. The fixture
// puts a recording window on top at the screen's origin, and tests keep the cursor inside its 400
// x 400 pixels.
class Clicks : public testing::Test {
protected:
    void SetUp() override {
        target = MakeWindow(RecordingClass(), L"", nullptr, 0, 0, 400, 400);
        SetWindowPos(target, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        test::PumpFor(50);
        // Cleared only after the pump, so that button messages still on their way from earlier do
        // not count.
        presses.clear();
    }
    // Action 4 releases a button. A test that ended with one held down would otherwise hand that
    // state to later tests and to the whole desktop. The pump lets the releases arrive while the
    // target still exists.
    void TearDown() override {
        MouseButtonAction(1, 4);
        MouseButtonAction(2, 4);
        test::PumpFor(50);
        DestroyWindow(target);
    }
    // Pumps first, since injected input arrives through the queue some time after the call. It
    // returns everything recorded since the last clear, so two calls without a clear in between
    // give the earlier messages again.
    std::vector<UINT> Messages() {
        test::PumpFor(150);
        std::vector<UINT> out;
        for (const Press& p : presses) out.push_back(p.message);
        return out;
    }
    HWND target = nullptr;
};

TEST_F(Clicks, ClickAtAlwaysLandsWhereTheCursorIs) {
    MoveCursorTo({}, 10, 10);
    // The point (500, 500) lies outside the target, so a click that really went there would not be
    // recorded at all. The press is expected at (10, 10), where the cursor was put.
    ClickAt(500, 500, 1);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(presses[0].screen.x, 10);
    EXPECT_EQ(presses[0].screen.y, 10);
    EXPECT_EQ(Cursor().x, 10) << "ClickAt never moves the cursor";

    presses.clear();
    MoveCursorTo({}, 50, 60);
    ClickAt();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(presses[1].screen.x, 50);
    EXPECT_EQ(presses[1].screen.y, 60);
}

TEST_F(Clicks, ClickTypes) {
    MoveCursorTo({}, 30, 30);
    struct Case {
        std::optional<std::int32_t> type;
        std::vector<UINT> messages;
    };
    // No type and 0 both click the left button and 2 the right one; 4 and -1 do nothing. Type 3 is
    // tested apart from these, because it leaves a button held that would spoil the following
    // cases.
    const Case cases[] = {{{}, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
                          {0, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
                          {2, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
                          {4, {}},
                          {-1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.value_or(-99));
        presses.clear();
        ClickAt(1, 1, c.type);
        EXPECT_EQ(Messages(), c.messages);
    }
    presses.clear();
    ClickAt({}, {}, 3);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN}));
    // The high bit tells whether the button is down at this moment, whatever messages have been
    // read.
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << "type 3 leaves the left button down";
    MouseButtonAction(1, 4);
    // The record was not cleared after the press, so the release is seen as the second entry
    // behind it.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(Clicks, ButtonActions) {
    MoveCursorTo({}, 40, 40);
    struct Case {
        std::optional<std::int32_t> button, action;
        std::vector<UINT> messages;
    };
    // Buttons 1, 2 and 3 are left, right and middle. Actions 0 and 1 both give a full click, as
    // does leaving both values out; 3 only presses and 4 only releases. Those two follow each
    // other, so that nothing stays held for the last cases, where an unknown button or action must
    // send nothing.
    const Case cases[] = {
        {{}, {}, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {2, 1, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {3, 0, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
        {1, 3, {WM_LBUTTONDOWN}},
        {1, 4, {WM_LBUTTONUP}},
        {4, 1, {}},
        {1, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button.value_or(-9) << "/" << c.action.value_or(-9));
        presses.clear();
        MouseButtonAction(c.button, c.action);
        EXPECT_EQ(Messages(), c.messages);
    }
}

TEST_F(Clicks, DoubleClickWaitsTheDoubleClickTimeBetweenItsClicks) {
    MoveCursorTo({}, 40, 40);
    const ULONGLONG start = GetTickCount64();
    MouseButtonAction(1, 2);
    const ULONGLONG took = GetTickCount64() - start;
    const std::vector<UINT> seen = Messages();
    // The recording class does not ask for double-click messages, so the second press arrives as
    // another plain button-down: two downs and two ups make four.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], static_cast<UINT>(WM_LBUTTONDOWN));
    // The tick count advances in steps of some 10 to 16 ms, so a full wait may measure a little
    // short. The 20 ms make up for that.
    EXPECT_GE(took + 20, GetDoubleClickTime());
}

// Gives the milliseconds a wait took and also checks that it returned true. Callers thereby expect
// success from waits with nothing to wait for, with no timer and with a quit message pending.
ULONGLONG TimeOf(std::optional<std::int32_t> amount, std::optional<std::int32_t> unit) {
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(PreciseWait(amount, unit));
    return GetTickCount64() - start;
}

TEST(PreciseWaitTimes, UnitsAndPastDueTimes) {
    struct Case {
        std::optional<std::int32_t> amount, unit;
        ULONGLONG atLeast, below;
    };
    // Each case has an amount, a unit and the bounds for the time in ms. Unit 0 counts
    // milliseconds and unit 1 seconds, so {1, 1} must take about 1000. Lower bounds sit slightly
    // under the nominal time because of the coarse clock, upper ones are wide for a busy machine.
    // Missing, zero and negative amounts must return at once.
    const Case cases[] = {{250, 0, 235, 600}, {3, 10, 20, 400}, {1, 1, 985, 1500}, {{}, {}, 0, 100},
                          {0, 3, 0, 100},     {-5, 1, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount.value_or(-9) << " x " << c.unit.value_or(-9));
        const ULONGLONG took = TimeOf(c.amount, c.unit);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
    }
}

std::atomic<int> handled{0};
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) ++handled;
    return DefWindowProcW(w, m, wp, lp);
}

// Plays the part of a system that cannot create a waitable timer.
HANDLE NoTimer() { return nullptr; }

TEST(PreciseWaitTimes, MessagesKeepFlowingAndAMissingTimerStillEndsTheWait) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Replaces the window's own procedure, so that the posted message is counted whoever
    // dispatches it.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc));
    // A null factory selects the normal timer, so the first round is the ordinary case and the
    // second the one without a timer. Both must meet the same bounds.
    for (TimerFactory factory : {TimerFactory{nullptr}, TimerFactory{NoTimer}}) {
        SCOPED_TRACE(factory ? "no timer" : "timer");
        SetWaitableTimerFactory(factory);
        handled = 0;
        // Posted before the wait, and nothing else here reads the queue. A count of exactly 1
        // therefore means the wait itself dispatched it.
        PostMessageW(window, WM_APP, 0, 0);
        const ULONGLONG took = TimeOf(300, 0);
        EXPECT_EQ(handled.load(), 1) << "dispatched during the wait";
        EXPECT_GE(took, 285u);
        EXPECT_LT(took, 800u);
    }
    // The factory is shared by the whole process, so it is put back for the tests that follow.
    SetWaitableTimerFactory(nullptr);
    DestroyWindow(window);
}

TEST(PreciseWaitTimes, AQuitMessageEndsTheWaitAndStaysForTheLoop) {
    // The wait would last 5 seconds, so returning within one shows that the quit message cut it
    // short.
    PostQuitMessage(3);
    EXPECT_LT(TimeOf(5, 1), 1000u);
    MSG msg;
    // Finds the quit message still there for an outer loop and at the same time takes it out, so
    // that it does not end waits in later tests.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(ZOrder, SetTopmostSetsAndClears) {
    HWND window = MakeWindow(RecordingClass(), L"", nullptr, 0, 0, 50, 50);
    SetTopmost(window, true);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Left out, the second argument means false, so this clears the state just as the explicit
    // call further down does.
    SetTopmost(window);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetTopmost(window, true);
    SetTopmost(window, false);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetTopmost(nullptr);  // asked for no window: nothing happens
    DestroyWindow(window);
}

// ---- the player's input told from the tool's own ----

HWND KeyboardTarget() {
    // Raw input is registered once per process for each kind of device. Usage page 1 with usage 6
    // is the keyboard, and its target window shows who holds the registration. Null means that no
    // entry was found or that it names no window.
    RAWINPUTDEVICE devices[16];
    UINT count = 16;
    const UINT got = GetRegisteredRawInputDevices(devices, &count, sizeof devices[0]);
    // The call reports failure as -1, which is a huge number in a UINT, so it must be ruled out
    // before it can serve as the loop's limit.
    for (UINT i = 0; got != static_cast<UINT>(-1) && i < got; ++i) {
        if (devices[i].usUsagePage == 0x01 && devices[i].usUsage == 0x06) return devices[i].hwndTarget;
    }
    return nullptr;
}

void PressAKey() {
    // F24 is a key that ordinary windows do nothing with. It is pressed and released in one go, so
    // that it is not left held.
    keybd_event(VK_F24, 0, 0, 0);
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP, 0);
}

// The player's hand moves the mouse, as a real mouse's input does (not a warp).
void HandMovesTo(int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute positions run from 0 to 65535 across the screen whatever its size. On a width of
    // 1024, x = 300 becomes 300 * 65535 / 1023 = 19218.
    input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

// A move of the tool's that injects nothing has no echo, so the system's one input time next shows the
// player's input, 100 ms later: within the move's half second, where that time alone is taken for the echo.
bool PlayerSeenAfterASilentMove(MouseShare& mouse, void (*player)()) {
    mouse.PlayerAskedTool();
    // The action is empty, so the share is told of a cursor move while no input reaches the
    // system.
    mouse.Own(OwnInputKind::CursorMoves, [] {});
    test::PumpFor(100);
    player();
    // Time for the player's input to come through the queue, as a key reported by KeyWatch does,
    // before the share is asked.
    test::PumpFor(50);
    return mouse.PlayerActive();
}

TEST(PlayersInput, AKeyWhileTheEchoOfAMoveIsAwaitedIsThePlayers) {
    HWND under = MakeWindow(RecordingClass(), L"", nullptr, 0, 0, 400, 400);
    SetCursorPos(200, 200);
    test::PumpFor(50);
    MouseShare alone;
    // The control case: without a key watch the same key is taken for the echo. It shows that the
    // true result below comes from the watch and not from timing.
    EXPECT_FALSE(PlayerSeenAfterASilentMove(alone, PressAKey)) << "the key was told by the input time: nothing was tried";
    MouseShare watched;
    // The callback refers to the share, so the share is declared first and outlives the watch that
    // calls it.
    KeyWatch keys([&](std::uint32_t tick) { watched.KeyPressed(tick); });
    ASSERT_TRUE(keys.Watching());
    EXPECT_TRUE(PlayerSeenAfterASilentMove(watched, PressAKey));
    DestroyWindow(under);
}

// A hand on the mouse in the same moment is told by the cursor it moved; the echo of a real move, which
// leaves the cursor where the move put it, is still the tool's own.
TEST(PlayersInput, AHandOnTheMouseWhileTheEchoIsAwaitedMovesTheCursorAndIsThePlayers) {
    HWND under = MakeWindow(RecordingClass(), L"", nullptr, 0, 0, 400, 400);
    SetCursorPos(200, 200);
    test::PumpFor(50);
    MouseShare hand;
    EXPECT_TRUE(PlayerSeenAfterASilentMove(hand, [] { HandMovesTo(300, 250); }));
    MouseShare echo;
    echo.PlayerAskedTool();
    // Longer than the half second in which input may be taken for an echo, so the hand's move from
    // the first part has no influence on this one.
    test::PumpFor(600);
    LASTINPUTINFO before{sizeof before, 0};
    GetLastInputInfo(&before);
    echo.Own(OwnInputKind::CursorMoves, [] { SetCursorPos(100, 120); });
    // The window under the cursor reads the display's events meanwhile, and so brings the echo.
    test::PumpFor(300);
    LASTINPUTINFO after{sizeof after, 0};
    GetLastInputInfo(&after);
    // If the system had not recorded the move there would be no echo to judge, and the last check
    // would pass without testing anything.
    EXPECT_NE(after.dwTime, before.dwTime) << "the move was not recorded";
    EXPECT_FALSE(echo.PlayerActive());
    DestroyWindow(under);
}

// The play watches the keys from its start; of two, the newer holds the process's one registration, and the
// older's end leaves it alone.
TEST(PlayersInput, ThePlayWatchesTheKeysAndItsEndLetsGo) {
    // The later checks tell the plays apart by the target window, so no registration may be left
    // over from an earlier test.
    ASSERT_EQ(KeyboardTarget(), nullptr);
    auto older = std::make_unique<Play>();
    const HWND olderTarget = KeyboardTarget();
    EXPECT_NE(olderTarget, nullptr);
    auto newer = std::make_unique<Play>();
    const HWND newerTarget = KeyboardTarget();
    EXPECT_NE(newerTarget, nullptr);
    EXPECT_NE(newerTarget, olderTarget);
    older.reset();
    // The older play no longer holds the registration when it ends. Removing it regardless would
    // leave the newer play without its keys.
    EXPECT_EQ(KeyboardTarget(), newerTarget);
    newer.reset();
    EXPECT_EQ(KeyboardTarget(), nullptr);
}

}  // namespace
}  // namespace vesk::automation
