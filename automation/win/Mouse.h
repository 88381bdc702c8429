// Synthetic mouse input at the desktop's one cursor, and a wait that keeps the thread's messages flowing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

namespace vesk::automation {

template <class T>
using Opt = std::optional<T>;

// Places the cursor at (x, y) of `window`'s client area; with no window, at the screen point.
void MoveCursorTo(Opt<HWND> window, std::int32_t x, std::int32_t y);
// One mouse_event at the cursor: type 1 (or 0) left click, 2 right click, 3 left press; others nothing.
void ClickAt(Opt<std::int32_t> x = {}, Opt<std::int32_t> y = {}, Opt<std::int32_t> clickType = {});
POINT GetCursorPoint();
// Button 0/1 left, 2 right, 3 middle; action 0/1 click, 2 double click, 3 press, 4 release.
void MouseButtonAction(Opt<std::int32_t> button = {}, Opt<std::int32_t> action = {});

// Waits `amount` units (0 ms, 1 s, 2 min, 3 h, any other value: that many ms) on a waitable timer while
// dispatching the calling thread's messages. Always true.
bool PreciseWait(Opt<std::int32_t> amount = {}, Opt<std::int32_t> unit = {});

// Test seam: how the waitable timer is made. nullptr restores CreateWaitableTimerW.
using TimerFactory = HANDLE (*)();
TimerFactory SetWaitableTimerFactory(TimerFactory factory);

}  // namespace vesk::automation
