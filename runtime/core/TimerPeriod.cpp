// Period changes of the form timer.
#include "runtime/core/TimerPeriod.h"

namespace vesk {

TimerChange DecideTimerChange(std::int32_t currentMs, std::int32_t requestedMs) {
    if (requestedMs < 0) requestedMs = 0;
    if (requestedMs == currentMs) return {TimerChange::Kind::None, currentMs};
    if (requestedMs == 0) return {TimerChange::Kind::Stop, 0};
    return {TimerChange::Kind::Start, requestedMs};
}

}  // namespace vesk
