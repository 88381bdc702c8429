// Window and thread services of the run time on Windows.
#pragma once
#include <windows.h>

#include <cstdint>

namespace vesk {

// Shows runtime errors in a message box and makes every way out of the process run the exit routines.
void InitializeRuntime();

std::int32_t ScreenWidth();
std::int32_t ScreenHeight();

// Starts `routine` on a new thread with no parameter. The handle goes to the caller (0 when the thread
// could not be started); it is not closed here.
HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* parameter = nullptr);

// Dispatches every message waiting for the calling thread. A quit message ends the pumping and is posted
// again, so that the message loop further out still sees it and the program can end.
void ProcessEvents();

// Dispatches messages until the quit message; returns its exit code. `dialogWindow` gets keyboard navigation.
int RunMessageLoop(HWND dialogWindow = nullptr);

// How a wait that handles messages ended.
enum class WaitEnd { TimedOut, Signalled, Quit };
struct WaitResult {
    WaitEnd end;
    DWORD index = 0;  // with Signalled: which of the objects, the first one signalled in their order
};
// Waits up to `ms` (INFINITE: without bound) for one of `count` objects while dispatching the calling
// thread's messages, as the message loop would. A mutex among them is owned once the wait answers it. The
// quit message ends the wait and is posted again, so that the loop further out still ends.
WaitResult WaitHandlingMessages(const HANDLE* objects, DWORD count, DWORD ms);

}  // namespace vesk
