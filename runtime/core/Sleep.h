// The run time's plain sleep, behind a seam so that timelines can run in virtual time.
#pragma once
#include <cstdint>

namespace vesk {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void SleepMs(std::uint32_t ms) = 0;
};

// Blocks the calling thread without handling messages; a negative time counts as 0.
void SleepMs(std::int64_t ms);
// Replaces the sleeper for every thread; returns the previous one. nullptr restores the real sleep.
Sleeper* SetSleeper(Sleeper* sleeper);

}  // namespace vesk
