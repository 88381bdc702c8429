// The actors that the check cycle and the pin drag drive: a check on a worker, a check on the main thread,
// the drag on the main thread. Play starts them; they reach only the run and the main thread's turn.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "automation/win/Play.h"

namespace vesk::automation {

// The main thread's side of the mouse: while it waits for the mouse or holds it, pressed buttons wait in the
// play's queue, which `runDeferred` empties.
struct MainThreadTurn {
    InputTurn& input;
    HANDLE ending;                      // the play's end
    bool& quitSeen;                     // the quit message came through a wait: the window is gone
    const std::uint32_t& stops;         // how many times 结束挂机 (or a stop of all play) came
    int stopKey;                        // the stop key's WM_HOTKEY identifier, 0 for none
    std::function<void()> runDeferred;
};

// Starts a worker that runs one check cycle of `run`; null when the thread cannot be made. The worker is
// counted (WaitForWorkers) from before it exists until its last act.
HANDLE StartCheckWorker(const std::shared_ptr<Run>& run);

// Starts the worker of a table played in the background: a check every 2 s until the run stops, each reading
// the table's own picture and posting its clicks to the view; null when the thread cannot be made.
HANDLE StartBackgroundWorker(const std::shared_ptr<Run>& run);

// One check of `run` on the main thread: its pauses handle the thread's messages.
void CheckOnMainThread(MainThreadTurn& turn, const std::shared_ptr<Run>& run);

// The pin drag of the table titled `title` on the main thread; the view it found (null for none). The desktop
// it found goes to `desktopWindow`, the view also to `current`, the run playing, when there is one. The stop
// key pressed during the drag ends it at once, the button released (`cut` then true).
HWND PinOnMainThread(MainThreadTurn& turn, const Text& title, std::atomic<HWND>& desktopWindow, Run* current,
                     bool& cut);

}  // namespace vesk::automation
