// Plain sleep through a replaceable sleeper.
#include "runtime/core/Sleep.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace vesk {

namespace {

class RealSleeper final : public Sleeper {
public:
    void SleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

RealSleeper realSleeper;
std::atomic<Sleeper*> current{&realSleeper};

}  // namespace

void SleepMs(std::int64_t ms) {
    if (ms < 0) ms = 0;
    // Clamped before the cast, which would otherwise wrap: 4294967296 would become 0 ms.
    if (ms > std::numeric_limits<std::uint32_t>::max()) ms = std::numeric_limits<std::uint32_t>::max();
    // The pointer is loaded once per call, so a sleep under way stays with its sleeper when
    // SetSleeper swaps it; the replaced sleeper must outlive such calls.
    current.load()->SleepMs(static_cast<std::uint32_t>(ms));
}

Sleeper* SetSleeper(Sleeper* sleeper) { return current.exchange(sleeper ? sleeper : &realSleeper); }

}  // namespace vesk
