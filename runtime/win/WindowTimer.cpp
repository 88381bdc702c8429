// WM_TIMER ticks arrive on the window's thread and never pile up: at most one is pending at a time.
#include "runtime/win/WindowTimer.h"

#include "runtime/core/TimerPeriod.h"

namespace vesk {

void WindowTimer::SetPeriod(std::int32_t ms) {
    const TimerChange change = DecideTimerChange(periodMs_, ms);
    switch (change.kind) {
        case TimerChange::Kind::None: return;
        case TimerChange::Kind::Stop: KillTimer(window_, id_); break;
        case TimerChange::Kind::Start: SetTimer(window_, id_, static_cast<UINT>(change.periodMs), nullptr); break;
    }
    periodMs_ = change.periodMs;
}

}  // namespace vesk
