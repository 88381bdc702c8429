// The exit-routine list. The C run time's exit() runs the routines (the run time registers them with atexit
// at its start) among the destructors of the statics, in reverse order of their making: a static made after
// that registration is already gone when the routines run. So the list keeps to storage that no destructor
// touches (constant-initialised, fixed in size), and so does every routine the program registers. A flag
// taken atomically makes every path after the first a no-op, so a runtime error raised on a worker while the
// main thread is ending cannot release the globals twice.
#include "runtime/core/ExitRoutines.h"

#include <atomic>
#include <mutex>
#include <type_traits>

namespace vesk {

namespace {

constexpr int capacity = 8;

// std::mutex is constant-initialised and its destructor does nothing.
std::mutex listLock;
ExitRoutine routines[capacity] = {};
int registered = 0;
std::atomic<bool> ran{false};

static_assert(std::is_trivially_destructible_v<decltype(routines)>);

}  // namespace

bool RegisterExitRoutine(ExitRoutine routine) {
    std::lock_guard hold(listLock);
    if (registered == capacity) return false;
    routines[registered++] = routine;
    return true;
}

void RunExitRoutines() {
    if (ran.exchange(true)) return;
    ExitRoutine toRun[capacity] = {};
    int count = 0;
    {
        std::lock_guard hold(listLock);
        count = registered;
        for (int i = 0; i < count; ++i) toRun[i] = routines[i];
    }
    for (int i = 0; i < count; ++i) toRun[i]();
}

void AllowExitRoutinesToRunAgain() { ran = false; }

}  // namespace vesk
