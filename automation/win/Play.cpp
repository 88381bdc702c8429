// The check cycle runs on the main thread at every timer tick and once on a worker per start. A worker is
// never killed: its pauses wait on the stop of its run, and a stopped worker injects nothing more. Killing a
// thread could leave the allocator's or a system lock held for the main thread to wait on forever.
#include "automation/win/Play.h"

#include <algorithm>
#include <utility>

#include "automation/core/LiveCount.h"
#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "automation/win/GameWindows.h"
#include "automation/win/Mouse.h"
#include "automation/win/PlayGuards.h"
#include "automation/win/TableScale.h"
#include "recognition/Recognizer.h"
#include "runtime/core/Sleep.h"
#include "runtime/win/Runtime.h"
#include "runtime/win/WindowTimer.h"

namespace vesk::automation {

namespace {

struct HandleCloser {
    void operator()(void* handle) const noexcept {
        if (handle) CloseHandle(handle);
    }
};

std::shared_ptr<void> SharedHandle(HANDLE handle) { return {handle, HandleCloser{}}; }

// Never destroyed: a worker still running when the exit gives up waiting for it counts itself out here,
// possibly after the program's static objects are gone. Process-wide because what the workers read through,
// the recognizer, is the process's.
LiveCount& LiveWorkers() {
    static auto* workers = new LiveCount;
    return *workers;
}

bool Signalled(HANDLE a, HANDLE b) {
    HANDLE events[2] = {a, b};
    return WaitForMultipleObjects(2, events, FALSE, 0) != WAIT_TIMEOUT;
}

class CycleOnThread : public CycleActor {
public:
    explicit CycleOnThread(std::shared_ptr<Run> run) : run_(std::move(run)) {}

