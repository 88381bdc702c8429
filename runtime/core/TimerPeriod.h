// What a change of a form timer's period asks of the system timer. Pure.
#pragma once
#include <cstdint>

namespace vesk {

struct TimerChange {
    enum class Kind { None, Start, Stop } kind;
    std::int32_t periodMs;  // the period the timer has afterwards
};

// A period above 0 (re)starts the timer; 0 or below stops it; the period it already has changes nothing,
// so a running timer keeps its rhythm.
TimerChange DecideTimerChange(std::int32_t currentMs, std::int32_t requestedMs);

}  // namespace vesk
