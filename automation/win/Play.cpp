// The check cycle runs on the main thread at every timer tick and once on a worker per start. A worker is
// never killed: its pauses wait on the stop of its run, and a stopped worker injects nothing more. Killing a
// thread could leave the allocator's or a system lock held for the main thread to wait on forever.
#include "automation/win/Play.h"

#include <functional>
#include <memory>
#include <vector>

#include "automation/core/LiveCount.h"
#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "automation/win/GameWindows.h"
#include "automation/win/Mouse.h"
#include "automation/win/PlayGuards.h"
#include "automation/win/ScreenLayout.h"
#include "automation/win/TableScale.h"
#include "recognition/Recognizer.h"
#include "runtime/core/Sleep.h"
#include "runtime/win/Handles.h"
#include "runtime/win/Runtime.h"
#include "runtime/win/WindowTimer.h"

namespace vesk::automation {

std::atomic<HWND> gameView{nullptr};
std::atomic<HWND> desktopWindow{nullptr};
std::atomic<HANDLE> workerThread{nullptr};
std::atomic<std::uint32_t> lastProbeColor{0};

namespace {

WindowTimer* checkTimer = nullptr;
std::atomic<PlayObserver*> playObserver{nullptr};

template <class Report>
void Tell(Report report) {
    if (PlayObserver* observer = playObserver.load()) report(*observer);
}

// Set once when the program ends: every worker wakes from its pause and stops.
HANDLE ShutdownEvent() {
    static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// Owned by one input sequence at a time (a check's read and clicks, the pin drag), whichever thread runs it,
// so that no sequence moves the cursor between another's move and click.
HANDLE InputMutex() {
    static HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    return mutex;
}

// Play from 开始挂机 to 结束挂机: the workers started meanwhile and the checks of the timer's ticks share
// its stop, so that 结束挂机 ends every one of them.
struct PlayRun {
    UniqueHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Never destroyed: a worker still running when the exit gives up waiting for it counts itself out here,
// possibly after the program's static objects are gone.
LiveCount& LiveWorkers() {
    static auto* workers = new LiveCount;
    return *workers;
}

// The main thread's own state; only the main thread touches it.
std::shared_ptr<PlayRun> currentRun;  // null while idle
bool mainCheckRunning = false;       // a check of the timer runs on the main thread, its waits handling messages
bool mainHoldsInput = false;         // the main thread waits for or holds the mouse (a check or the pin)
bool tickMissed = false;             // a tick came while the main thread was busy: the next check is due at once
bool quitSeen = false;               // the quit message came through a wait: the window is gone
std::vector<std::function<void()>> deferred;  // pressed during the main thread's input, run after it

// Owned by the main thread: the table the player chose.
Text& TableInUse() {
    static Text title{defaultTableTitle};
    return title;
}

bool Stopping(HANDLE stop) {
    HANDLE events[2] = {stop, ShutdownEvent()};
    return WaitForMultipleObjects(2, events, FALSE, 0) != WAIT_TIMEOUT;
}

bool ShuttingDown() { return quitSeen || WaitForSingleObject(ShutdownEvent(), 0) != WAIT_TIMEOUT; }

void RunDeferred() {
    while (!deferred.empty() && !mainHoldsInput && !ShuttingDown()) {
        const std::function<void()> action = std::move(deferred.front());
        deferred.erase(deferred.begin());
        action();
    }
    if (ShuttingDown()) deferred.clear();
}

// Whatever the main thread was doing, the tick that came meanwhile is due now: posted, so that the messages
// that waited for the check go first.
void CatchUpMissedTick() {
    if (!tickMissed || mainCheckRunning || mainHoldsInput) return;
    tickMissed = false;
    if (checkTimer && currentRun && !quitSeen) checkTimer->PostTick();
}

class CycleOnThread : public CycleActor {
public:
    explicit CycleOnThread(std::shared_ptr<PlayRun> run) : run_(std::move(run)) {}

    // The probe is a point of the table pinned at the screen's corner, hence an offset from (0, 0).
    Color ReadProbe() override {
        // A locked screen shows no table and takes no click; our own window must not hide the probe.
        if (ScreenLocked()) return CLR_INVALID;
        ClearOwnWindow(gameView.load());
        const Point probe = TableOffset(gameView.load(), probePoint);
        return recognizer ? recognizer->GetPixelColor(probe.x, probe.y) : CLR_INVALID;
    }
    void RecordProbe(Color color) override {
        lastProbeColor.store(color);
        Tell([](PlayObserver& o) { o.Checked(gameView.load()); });
    }
    void MoveToGameView(Point point) override {
        if (!MayAct()) return;
        const HWND view = gameView.load();
        const Point scaled = TableOffset(view, point);
        MoveCursorTo(view, scaled.x, scaled.y);
    }
    void ClickAtCursor() override {
        if (!MayAct()) return;
        const Spot spot = attempts_++ == 0 ? Spot::FirstClick : Spot::SecondClick;
        // No press and no release where the game would not get them; the time line goes on unchanged.
        const PressCheck check = CheckPress(GetCursorPoint());
        if (check.verdict == PressVerdict::Blocked) {
            Tell([&](PlayObserver& o) { o.ClickSkipped(spot, check.inTheWay); });
        }
        if (check.verdict != PressVerdict::Press) return;
        ClickAt({}, {}, 1);
        if (++clicks_ == 2) Tell([](PlayObserver& o) { o.RoundClicked(); });
    }

protected:
    virtual bool MayAct() { return !Stopping(run_->stop.get()); }
    HANDLE Stop() const { return run_->stop.get(); }

private:
    std::shared_ptr<PlayRun> run_;
    int attempts_ = 0;
    int clicks_ = 0;
};

// The main thread's check: its pauses handle the thread's messages, so that the window paints, answers and
// takes 结束挂机 and the close at once. Ticks that come meanwhile start no second check, and a button that
// would start input of its own waits until this check has let go of the mouse.
class MainThreadCycle final : public CycleOnThread {
public:
    using CycleOnThread::CycleOnThread;
    bool HoldInput() override {
        mainHoldsInput = true;
        if (Wait(INFINITE, true) == Woken::Input) return true;
        mainHoldsInput = false;
        return false;
    }
    void ReleaseInput() override {
        ReleaseMutex(InputMutex());
        mainHoldsInput = false;
    }
    bool Pause(std::uint32_t ms) override { return Wait(ms, false) == Woken::Time; }

private:
    enum class Woken { Time, Input, Stop };
    // The mouse comes first when it is free, as for a worker.
    Woken Wait(DWORD ms, bool forInput) {
        HANDLE forTime[2] = {Stop(), ShutdownEvent()};
        HANDLE forMouse[3] = {InputMutex(), Stop(), ShutdownEvent()};
        HANDLE* const objects = forInput ? forMouse : forTime;
        const DWORD count = forInput ? 3 : 2;
        const ULONGLONG end = ms == INFINITE ? ~0ULL : GetTickCount64() + ms;
        for (;;) {
            if (quitSeen) return Woken::Stop;
            // The rest lets go of the mouse first: what waited for it runs now, inside the rest's own time.
            RunDeferred();
            const ULONGLONG now = GetTickCount64();
            const DWORD left = ms == INFINITE ? INFINITE : (now >= end ? 0 : static_cast<DWORD>(end - now));
            const WaitResult woke = WaitHandlingMessages(objects, count, left);
            switch (woke.end) {
                case WaitEnd::Quit: quitSeen = true; return Woken::Stop;
                case WaitEnd::Signalled: return forInput && woke.index == 0 ? Woken::Input : Woken::Stop;
                case WaitEnd::TimedOut:
                    if (ms != INFINITE && GetTickCount64() >= end) return Woken::Time;
                    break;
            }
        }
    }
    bool MayAct() override { return !quitSeen && CycleOnThread::MayAct(); }
};

// A worker's cycle: its waits end early on a stop, and no input follows one.
class WorkerCycle final : public CycleOnThread {
public:
    using CycleOnThread::CycleOnThread;
    // A free mouse is taken even after a stop: the read that follows is harmless, and the first pause ends
    // the cycle before any input.
    bool HoldInput() override {
        HANDLE objects[3] = {InputMutex(), Stop(), ShutdownEvent()};
        const DWORD woke = WaitForMultipleObjects(3, objects, FALSE, INFINITE);
        return woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED_0;
    }
    void ReleaseInput() override { ReleaseMutex(InputMutex()); }
    bool Pause(std::uint32_t ms) override {
        HANDLE events[2] = {Stop(), ShutdownEvent()};
        return WaitForMultipleObjects(2, events, FALSE, ms) == WAIT_TIMEOUT;
    }
};

DWORD WINAPI WorkerRoutine(void* parameter) {
    // Declared first so that it goes last, after everything else the worker holds.
    struct CountedOut {
        ~CountedOut() { LiveWorkers().Remove(); }
    } countedOut;
    std::unique_ptr<std::shared_ptr<PlayRun>> run(static_cast<std::shared_ptr<PlayRun>*>(parameter));
    WorkerCycle cycle(*run);
    RunCheckCycle(cycle);
    return 0;
}

// The drag keeps its plain sleeps: 2.5 s is under the five seconds after which Windows calls a window hung,
// and nothing may come between its press and its release. Only its wait for a worker's clicks to end
// handles messages.
class PinOnMainThread final : public PinActor {
public:
    bool HoldInput() override {
        if (ShuttingDown()) return false;
        mainHoldsInput = true;
        HANDLE objects[2] = {InputMutex(), ShutdownEvent()};
        const WaitResult woke = quitSeen ? WaitResult{WaitEnd::Quit} : WaitHandlingMessages(objects, 2, INFINITE);
        if (woke.end == WaitEnd::Quit) quitSeen = true;
        if (woke.end == WaitEnd::Signalled && woke.index == 0) return true;
        mainHoldsInput = false;
        return false;
    }
    void ReleaseInput() override {
        ReleaseMutex(InputMutex());
        mainHoldsInput = false;
    }
    void LookUpWindows() override {
        gameView.store(FindGameView(TableInUse()));
        desktopWindow.store(FindDesktopWindow());
    }
    void Pause(std::uint32_t ms) override { SleepMs(ms); }
    void MoveToGameView(Point point) override {
        const HWND view = gameView.load();
        const Point scaled = TableOffset(view, point);
        MoveCursorTo(view, scaled.x, scaled.y);
    }
    void MoveToDesktop(Point point) override {
        const HWND desktop = desktopWindow.load();
        const Point at = DropInDesktop(LookAtScreens(desktop), point);
        MoveCursorTo(desktop, at.x, at.y);
    }
    void PressLeft() override { MouseButtonAction(1, 3); }
    void ReleaseLeft() override { MouseButtonAction(1, 4); }
    void ClearGameViewTopmost() override { SetTopmost(gameView.load()); }
};

// Runs `action` now, or once the main thread has let go of the mouse when it holds it or waits for it.
bool DeferredWhileHoldingInput(std::function<void()> action) {
    if (!mainHoldsInput) return false;
    deferred.push_back(std::move(action));
    return true;
}

}  // namespace

void SetTopmost(HWND window, std::optional<bool> topmost) {
    if (topmost.value_or(false)) {
        SetForegroundWindow(window);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    } else {
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    }
}

void AttachCheckTimer(WindowTimer* timer) { checkTimer = timer; }

void StopAllWorkers() { SetEvent(ShutdownEvent()); }

void AfterMainThreadInput(std::function<void()> action) {
    if (!DeferredWhileHoldingInput(action)) action();
}

void SetPlayObserver(PlayObserver* observer) { playObserver.store(observer); }

bool WaitForWorkers(std::uint32_t ms) { return LiveWorkers().WaitForNone(ms); }

}  // namespace vesk::automation

namespace vesk {

using namespace automation;

void PinGameWindow() {
    if (DeferredWhileHoldingInput(PinGameWindow)) return;
    PinOnMainThread pin;
    RunPinSequence(pin);
    ClearOwnWindow(gameView.load());
    Tell([](PlayObserver& o) { o.Pinned(gameView.load()); });
    RunDeferred();
    CatchUpMissedTick();
}

void UseTable(Text title) { TableInUse() = std::move(title); }

void StartUnattendedPlay() {
    if (DeferredWhileHoldingInput(StartUnattendedPlay)) return;
    gameView.store(FindGameView(TableInUse()));
    NoteGameProcess(gameView.load());
    ClearOwnWindow(gameView.load());
    KeepAwake(true);
    // Told before the worker exists, so that the start comes before the worker's check.
    Tell([](PlayObserver& o) { o.Started(gameView.load()); });
    if (!currentRun) currentRun = std::make_shared<PlayRun>();
    if (checkTimer) checkTimer->SetPeriod(checkPeriod);
    auto* handOver = new std::shared_ptr<PlayRun>(currentRun);
    // Counted before it exists, so that the exit's wait cannot miss a worker that has not run yet.
    LiveWorkers().Add();
    HANDLE thread = StartThread(WorkerRoutine, handOver);
    if (!thread) {
        delete handOver;
        LiveWorkers().Remove();
    }
    // Each worker ends with the run it belongs to, so the handle it replaces serves nothing any more.
    if (HANDLE replaced = workerThread.exchange(thread)) CloseHandle(replaced);
}

// At once, even in the middle of a check's clicks: it starts no input, and the check it ends makes no more.
void StopUnattendedPlay() {
    if (currentRun) SetEvent(currentRun->stop.get());
    currentRun = nullptr;
    tickMissed = false;
    if (checkTimer) checkTimer->SetPeriod(0);
    KeepAwake(false);
    Tell([](PlayObserver& o) { o.Stopped(); });
}

void OnCheckTimer() {
    if (!currentRun || quitSeen) return;
    if (mainCheckRunning || mainHoldsInput) {
        tickMissed = true;
        return;
    }
    mainCheckRunning = true;
    {
        MainThreadCycle cycle(currentRun);
        RunCheckCycle(cycle);
    }
    mainCheckRunning = false;
    RunDeferred();
    CatchUpMissedTick();
}

}  // namespace vesk
