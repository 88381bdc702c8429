// A count of running threads, and a bounded wait for them to end, so that what they use is released only
// once none of them can reach it any more. Pure.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vesk::automation {

class LiveCount {
public:
    // Called by the starter before the thread exists, so that a wait can never miss a thread about to run.
    void Add();
    // The thread's last act on anything shared; also the starter's when the thread could not be started.
    void Remove();
    // True once none is counted; false when one still is after `ms`.
    bool WaitForNone(std::uint32_t ms);
    int Count();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

}  // namespace vesk::automation
