// The check cycle runs on the main thread at every timer tick and once on a worker per start; the play decides
// which run checks when, the actors (PlayActors.cpp) do the checks and the drag.
#include "automation/win/Play.h"

#include <algorithm>
#include <utility>

#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "automation/win/GameWindows.h"
#include "automation/win/KeyWatch.h"
#include "automation/win/PlayActors.h"
#include "automation/win/PlayGuards.h"
#include "automation/win/TableScale.h"
#include "runtime/win/WindowTimer.h"

namespace vesk::automation {

namespace {

// Shared with the workers, which may outlive the play: closed when the last of them lets go.
std::shared_ptr<void> SharedHandle(HANDLE handle) { return {handle, HandleCloser{}}; }

bool Signalled(HANDLE a, HANDLE b) {
    HANDLE events[2] = {a, b};
    return WaitForMultipleObjects(2, events, FALSE, 0) != WAIT_TIMEOUT;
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

MouseShare::MouseShare() : mutex_(CreateMutexW(nullptr, FALSE, nullptr)) {}

std::optional<std::uint32_t> MouseShare::LastInputTick() {
    LASTINPUTINFO info{sizeof info, 0};
    if (!GetLastInputInfo(&info)) return std::nullopt;
    return info.dwTime;
}

std::optional<Point> MouseShare::CursorNow() {
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return std::nullopt;
    return Point{cursor.x, cursor.y};
}

void MouseShare::KeyPressed(std::uint32_t tick) {
    std::lock_guard<std::mutex> lock(watchLock_);
    watch_.KeyPressed(tick);
}

void MouseShare::PlayerAskedTool() {
    std::lock_guard<std::mutex> lock(watchLock_);
    watch_.PlayerAskedTool(GetTickCount());
}

void MouseShare::CursorTakenAway() {
    std::lock_guard<std::mutex> lock(watchLock_);
    watch_.Foreign(GetTickCount());
}

void MouseShare::LookAtInput() {
    std::lock_guard<std::mutex> lock(watchLock_);
    watch_.Observe(LastInputTick(), CursorNow());
}

std::uint32_t MouseShare::EchoAwaitedMs() {
    std::lock_guard<std::mutex> lock(watchLock_);
    return watch_.EchoAwaitedMs(GetTickCount());
}

bool MouseShare::PlayerActive() {
    std::lock_guard<std::mutex> lock(watchLock_);
    watch_.Observe(LastInputTick(), CursorNow());
    return watch_.PlayerActive(GetTickCount());
}

InputTurn::InputTurn() : mouse_(std::make_shared<MouseShare>()) {}

Run::Run(Text title, std::shared_ptr<MouseShare> mouse, std::shared_ptr<void> ending, HWND ownWindow,
         ObserverSlot observer)
    : title_(std::move(title)), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), mouse_(std::move(mouse)),
      ending_(std::move(ending)), ownWindow_(ownWindow), observer_(std::move(observer)),
      checkAsked_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Run::~Run() {
    if (HANDLE thread = workerThread.exchange(nullptr)) CloseHandle(thread);
}

bool Run::Stopping() const { return Signalled(Stop(), Ending()); }

void Run::UseView(HWND view) {
    gameView.store(view);
    tableFrame.store(view ? GetAncestor(view, GA_ROOT) : nullptr);
}

void Run::HoldingBack(bool busy) {
    if (holdingBack_.exchange(busy) != busy) Tell([&](PlayObserver& o) { o.PlayerBusy(busy); });
}

void Run::Silence() {
    std::lock_guard<std::mutex> lock(tellLock_);
    silenced_ = true;
}

bool Run::EndedByItself() const {
    const HANDLE worker = workerThread.load();
    return worker && !Stopping() && WaitForSingleObject(worker, 0) == WAIT_OBJECT_0;
}

void Run::KeepWorker(HANDLE thread) {
    if (HANDLE replaced = workerThread.exchange(thread)) CloseHandle(replaced);
}

bool Run::HandCheckToWorker() {
    std::lock_guard<std::mutex> lock(workerLock_);
    if (!workerLives_ || !checkAsked_) {
        workerLives_ = true;
        return false;
    }
    ++checksAsked_;
    SetEvent(checkAsked_.get());
    return true;
}

bool Run::TakeAskedCheck() {
    std::lock_guard<std::mutex> lock(workerLock_);
    if (checksAsked_ > 0 && !Stopping()) {
        if (--checksAsked_ == 0) ResetEvent(checkAsked_.get());
        return true;
    }
    checksAsked_ = 0;
    ResetEvent(checkAsked_.get());
    workerLives_ = false;
    return false;
}

void Run::WorkerGone() {
    std::lock_guard<std::mutex> lock(workerLock_);
    workerLives_ = false;
}

Play::Play(WindowTimer* timer, HWND ownWindow)
    : timer_(timer), ownWindow_(ownWindow), table_(defaultTableTitle), tables_{Text(defaultTableTitle)},
      foregroundRun_(std::make_shared<std::atomic<const Run*>>(nullptr)), observer_(std::make_shared<std::atomic<PlayObserver*>>(nullptr)),
      ending_(SharedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))),
      keys_(std::make_unique<KeyWatch>([mouse = input_.Shared()](std::uint32_t tick) { mouse->KeyPressed(tick); })) {}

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
        const std::function<void()> action = std::move(deferred_.front().action);
        deferred_.erase(deferred_.begin());
        action();
    }
    if (ShuttingDown()) deferred_.clear();
}

