// Unattended play: the automation state, the pin drag and the check cycle with its worker thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "automation/core/PlayStatus.h"
#include "runtime/core/Bytes.h"

namespace vesk {
class WindowTimer;
}

namespace vesk::automation {

// Single words shared between the main thread and the workers without locks.
extern std::atomic<HWND> gameView;
extern std::atomic<HWND> desktopWindow;
extern std::atomic<HANDLE> workerThread;
extern std::atomic<std::uint32_t> lastProbeColor;

// Clears or sets a window's always-on-top state; only the value of `topmost` counts.
void SetTopmost(HWND window, std::optional<bool> topmost = {});

// The form timer whose period the start button sets; the shell attaches it once the window exists.
void AttachCheckTimer(WindowTimer* timer);
// Asks every worker to stop before its next input; used when the program ends.
void StopAllWorkers();
// Runs `action` on the main thread now, or, while the main thread holds the mouse for a check's clicks or the
// pin drag (or waits for it), as soon as it lets go: for actions that start input or bring a window up.
void AfterMainThreadInput(std::function<void()> action);
// Waits up to `ms` for every worker started so far to end; false when one is still running.
bool WaitForWorkers(std::uint32_t ms);

// Told what the handlers and the checks did, on the thread that did it (the main thread or a worker), in
// the middle of a cycle: an observer must return at once and never wait for the main thread.
class PlayObserver {
public:
    virtual ~PlayObserver() = default;
    virtual void Pinned(HWND view) = 0;   // after the drag, with the table it looked up
    virtual void Started(HWND view) = 0;  // before the start's own check
    virtual void Stopped() = 0;
    virtual void Checked(HWND view) = 0;  // right after a check read the probe
    virtual void RoundClicked() = 0;      // right after a cycle's second click, both presses made
    // A press not made because `inTheWay` (GBK: title, else class) lay over the game at `spot`.
    virtual void ClickSkipped(Spot /*spot*/, const Text& /*inTheWay*/) {}
};
// One observer at a time; nullptr for none. The observer must outlive every worker.
void SetPlayObserver(PlayObserver* observer);

}  // namespace vesk::automation

namespace vesk {

// The table (its title, GBK) that the pin and the start look up from now on; the default until the player
// chooses another. Main thread only, like the handlers that read it. Checks already running keep the view
// they were given until the next pin or start: their probe still sees the table pinned before.
void UseTable(Text title);

// Event handlers of the main window.
void PinGameWindow();
void StartUnattendedPlay();
void StopUnattendedPlay();
void OnCheckTimer();

}  // namespace vesk
