// The exit-routine list: a flag taken atomically makes every path after the first a no-op, so a runtime
// error raised on a worker while the main thread is ending cannot release the globals twice.
#include "runtime/core/ExitRoutines.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace vesk {

namespace {

std::mutex& ListLock() {
    static std::mutex lock;
    return lock;
}

std::vector<ExitRoutine>& Routines() {
    static std::vector<ExitRoutine> routines;
    return routines;
}

std::atomic<bool> ran{false};

}  // namespace

void RegisterExitRoutine(ExitRoutine routine) {
    std::lock_guard hold(ListLock());
    Routines().push_back(routine);
}

void RunExitRoutines() {
    if (ran.exchange(true)) return;
    std::vector<ExitRoutine> toRun;
    {
        std::lock_guard hold(ListLock());
        toRun = Routines();
    }
    for (ExitRoutine routine : toRun) routine();
}

}  // namespace vesk