    // The probe is a point of the table pinned at the screen's corner, hence an offset from (0, 0).
    Color ReadProbe() override {
        // A locked screen shows no table and takes no click; our own window must not hide the probe.
        if (ScreenLocked()) return CLR_INVALID;
        ClearOwnWindow(run_->OwnWindow(), run_->gameView.load());
        const Point probe = TableOffset(run_->gameView.load(), probePoint);
        return recognizer ? recognizer->GetPixelColor(probe.x, probe.y) : CLR_INVALID;
    }
    void RecordProbe(Color color) override {
        run_->lastProbeColor.store(color);
        ++run_->checks;
        run_->Tell([&](PlayObserver& o) { o.Checked(run_->gameView.load()); });
    }
    void MoveToGameView(Point point) override {
        if (!MayAct()) return;
        const HWND view = run_->gameView.load();
        const Point scaled = TableOffset(view, point);
        MoveCursorTo(view, scaled.x, scaled.y);
    }
    void ClickAtCursor() override {
        if (!MayAct()) return;
        const Spot spot = attempts_++ == 0 ? Spot::FirstClick : Spot::SecondClick;
        // No press and no release where the game would not get them; the time line goes on unchanged.
        const PressCheck check = CheckPress(GetCursorPoint(), run_->gameProcess.load());
        if (check.verdict == PressVerdict::Blocked) {
            ++run_->skipped;
            run_->Tell([&](PlayObserver& o) { o.ClickSkipped(spot, check.inTheWay); });
        }
        if (check.verdict != PressVerdict::Press) return;
        ClickAt({}, {}, 1);
        if (++clicks_ == 2) {
            ++run_->rounds;
            run_->Tell([](PlayObserver& o) { o.RoundClicked(); });
        }
    }

protected:
    virtual bool MayAct() { return !run_->Stopping(); }
    const Run& TheRun() const { return *run_; }

private:
    std::shared_ptr<Run> run_;
    int attempts_ = 0;
    int clicks_ = 0;
};

// A worker's cycle: its waits end early on a stop, and no input follows one.
class WorkerCycle final : public CycleOnThread {
public:
    using CycleOnThread::CycleOnThread;
    // A free mouse is taken even after a stop: the read that follows is harmless, and the first pause ends
    // the cycle before any input.
    bool HoldInput() override {
        HANDLE objects[3] = {TheRun().InputMutex(), TheRun().Stop(), TheRun().Ending()};
        const DWORD woke = WaitForMultipleObjects(3, objects, FALSE, INFINITE);
        return woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED_0;
    }
    void ReleaseInput() override { ReleaseMutex(TheRun().InputMutex()); }
    bool Pause(std::uint32_t ms) override {
        HANDLE events[2] = {TheRun().Stop(), TheRun().Ending()};
        return WaitForMultipleObjects(2, events, FALSE, ms) == WAIT_TIMEOUT;
    }
};

DWORD WINAPI WorkerRoutine(void* parameter) {
    // Declared first so that it goes last, after everything else the worker holds.
    struct CountedOut {
        ~CountedOut() { LiveWorkers().Remove(); }
    } countedOut;
    std::unique_ptr<std::shared_ptr<Run>> run(static_cast<std::shared_ptr<Run>*>(parameter));
    WorkerCycle cycle(*run);
    RunCheckCycle(cycle);
    return 0;
}

}  // namespace

// The main thread's hold on the mouse, the same for a check and for the pin: while it waits for the mouse or
// holds it, pressed buttons wait in the play's queue.
class MainThreadInput {
public:
    explicit MainThreadInput(Play& play) : play_(play) {}
    void Holding(bool holds) { play_.input_.mainHolds = holds; }
    void Release() {
        ReleaseMutex(play_.input_.Mutex());
        Holding(false);
    }

protected:
    Play& play_;
};

namespace {

// The main thread's check: its pauses handle the thread's messages, so that the window paints, answers and
// takes 结束挂机 and the close at once. Ticks that come meanwhile start no second check, and a button that
// would start input of its own waits until this check has let go of the mouse.
class MainThreadCycle final : public CycleOnThread, MainThreadInput {
public:
    MainThreadCycle(Play& play, std::shared_ptr<Run> run, bool& quitSeen, std::function<void()> runDeferred)
        : CycleOnThread(std::move(run)), MainThreadInput(play), quitSeen_(quitSeen),
          runDeferred_(std::move(runDeferred)) {}
    bool HoldInput() override {
        Holding(true);
        if (Wait(INFINITE, true) == Woken::Input) return true;
        Holding(false);
        return false;
    }
    void ReleaseInput() override { Release(); }
    bool Pause(std::uint32_t ms) override { return Wait(ms, false) == Woken::Time; }

private:
    enum class Woken { Time, Input, Stop };
    // The mouse comes first when it is free, as for a worker.
    Woken Wait(DWORD ms, bool forInput) {
        HANDLE forTime[2] = {TheRun().Stop(), TheRun().Ending()};
        HANDLE forMouse[3] = {TheRun().InputMutex(), TheRun().Stop(), TheRun().Ending()};
        HANDLE* const objects = forInput ? forMouse : forTime;
        const DWORD count = forInput ? 3 : 2;
        const ULONGLONG end = ms == INFINITE ? ~0ULL : GetTickCount64() + ms;
        for (;;) {
            if (quitSeen_) return Woken::Stop;
            // The rest lets go of the mouse first: what waited for it runs now, inside the rest's own time.
            runDeferred_();
            const ULONGLONG now = GetTickCount64();
            const DWORD left = ms == INFINITE ? INFINITE : (now >= end ? 0 : static_cast<DWORD>(end - now));
            const WaitResult woke = WaitHandlingMessages(objects, count, left);
            switch (woke.end) {
                case WaitEnd::Quit: quitSeen_ = true; return Woken::Stop;
                case WaitEnd::Signalled: return forInput && woke.index == 0 ? Woken::Input : Woken::Stop;
                case WaitEnd::TimedOut:
                    if (ms != INFINITE && GetTickCount64() >= end) return Woken::Time;
                    break;
            }
        }
    }
    bool MayAct() override { return !quitSeen_ && CycleOnThread::MayAct(); }

