// The run time's Windows services under Wine: code page, text conversion, timers, event pumping, threads.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>

#include "automation/core/TableTitles.h"
#include "automation/win/GameWindows.h"
#include "runtime/win/Runtime.h"
#include "runtime/win/TextConvert.h"
#include "runtime/win/WindowTimer.h"
#include "harness/WineTest.h"

namespace vesk {
namespace {

// Runs the run time's helpers against real Windows objects: converted strings are compared with
// fixed bytes, and timers, message pumps and waits work on a hidden TickWindow. Two window
// procedures put in place of that window's own count WM_APP messages in the shared counter seen. A
// quit message belongs to the whole thread, so a test that posts one also takes it out again, or
// it would end a message loop in a later test.
TEST(RuntimeWin, TestsRunWithTheChineseAnsiCodePage) { EXPECT_EQ(GetACP(), 936u); }

TEST(RuntimeWin, TableTitleIsThePinnedGbkBytes) {
    const unsigned char expected[] = {0xB0, 0xD9, 0xC8, 0xCB, 0xC5, 0xA3, 0xC5, 0xA3, 0x20, 0xA3, 0xDB,
                                      0x20, 0x31, 0x30, 0x30, 0x30, 0xC8, 0xEB, 0xB3, 0xA1, 0x20, 0x2D,
                                      0x20, 0xB5, 0xDA, 0x20, 0x31, 0x20, 0xD7, 0xC0, 0x20, 0xA3, 0xDD};
    // The sizes must match first, as the memcmp below reads 33 bytes: 10 double-byte characters
    // and 13 single-byte ones.
    ASSERT_EQ(Text(automation::defaultTableTitle).size(), sizeof expected);
    EXPECT_EQ(std::memcmp(Text(automation::defaultTableTitle).data(), expected, sizeof expected), 0);
    EXPECT_EQ(WideFromGbk(Text(automation::defaultTableTitle)), L"百人牛牛 ［ 1000入场 - 第 1 桌 ］");
}

TEST(RuntimeWin, GbkConvertsBothWaysWhateverTheAnsiCodePage) {
    // Written as escapes, so the bytes do not depend on the character set the compiler uses for
    // narrow literals: C4 E3 is the first character, BA C3 the second.
    const std::string nihao = "\xC4\xE3\xBA\xC3";
    EXPECT_EQ(WideFromGbk(nihao), L"你好");
    EXPECT_EQ(GbkFromWide(L"你好"), nihao);
    EXPECT_EQ(GbkFromWide(WideFromGbk("窗口固定 abc")), "窗口固定 abc");
    EXPECT_EQ(WideFromGbk(""), L"");
    EXPECT_EQ(GbkFromWide(L""), "");
}

// STATIC is a system class, so nothing has to be registered. Declare the host before its
// WindowTimer: locals are destroyed in reverse order, so the timer goes while its window still
// exists.
struct TickWindow {
    TickWindow() {
        window = CreateWindowExW(0, L"STATIC", L"ticks", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~TickWindow() { DestroyWindow(window); }
    // Takes WM_TIMER messages off the queue without dispatching them, so the count does not depend
    // on any window procedure.
    int CountTicks(DWORD ms) {
        int ticks = 0;
        const ULONGLONG end = GetTickCount64() + ms;
        MSG msg;
        while (GetTickCount64() < end) {
            while (PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) ++ticks;
            Sleep(5);
        }
        return ticks;
    }
    HWND window;
};

TEST(RuntimeWin, TimerPeriodStartsStopsAndIgnoresTheSamePeriod) {
    TickWindow host;
    WindowTimer timer(host.window, 7);
    EXPECT_EQ(host.CountTicks(150), 0) << "period 0 at creation: no ticks";
    timer.SetPeriod(40);
    // 400 ms at a period of 40 would give about ten ticks; four are enough, to allow for a slow
    // machine.
    EXPECT_GE(host.CountTicks(400), 4);
    timer.SetPeriod(40);
    EXPECT_EQ(timer.Period(), 40);
    // A negative period is stored as 0, which stops the ticks.
    timer.SetPeriod(-5);
    EXPECT_EQ(timer.Period(), 0);
    host.CountTicks(60);  // a tick already due may still arrive
    EXPECT_EQ(host.CountTicks(200), 0);
}

TEST(RuntimeWin, TicksDoNotPileUpWhileTheThreadIsBusy) {
    TickWindow host;
    WindowTimer timer(host.window, 8);
    timer.SetPeriod(20);
    Sleep(300);  // fifteen periods without pumping
    MSG msg;
    int waiting = 0;
    while (PeekMessageW(&msg, host.window, WM_TIMER, WM_TIMER, PM_REMOVE)) ++waiting;
    // WM_TIMER is not queued once per period; a timer that is due is only marked, so fifteen
    // missed periods leave one message.
    EXPECT_EQ(waiting, 1);
}

// Shared by both window procedures below; the wait test sets it to 0 before each row so that
// counts do not carry over.
std::atomic<int> seen{0};
LRESULT CALLBACK CountAppMessages(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) ++seen;
    return DefWindowProcW(w, m, wp, lp);
}

TEST(RuntimeWin, ProcessEventsDispatchesAndLeavesTheQuitForTheLoop) {
    TickWindow host;
    SetWindowLongPtrW(host.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountAppMessages));
    PostMessageW(host.window, WM_APP, 0, 0);
    PostMessageW(host.window, WM_APP, 0, 0);
    PostQuitMessage(42);
    ProcessEvents();
    EXPECT_EQ(seen.load(), 2);
    // The loop returns the code given to PostQuitMessage and uses the message up. Had
    // ProcessEvents swallowed it, this call would not return.
    EXPECT_EQ(RunMessageLoop(), 42) << "the quit is still there for the loop";
}

// The wait that a check on the main thread makes: it dispatches what comes meanwhile, ends on the first of
// its objects signalled (by another thread or by a handler it ran), owns a mutex it ends on, and leaves the
// quit message for the loop further out.
HANDLE setByHandler = nullptr;
// Runs on the waiting thread itself, from inside the wait, so the event can only be set if the
// wait dispatches messages.
LRESULT CALLBACK SetEventOnApp(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) {
        ++seen;
        if (wp) SetEvent(setByHandler);
    }
    return DefWindowProcW(w, m, wp, lp);
}

// A mutex is owned by a thread, and its owner can take it again at once, so another thread must
// hold it to make it unavailable. The 400 ms outlast the 150 ms wait.
DWORD WINAPI HoldMutexForAWhile(void* mutex) {
    WaitForSingleObject(mutex, INFINITE);
    Sleep(400);
    ReleaseMutex(mutex);
    return 0;
}

TEST(RuntimeWin, WaitHandlingMessagesEndsOnTimeOnASignalOrOnTheQuit) {
    TickWindow host;
    SetWindowLongPtrW(host.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SetEventOnApp));
    // Manual reset: once set it stays signalled, hence the ResetEvent at the start of each row.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    setByHandler = event;
    // The order fixes the expected index: 0 is the mutex, 1 the event.
    HANDLE objects[2] = {mutex, event};
    struct Case {
        const char* name;
        WPARAM post;   // 0: nothing posted; 1: a message whose handler sets the event; 2: a plain message
        bool quit;
        bool mutexTaken;  // by another thread for the length of the wait
        WaitEnd end;
        DWORD index;
        int dispatched;
        // The timeout row asks for 140 of the 150 ms, because GetTickCount64 advances in steps of
        // several milliseconds.
        DWORD atLeastMs;
    };
    const Case cases[] = {
        {"time runs out, a message dispatched meanwhile", 2, false, true, WaitEnd::TimedOut, 0, 1, 140},
        {"a handler run by the wait sets the event", 1, false, true, WaitEnd::Signalled, 1, 1, 0},
        {"a free mutex is taken first", 0, false, false, WaitEnd::Signalled, 0, 0, 0},
        {"the quit message ends it", 0, true, true, WaitEnd::Quit, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvent(event);
        seen = 0;
        HANDLE holder = nullptr;
        if (c.mutexTaken) {
            holder = CreateThread(nullptr, 0, HoldMutexForAWhile, mutex, 0, nullptr);
            // Gives the new thread time to take the mutex; otherwise the wait could get it first
            // and end with index 0.
            Sleep(50);
        }
        if (c.post) PostMessageW(host.window, WM_APP, c.post == 1, 0);
        if (c.quit) PostQuitMessage(7);
        const ULONGLONG before = GetTickCount64();
        const WaitResult result = WaitHandlingMessages(objects, 2, 150);
        const ULONGLONG took = GetTickCount64() - before;
        EXPECT_EQ(result.end, c.end);
        if (c.end == WaitEnd::Signalled) {
            EXPECT_EQ(result.index, c.index);
        }
        EXPECT_EQ(seen.load(), c.dispatched);
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LT(took, 1000u);
        if (c.end == WaitEnd::Signalled && c.index == 0) {
            // ReleaseMutex succeeds only for the owning thread, so it proves ownership and also
            // frees the mutex for the next row's holder.
            EXPECT_TRUE(ReleaseMutex(mutex)) << "the wait owns the mutex";
        }
        if (c.quit) {
            MSG msg;
            EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is still there";
            EXPECT_EQ(msg.wParam, 7u);
        }
        if (holder) {
            // A wait can end long before the holder's 400 ms are over, and the next row may need
            // the mutex free.
            WaitForSingleObject(holder, 5000);
            CloseHandle(holder);
        }
    }
    CloseHandle(mutex);
    CloseHandle(event);
}

std::atomic<bool> ran{false};
DWORD WINAPI MarkRan(void*) {
    ran = true;
    return 0;
}

TEST(RuntimeWin, StartThreadRunsTheRoutine) {
    HANDLE thread = StartThread(MarkRan);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    CloseHandle(thread);
}

}  // namespace
}  // namespace vesk
