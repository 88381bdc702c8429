// The count of running threads. Remove notifies while it still holds the lock: once a waiter sees the count
// drop, the leaving thread touches this object no more, so the waiter may go on to release what it guards.
#include "automation/core/LiveCount.h"

#include <chrono>

namespace vesk::automation {

void LiveCount::Add() {
    std::lock_guard hold(lock_);
    ++count_;
}

void LiveCount::Remove() {
    std::lock_guard hold(lock_);
    --count_;
    changed_.notify_all();
}

bool LiveCount::WaitForNone(std::uint32_t ms) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return count_ == 0; });
}

int LiveCount::Count() {
    std::lock_guard hold(lock_);
    return count_;
}

}  // namespace vesk::automation