    bool& quitSeen_;
    std::function<void()> runDeferred_;
};

// The drag keeps its plain sleeps: 2.5 s is under the five seconds after which Windows calls a window hung,
// and nothing may come between its press and its release. Only its wait for a worker's clicks to end
// handles messages.
class PinOnMainThread final : public PinActor, MainThreadInput {
public:
    PinOnMainThread(Play& play, HANDLE mouse, HANDLE ending, bool& quitSeen)
        : MainThreadInput(play), mouse_(mouse), ending_(ending), quitSeen_(quitSeen) {}
    bool HoldInput() override {
        if (quitSeen_ || WaitForSingleObject(ending_, 0) != WAIT_TIMEOUT) return false;
        Holding(true);
        HANDLE objects[2] = {mouse_, ending_};
        const WaitResult woke = WaitHandlingMessages(objects, 2, INFINITE);
        if (woke.end == WaitEnd::Quit) quitSeen_ = true;
        if (woke.end == WaitEnd::Signalled && woke.index == 0) return true;
        Holding(false);
        return false;
    }
    void ReleaseInput() override { Release(); }
    void LookUpWindows() override {
        view_ = FindGameView(play_.Table());
        play_.desktopWindow.store(FindDesktopWindow());
        // A run playing turns to the table pinned, as its next check finds it.
        if (Run* run = play_.CurrentRun()) run->gameView.store(view_);
    }
    void Pause(std::uint32_t ms) override { SleepMs(ms); }
    void MoveToGameView(Point point) override {
        const Point scaled = TableOffset(view_, point);
        MoveCursorTo(view_, scaled.x, scaled.y);
    }
    void MoveToDesktop(Point point) override { MoveCursorTo(play_.desktopWindow.load(), point.x, point.y); }
    void PressLeft() override { MouseButtonAction(1, 3); }
    void ReleaseLeft() override { MouseButtonAction(1, 4); }
    void ClearGameViewTopmost() override { SetTopmost(view_); }
    HWND View() const { return view_; }

private:
    HANDLE mouse_;
    HANDLE ending_;
    bool& quitSeen_;
    HWND view_ = nullptr;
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

bool WaitForWorkers(std::uint32_t ms) { return LiveWorkers().WaitForNone(ms); }

InputTurn::InputTurn() : mutex_(SharedHandle(CreateMutexW(nullptr, FALSE, nullptr))) {}

Run::Run(Text title, std::shared_ptr<void> input, std::shared_ptr<void> ending, HWND ownWindow, ObserverSlot observer)
    : title_(std::move(title)), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), input_(std::move(input)),
      ending_(std::move(ending)), ownWindow_(ownWindow), observer_(std::move(observer)) {}

Run::~Run() {
    if (HANDLE thread = workerThread.exchange(nullptr)) CloseHandle(thread);
}

bool Run::Stopping() const { return Signalled(Stop(), Ending()); }

void Run::NoteGameProcess(HWND view) {
    DWORD process = 0;
    if (view && IsWindow(view)) GetWindowThreadProcessId(view, &process);
    gameProcess.store(process);
}

void Run::KeepWorker(HANDLE thread) {
    if (HANDLE replaced = workerThread.exchange(thread)) CloseHandle(replaced);
}

Play::Play(WindowTimer* timer, HWND ownWindow)
    : timer_(timer), ownWindow_(ownWindow), table_(defaultTableTitle),
      observer_(std::make_shared<std::atomic<PlayObserver*>>(nullptr)),
      ending_(SharedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}

Play::~Play() {
    End();
    for (const std::shared_ptr<Run>& run : runs_) SetEvent(run->Stop());
    runs_.clear();
    // A worker stuck past the exit's wait reports nothing more.
    observer_->store(nullptr);
    KeepAwake(false);
}

void Play::End() { SetEvent(ending_.get()); }

bool Play::ShuttingDown() const { return quitSeen_ || WaitForSingleObject(ending_.get(), 0) != WAIT_TIMEOUT; }

void Play::KeepAwake(bool on) {
    if (on == awake_) return;
    awake_ = on;
    AskToStayAwake(on);
}

void Play::RunDeferred() {
    while (!deferred_.empty() && !input_.mainHolds && !ShuttingDown()) {
        const std::function<void()> action = std::move(deferred_.front());
        deferred_.erase(deferred_.begin());
        action();
    }
    if (ShuttingDown()) deferred_.clear();
}

// Whatever the main thread was doing, the tick that came meanwhile is due now: posted, so that the messages
// that waited for the check go first.
void Play::CatchUpMissedTick() {
    if (!tickMissed_ || mainCheckRunning_ || input_.mainHolds) return;
    tickMissed_ = false;
    if (timer_ && !runs_.empty() && !quitSeen_) timer_->PostTick();
}

// Runs `action` now, or once the main thread has let go of the mouse when it holds it or waits for it.
bool Play::DeferredWhileHoldingInput(std::function<void()> action) {
    if (!input_.mainHolds) return false;
    deferred_.push_back(std::move(action));
    return true;
}

void Play::AfterInput(std::function<void()> action) {
    if (!DeferredWhileHoldingInput(action)) action();
}

void Play::Pin() {
    if (DeferredWhileHoldingInput([this] { Pin(); })) return;
    PinOnMainThread pin(*this, input_.Mutex(), ending_.get(), quitSeen_);
    RunPinSequence(pin);
    ClearOwnWindow(ownWindow_, pin.View());
    Tell([&](PlayObserver& o) { o.Pinned(pin.View()); });
    RunDeferred();
    CatchUpMissedTick();
}

std::shared_ptr<Run> Play::NewRun(const Text& title) {
    return std::make_shared<Run>(title, input_.Shared(), ending_, ownWindow_, observer_);
}

void Play::Start() {
    if (DeferredWhileHoldingInput([this] { Start(); })) return;
    if (runs_.empty()) runs_.push_back(NewRun(table_));
    StartIn(runs_.front(), table_);
}

Run& Play::StartTable(const Text& title) {
    auto playing = std::find_if(runs_.begin(), runs_.end(), [&](const auto& run) { return run->Title() == title; });
    if (playing == runs_.end()) playing = runs_.insert(runs_.end(), NewRun(title));
    const std::shared_ptr<Run> run = *playing;
    StartIn(run, title);
    return *run;
}

void Play::StartIn(const std::shared_ptr<Run>& run, const Text& title) {
    const HWND view = FindGameView(title);
    run->gameView.store(view);
    run->NoteGameProcess(view);
    ClearOwnWindow(ownWindow_, view);
    KeepAwake(true);
    // Told before the worker exists, so that the start comes before the worker's check.
    Tell([&](PlayObserver& o) { o.Started(view); });
    if (timer_) timer_->SetPeriod(checkPeriod);
    auto* handOver = new std::shared_ptr<Run>(run);
    // Counted before it exists, so that the exit's wait cannot miss a worker that has not run yet.
    LiveWorkers().Add();
    HANDLE thread = StartThread(WorkerRoutine, handOver);
    if (!thread) {
        delete handOver;
        LiveWorkers().Remove();
    }
    // Each worker ends with the run it belongs to, so the handle it replaces serves nothing any more.
    run->KeepWorker(thread);
}

void Play::Stop() {
    for (const std::shared_ptr<Run>& run : runs_) SetEvent(run->Stop());
    runs_.clear();
    tickMissed_ = false;
    if (timer_) timer_->SetPeriod(0);
    KeepAwake(false);
    Tell([](PlayObserver& o) { o.Stopped(); });
}

void Play::StopRun(const Run& run) {
    const auto it = std::find_if(runs_.begin(), runs_.end(), [&](const auto& r) { return r.get() == &run; });
    if (it == runs_.end()) return;
    if (runs_.size() == 1) return Stop();
    SetEvent((*it)->Stop());
    runs_.erase(it);
}

void Play::OnTick() {
    if (runs_.empty() || quitSeen_) return;
    if (mainCheckRunning_ || input_.mainHolds) {
        tickMissed_ = true;
        return;
    }
    mainCheckRunning_ = true;
    // A stop during one run's check leaves the later runs out of this tick.
    const std::vector<std::shared_ptr<Run>> playing = runs_;
    for (const std::shared_ptr<Run>& run : playing) {
        if (run->Stopping() || quitSeen_) continue;
        CheckOnMainThread(run);
    }
    mainCheckRunning_ = false;
    RunDeferred();
    CatchUpMissedTick();
}

void Play::CheckOnMainThread(const std::shared_ptr<Run>& run) {
    MainThreadCycle cycle(*this, run, quitSeen_, [this] { RunDeferred(); });
    RunCheckCycle(cycle);
}

}  // namespace vesk::automation
