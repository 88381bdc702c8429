// The check cycle runs on the main thread at every timer tick and once on a worker per start. A worker is
// never killed: its pauses wait on its stop event, and a stopped worker injects nothing more. Killing a
// thread could leave the allocator's or a system lock held for the main thread to wait on forever.
#include "automation/win/Play.h"

#include <memory>

#include "automation/core/LiveCount.h"
#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "automation/win/GameWindows.h"
#include "automation/win/Mouse.h"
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

struct WorkerControl {
    UniqueHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Never destroyed: a worker still running when the exit gives up waiting for it counts itself out here,
// possibly after the program's static objects are gone.
LiveCount& LiveWorkers() {
    static auto* workers = new LiveCount;
    return *workers;
}

// Owned by the main thread: the table the player chose.
Text& TableInUse() {
    static Text title{defaultTableTitle};
    return title;
}

// Owned by the main thread: the stop signal of the last worker started.
std::shared_ptr<WorkerControl> currentWorker;

bool StopRequested(HANDLE stop) {
    HANDLE events[2] = {stop, ShutdownEvent()};
    return WaitForMultipleObjects(2, events, FALSE, 0) != WAIT_TIMEOUT;
}

class CycleOnThread : public CycleActor {
public:
    // The probe is a point of the table pinned at the screen's corner, hence an offset from (0, 0).
    Color ReadProbe() override {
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
        ClickAt({}, {}, 1);
        if (++clicks_ == 2) Tell([](PlayObserver& o) { o.RoundClicked(); });
    }

protected:
    virtual bool MayAct() = 0;

private:
    int clicks_ = 0;
};

// The main thread's cycle: plain sleeps that handle no messages.
class MainThreadCycle final : public CycleOnThread {
public:
    bool Pause(std::uint32_t ms) override {
        SleepMs(ms);
        return true;
    }

private:
    bool MayAct() override { return WaitForSingleObject(ShutdownEvent(), 0) == WAIT_TIMEOUT; }
};

// A worker's cycle: pauses end early on a stop request, and no input follows one.
class WorkerCycle final : public CycleOnThread {
public:
    explicit WorkerCycle(std::shared_ptr<WorkerControl> control) : control_(std::move(control)) {}
    bool Pause(std::uint32_t ms) override {
        HANDLE events[2] = {control_->stop.get(), ShutdownEvent()};
        return WaitForMultipleObjects(2, events, FALSE, ms) == WAIT_TIMEOUT;
    }

private:
    bool MayAct() override { return !StopRequested(control_->stop.get()); }
    std::shared_ptr<WorkerControl> control_;
};

DWORD WINAPI WorkerRoutine(void* parameter) {
    // Declared first so that it goes last, after everything else the worker holds.
    struct CountedOut {
        ~CountedOut() { LiveWorkers().Remove(); }
    } countedOut;
    std::unique_ptr<std::shared_ptr<WorkerControl>> control(static_cast<std::shared_ptr<WorkerControl>*>(parameter));
    WorkerCycle cycle(*control);
    RunCheckCycle(cycle);
    return 0;
}

class PinOnMainThread final : public PinActor {
public:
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
    void MoveToDesktop(Point point) override { MoveCursorTo(desktopWindow.load(), point.x, point.y); }
    void PressLeft() override { MouseButtonAction(1, 3); }
    void ReleaseLeft() override { MouseButtonAction(1, 4); }
    void ClearGameViewTopmost() override { SetTopmost(gameView.load()); }
};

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

void SetPlayObserver(PlayObserver* observer) { playObserver.store(observer); }

bool WaitForWorkers(std::uint32_t ms) { return LiveWorkers().WaitForNone(ms); }

}  // namespace vesk::automation

namespace vesk {

using namespace automation;

void PinGameWindow() {
    PinOnMainThread pin;
    RunPinSequence(pin);
    Tell([](PlayObserver& o) { o.Pinned(gameView.load()); });
}

void UseTable(Text title) { TableInUse() = std::move(title); }

void StartUnattendedPlay() {
    gameView.store(FindGameView(TableInUse()));
    // Told before the worker exists, so that the start comes before the worker's check.
    Tell([](PlayObserver& o) { o.Started(gameView.load()); });
    if (checkTimer) checkTimer->SetPeriod(checkPeriod);
    auto control = std::make_shared<WorkerControl>();
    auto* handOver = new std::shared_ptr<WorkerControl>(control);
    // Counted before it exists, so that the exit's wait cannot miss a worker that has not run yet.
    LiveWorkers().Add();
    HANDLE thread = StartThread(WorkerRoutine, handOver);
    if (!thread) {
        delete handOver;
        LiveWorkers().Remove();
    }
    // Only the newest worker can be stopped, so the handle it replaces serves nothing any more; closing it
    // leaves that worker running to the end of its cycle, as before.
    if (HANDLE replaced = workerThread.exchange(thread)) CloseHandle(replaced);
    currentWorker = thread ? control : nullptr;
}

void StopUnattendedPlay() {
    if (currentWorker) SetEvent(currentWorker->stop.get());
    Tell([](PlayObserver& o) { o.Stopped(); });
}

void OnCheckTimer() {
    MainThreadCycle cycle;
    RunCheckCycle(cycle);
}

}  // namespace vesk