// Whatever the main thread was doing, the tick that came meanwhile is due now: posted, so that the messages
// that waited for the check go first.
void Play::CatchUpMissedTick() {
    if (!tickMissed_ || mainCheckRunning_ || input_.mainHolds || input_.Mouse().ModalLoopOpen()) return;
    tickMissed_ = false;
    if (timer_ && !runs_.empty() && !quitSeen_) timer_->PostTick();
}

// Runs `action` now, or once the main thread has let go of the mouse when it holds it or waits for it.
bool Play::DeferredWhileHoldingInput(std::function<void()> action, bool startsInput) {
    if (!input_.mainHolds) return false;
    deferred_.push_back({startsInput, std::move(action)});
    return true;
}

void Play::AfterInput(std::function<void()> action) {
    if (!DeferredWhileHoldingInput(action, false)) action();
}

void Play::EnterModalLoop() { ++input_.Mouse().modalLoops; }

void Play::ExitModalLoop() {
    if (input_.Mouse().modalLoops.load() > 0) --input_.Mouse().modalLoops;
    if (input_.Mouse().ModalLoopOpen()) return;
    input_.Mouse().PlayerAskedTool();
    CatchUpMissedTick();
}

MainThreadTurn Play::Turn() {
    return {input_, ending_.get(), quitSeen_, stops_, stopKey_, [this] { RunDeferred(); }};
}

void Play::Pin() {
    input_.Mouse().PlayerAskedTool();
    if (DeferredWhileHoldingInput([this] { Pin(); }, true)) return;
    // In the background the table that plays with the mouse is the one the pin is for.
    Text title = table_;
    Run* current = CurrentRun();
    if (mode_ == PlayMode::Background) {
        if (const Run* fellBack = foregroundRun_->load()) {
            for (const std::shared_ptr<Run>& run : runs_) {
                if (run.get() == fellBack) title = run->Title(), current = run.get();
            }
        }
    }
    const std::uint32_t stopsBefore = stops_;
    MainThreadTurn turn = Turn();
    bool cut = false;
    const HWND view = PinOnMainThread(turn, title, desktopWindow, current, cut);
    if (stops_ != stopsBefore || cut) {
        // Stopped while the drag waited for the mouse, or cut short by the stop key (whose stop comes next):
        // it was dropped, and nothing is to be told of it.
        RunDeferred();
        return;
    }
    LearnProbe(view);
    ClearOwnWindow(ownWindow_, view);
    Tell([&](PlayObserver& o) { o.Pinned(view); });
    RunDeferred();
    CatchUpMissedTick();
}

std::shared_ptr<Run> Play::NewRun(const Text& title) {
    return std::make_shared<Run>(title, input_.Shared(), ending_, ownWindow_, observer_);
}

// Where the pinned table shows the probe, in the view's own layout: the same point of every table of the client,
// wherever the table lies later and whatever covers it.
void Play::LearnProbe(HWND view) {
    if (!view || !IsWindow(view)) return;
    POINT origin{0, 0};
    RECT client{};
    if (!ClientToScreen(view, &origin) || !GetClientRect(view, &client)) return;
    const auto point = LayoutPointUnder(TableOffset(view, probePoint), {origin.x, origin.y},
                                        {client.right, client.bottom}, TableScale(view));
    if (point) probeInView_ = point;
}

void Play::SetMode(PlayMode mode) {
    if (mode == mode_) return;
    if (!runs_.empty()) Stop();
    mode_ = mode;
}

void Play::UseTables(std::vector<Text> titles) {
    if (titles.empty()) titles.push_back(Text(defaultTableTitle));
    tables_ = std::move(titles);
    table_ = tables_.front();
    if (mode_ != PlayMode::Background || runs_.empty()) return;
    std::vector<std::shared_ptr<Run>> ended;
    for (const std::shared_ptr<Run>& run : runs_) {
        if (std::find(tables_.begin(), tables_.end(), run->Title()) == tables_.end()) ended.push_back(run);
    }
    for (const std::shared_ptr<Run>& run : ended) StopRun(*run);
    if (runs_.empty()) return;
    for (const Text& title : tables_) {
        const bool playing =
            std::any_of(runs_.begin(), runs_.end(), [&](const auto& run) { return run->Title() == title; });
        if (!playing) StartBackgroundRun(title);
    }
}

