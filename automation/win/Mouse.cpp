// Mouse input goes through mouse_event without MOUSEEVENTF_MOVE: a click lands where the cursor already is,
// so callers place the cursor first.
#include "automation/win/Mouse.h"

#include <atomic>
#include <cmath>

#include "runtime/core/Values.h"
#include "runtime/win/Handles.h"
#include "runtime/win/Runtime.h"

namespace vesk::automation {

namespace {

HANDLE CreateRealTimer() { return CreateWaitableTimerW(nullptr, FALSE, nullptr); }

std::atomic<TimerFactory> timerFactory{CreateRealTimer};

// Sums are formed in double and truncated; the low 32 bits are what 32-bit wrap-around would give.
int WrappedSum(double a, double b) { return static_cast<int>(static_cast<std::uint32_t>(TruncToInt64(a + b))); }

void Inject(DWORD flags) { mouse_event(flags, 0, 0, 0, 0); }

}  // namespace

void MoveCursorTo(Opt<HWND> window, std::int32_t x, std::int32_t y) {
    POINT origin{0, 0};
    if (HWND w = window.value_or(nullptr)) ClientToScreen(w, &origin);
    SetCursorPos(WrappedSum(origin.x, x), WrappedSum(origin.y, y));
}

void ClickAt(Opt<std::int32_t> x, Opt<std::int32_t> y, Opt<std::int32_t> clickType) {
    std::int32_t atX = x.value_or(0), atY = y.value_or(0);
    if (!x && !y) {
        const POINT cursor = GetCursorPoint();
        atX = cursor.x;
        atY = cursor.y;
    }
    DWORD flags = 0;
    switch (clickType.value_or(0)) {
        case 0:
        case 1: flags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP; break;
        case 2: flags = MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP; break;
        case 3: flags = MOUSEEVENTF_LEFTDOWN; break;
        default: return;
    }
    // Without MOUSEEVENTF_MOVE the coordinates are ignored; they are passed for the record.
    mouse_event(flags, static_cast<DWORD>(atX), static_cast<DWORD>(atY), 0, 0);
}

POINT GetCursorPoint() {
    POINT point{0, 0};
    if (!GetCursorPos(&point)) point = {0, 0};
    return point;
}

void MouseButtonAction(Opt<std::int32_t> button, Opt<std::int32_t> action) {
    DWORD press = 0, release = 0;
    switch (button.value_or(0)) {
        case 0:
        case 1: press = MOUSEEVENTF_LEFTDOWN, release = MOUSEEVENTF_LEFTUP; break;
        case 2: press = MOUSEEVENTF_RIGHTDOWN, release = MOUSEEVENTF_RIGHTUP; break;
        case 3: press = MOUSEEVENTF_MIDDLEDOWN, release = MOUSEEVENTF_MIDDLEUP; break;
        default: return;
    }
    switch (action.value_or(0)) {
        case 0:
        case 1: Inject(press), Inject(release); break;
        case 2:
            Inject(press), Inject(release);
            PreciseWait(static_cast<std::int32_t>(GetDoubleClickTime()), 0);
            Inject(press), Inject(release);
            break;
        case 3: Inject(press); break;
        case 4: Inject(release); break;
        default: break;
    }
}

bool PreciseWait(Opt<std::int32_t> amount, Opt<std::int32_t> unit) {
    double perUnit = 1;
    switch (unit.value_or(0)) {
        case 0: perUnit = 1; break;
        case 1: perUnit = 1000; break;
        case 2: perUnit = 60000; break;
        case 3: perUnit = 3600000; break;
        default: perUnit = unit.value_or(0); break;
    }
    const double ms = static_cast<double>(amount.value_or(0)) * perUnit;
    LARGE_INTEGER due;
    due.QuadPart = TruncToInt64(ms * -10000.0);

    // Without a timer, or when waiting on it fails, the wait still ends: at its due time by the tick count,
    // still dispatching messages, so a failure never turns into an endless loop.
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG length = ms > 0 ? static_cast<ULONGLONG>(std::min(ms, 9.0e15)) : 0;
    auto remaining = [&]() -> DWORD {
        const ULONGLONG passed = GetTickCount64() - start;
        if (passed >= length) return 0;
        return static_cast<DWORD>(std::min<ULONGLONG>(length - passed, INFINITE - 1));
    };

    UniqueHandle timer(timerFactory.load()());
    if (timer && !SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) timer.reset();
    for (;;) {
        HANDLE handle = timer.get();
        const DWORD count = handle ? 1 : 0;
        const DWORD timeout = handle ? INFINITE : remaining();
        const DWORD result = MsgWaitForMultipleObjects(count, handle ? &handle : nullptr, FALSE, timeout, 0xFF);
        if (handle && result == WAIT_OBJECT_0) break;
        if (result == WAIT_OBJECT_0 + count) {
            MSG quit;
            if (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) break;  // the program is ending
            ProcessEvents();
            continue;
        }
        if (result == WAIT_TIMEOUT) break;
        if (result == WAIT_FAILED) {
            if (!handle) break;
            timer.reset();  // go on by the tick count
        }
        if (!timer && remaining() == 0) break;
    }
    return true;
}

TimerFactory SetWaitableTimerFactory(TimerFactory factory) {
    return timerFactory.exchange(factory ? factory : CreateRealTimer);
}

}  // namespace vesk::automation