// Every table ticked, each in a run and on a thread of its own: one table's rest holds no other's check.
void Play::StartBackground() {
    // A run that ended by itself leaves the list: 开始挂机 plays its table again, or says again why not.
    runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [](const auto& run) { return run->EndedByItself(); }),
                runs_.end());
    if (!runs_.empty()) {
        std::vector<Text> missing;
        for (const Text& title : tables_) {
            if (std::none_of(runs_.begin(), runs_.end(), [&](const auto& run) { return run->Title() == title; })) {
                missing.push_back(title);
            }
        }
        if (missing.empty() || !probeInView_) return;
        Tell([](PlayObserver& o) { o.Started(nullptr); });
        for (const Text& title : missing) StartBackgroundRun(title);
        return;
    }
    if (!probeInView_) {
        Tell([](PlayObserver& o) { o.NeedPin(); });
        return;
    }
    foregroundRun_->store(nullptr);
    OpenRounds();
    KeepAwake(true);
    Tell([](PlayObserver& o) { o.Started(nullptr); });
    for (const Text& title : tables_) StartBackgroundRun(title);
}

void Play::StartBackgroundRun(const Text& title) {
    const std::shared_ptr<Run> run = NewRun(title);
    const auto ended = [](const std::shared_ptr<Run>& r) {
        const HANDLE worker = r->workerThread.load();
        return !worker || WaitForSingleObject(worker, 0) != WAIT_TIMEOUT;
    };
    ended_.erase(std::remove_if(ended_.begin(), ended_.end(), ended), ended_.end());
    for (const std::shared_ptr<Run>& before : ended_) {
        if (before->Title() != title) continue;
        HANDLE copy = nullptr;
        DuplicateHandle(GetCurrentProcess(), before->workerThread.load(), GetCurrentProcess(), &copy, SYNCHRONIZE,
                        FALSE, 0);
        run->previousWorker.reset(copy);
    }
    run->background = Run::Background{*probeInView_, foregroundRun_, mayUseMouse_};
    run->UseView(FindGameView(title));
    runs_.push_back(run);
    run->KeepWorker(StartBackgroundWorker(run));
}

void Play::Start() {
    input_.Mouse().PlayerAskedTool();
    if (DeferredWhileHoldingInput([this] { Start(); }, true)) return;
    if (mode_ == PlayMode::Background) return StartBackground();
    if (runs_.empty()) {
        OpenRounds();
        runs_.push_back(NewRun(table_));
    }
    StartIn(runs_.front(), table_);
}

Run& Play::StartTable(const Text& title) {
    auto playing = std::find_if(runs_.begin(), runs_.end(), [&](const auto& run) { return run->Title() == title; });
    if (runs_.empty()) OpenRounds();
    if (playing == runs_.end()) playing = runs_.insert(runs_.end(), NewRun(title));
    const std::shared_ptr<Run> run = *playing;
    StartIn(run, title);
    return *run;
}

// Each play from idle counts its rounds afresh.
void Play::OpenRounds() {
    Rounds().Open(roundLimit_ ? std::optional<std::uint32_t>(roundLimit_) : std::nullopt);
}

void Play::StartIn(const std::shared_ptr<Run>& run, const Text& title) {
    const HWND view = FindGameView(title);
    run->UseView(view);
    ClearOwnWindow(ownWindow_, view);
    KeepAwake(true);
    // Told before the worker exists, so that the start comes before the worker's check.
    Tell([&](PlayObserver& o) { o.Started(view); });
    if (timer_) timer_->SetPeriod(checkPeriod);
    if (run->HandCheckToWorker()) return;
    // Each worker ends with the run it belongs to, so the handle it replaces serves nothing any more.
    const HANDLE worker = StartCheckWorker(run);
    if (!worker) run->WorkerGone();
    run->KeepWorker(worker);
}

// 结束挂机 is the last word: a start or a pin pressed before it and still waiting for the mouse goes too.
void Play::Stop() {
    ++stops_;
    deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(), [](const Deferred& d) { return d.startsInput; }),
                    deferred_.end());
    for (const std::shared_ptr<Run>& run : runs_) {
        SetEvent(run->Stop());
        run->Silence();
        if (run->background) ended_.push_back(run);
    }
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
    (*it)->Silence();
    if ((*it)->background) ended_.push_back(*it);
    if (foregroundRun_->load() == it->get()) foregroundRun_->store(nullptr);
    runs_.erase(it);
}

void Play::OnTick() {
    if (runs_.empty() || quitSeen_) return;
    // A check inside a menu's loop would press only to close the menu, and its waits would hold the menu.
    if (mainCheckRunning_ || input_.mainHolds || input_.Mouse().ModalLoopOpen()) {
        tickMissed_ = true;
        return;
    }
    mainCheckRunning_ = true;
    // A stop during one run's check leaves the later runs out of this tick.
    const std::vector<std::shared_ptr<Run>> playing = runs_;
    MainThreadTurn turn = Turn();
    for (const std::shared_ptr<Run>& run : playing) {
        // A table played in the background checks on its own thread, in the foreground too after a fall back.
        if (run->Stopping() || quitSeen_ || run->background) continue;
        CheckOnMainThread(turn, run);
    }
    mainCheckRunning_ = false;
    RunDeferred();
    CatchUpMissedTick();
}

}  // namespace vesk::automation
