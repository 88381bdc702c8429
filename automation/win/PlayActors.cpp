// A worker is never killed: its pauses wait on the stop of its run, and a stopped worker injects nothing
// more. Killing a thread could leave the allocator's or a system lock held for the main thread to wait on
// forever.
#include "automation/win/PlayActors.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "automation/core/LiveCount.h"
#include "automation/core/Timeline.h"
#include "automation/win/GameWindows.h"
#include "automation/win/Mouse.h"
#include "automation/win/PlayGuards.h"
#include "automation/win/ScreenLayout.h"
#include "automation/win/TablePicture.h"
#include "automation/win/TableScale.h"
#include "recognition/Recognizer.h"
#include "runtime/core/Sleep.h"
#include "runtime/win/Runtime.h"

namespace vesk::automation {

namespace {

// Never destroyed: a worker still running when the exit gives up waiting for it counts itself out here,
// possibly after the program's static objects are gone. Process-wide because what the workers read through,
// the recognizer, is the process's.
LiveCount& LiveWorkers() {
    static auto* workers = new LiveCount;
    return *workers;
}

// How long a table has to answer before its picture is asked for; a table busy longer is taken for hung.
constexpr UINT tableAnswerMs = 200;

// A worker's pause: false when its run stops or the program ends first.
bool PauseUnlessStopped(const Run& run, std::uint32_t ms) {
    HANDLE events[2] = {run.Stop(), run.Ending()};
    return WaitForMultipleObjects(2, events, FALSE, ms) == WAIT_TIMEOUT;
}

// Declared first in a worker's routine, so that it goes last, after everything else the worker holds.
struct CountedOut {
    ~CountedOut() { LiveWorkers().Remove(); }
};

class CycleOnThread : public CycleActor {
public:
    explicit CycleOnThread(std::shared_ptr<Run> run) : run_(std::move(run)) {}

    // The probe is a point of the table pinned at the screen's corner, hence an offset from (0, 0).
    Color ReadProbe() override {
        // A locked screen shows no table and takes no click; our own window must not hide the probe.
        if (ScreenLocked()) return CLR_INVALID;
        ClearOwnWindow(run_->OwnWindow(), run_->gameView.load());
        const Point probe = TableOffset(run_->gameView.load(), probePoint);
        // The probe tells of this run's table only where that table lies under it: another table at the
        // corner has rounds of its own. (With no table found, the screen point is all there is.)
        const HWND frame = run_->tableFrame.load();
        if (frame && !LookAtPoint(POINT{probe.x, probe.y}, frame).onTable) return CLR_INVALID;
        return recognizer ? recognizer->GetPixelColor(probe.x, probe.y) : CLR_INVALID;
    }
    void RecordProbe(Color color) override {
        run_->lastProbeColor.store(color);
        ++run_->checks;
        run_->Tell([&](PlayObserver& o) { o.Checked(run_->gameView.load()); });
        if (color != triggerColor) run_->HoldingBack(false);
    }
    bool YieldToPlayer() override {
        // A loop of our own open (the icon's menu, a move of the main window) is the player at the tool: no
        // move and no rest, and the next check tries again.
        if (run_->Mouse().ModalLoopOpen()) return true;
        const bool busy = run_->Mouse().PlayerActive();
        run_->HoldingBack(busy);
        return busy;
    }
    // The cursor is taken out of nobody's hand: while someone uses the computer it stays where they put it,
    // and the press that would follow is judged without it.
    void MoveToGameView(Point point) override {
        aimed_.reset();
        if (!MayAct() || run_->Mouse().ModalLoopOpen() || run_->Mouse().PlayerActive()) return;
        const HWND view = run_->gameView.load();
        const Point scaled = TableOffset(view, point);
        POINT origin{0, 0};
        if (view) ClientToScreen(view, &origin);
        aimed_ = POINT{origin.x + scaled.x, origin.y + scaled.y};
        const POINT cursor = GetCursorPoint();
        const bool stays = cursor.x == aimed_->x && cursor.y == aimed_->y;
        run_->Mouse().Own(stays ? OwnInputKind::CursorStays : OwnInputKind::CursorMoves,
                          [&] { MoveCursorTo(view, scaled.x, scaled.y); });
    }
    // Made only where it was aimed, on the table, by nobody's hand but ours; otherwise neither the press nor
    // its release is made, and the time line goes on unchanged.
    // A round held back by a limit makes neither press and tells nothing: play is about to end.
    void ClickAtCursor() override {
        const Spot spot = attempts_++ == 0 ? Spot::FirstClick : Spot::SecondClick;
        if (spot == Spot::FirstClick) inRound_ = run_->Mouse().rounds.Enter();
        if (!inRound_) return;
        Press(spot);
        if (spot == Spot::SecondClick) LeaveRound();
    }
    ~CycleOnThread() override { LeaveRound(); }

protected:
    virtual bool MayAct() { return !run_->Stopping(); }
    const Run& TheRun() const { return *run_; }
    // While the echo of our last move may still come, the pause looks at the system's last input time every
    // few ms: the echo is known for ours before a key of the player's could take its place in that one time.
    template <class Wait>
    bool PauseWatchingInput(std::uint32_t ms, Wait wait) {
        const ULONGLONG end = GetTickCount64() + ms;
        for (;;) {
            const ULONGLONG now = GetTickCount64();
            const auto left = static_cast<std::uint32_t>(now < end ? end - now : 0);
            if (left == 0 || run_->Mouse().EchoAwaitedMs() == 0) return wait(left);
            if (!wait(std::min(left, echoLookEvery))) return false;
            run_->Mouse().LookAtInput();
        }
    }

private:
    void Press(Spot spot) {
        const PressVerdict verdict = Judge();
        // A cursor away from where we put it is someone's hand on the mouse: the rest of the check yields too.
        if (verdict == PressVerdict::CursorMoved) run_->Mouse().CursorTakenAway();
        if (verdict != PressVerdict::Press) return Skipped(spot, verdict);
        run_->Mouse().Own(OwnInputKind::CursorStays, [] { ClickAt({}, {}, 1); });
        if (++clicks_ == 2) {
            ++run_->rounds;
            run_->Tell([](PlayObserver& o) { o.RoundClicked(); });
        }
    }
    void LeaveRound() {
        if (std::exchange(inRound_, false)) run_->Mouse().rounds.Leave(clicks_ == 2);
    }
    PressVerdict Judge() {
        PressLook look;
        look.runCurrent = MayAct();
        look.modalLoopOpen = run_->Mouse().ModalLoopOpen();
        look.inputDesktopIsUsers = !ScreenLocked();
        const POINT cursor = GetCursorPoint();
        const POINT aimed = aimed_.value_or(cursor);
        look.cursor = {cursor.x, cursor.y};
        look.aimed = {aimed.x, aimed.y};
        look.aimedOnScreen = OnAScreen(aimed);
        // No move of ours to press at: it was held back for the player.
        look.playerActive = !aimed_ || run_->Mouse().PlayerActive();
        const PointSight sight = LookAtPoint(aimed, run_->tableFrame.load());
        look.onTable = sight.onTable;
        inTheWay_ = sight.inTheWay;
        return DecidePress(look);
    }
    // A stopped run needs no telling; the locked screen and a point off the screen are told by the check's look.
    void Skipped(Spot spot, PressVerdict why) {
        if (why == PressVerdict::Stopped || why == PressVerdict::Locked || why == PressVerdict::OffScreen) return;
        ++run_->skipped;
        run_->Tell([&](PlayObserver& o) { o.ClickSkipped(spot, why, inTheWay_); });
    }

    std::shared_ptr<Run> run_;
    std::optional<POINT> aimed_;  // the screen point of our last move, none when the move was not made
    Text inTheWay_;
    int attempts_ = 0;
    int clicks_ = 0;
    bool inRound_ = false;  // this cycle's round has begun at the gate and not yet left it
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
    void ReleaseInput() override {
        ReleaseMutex(TheRun().InputMutex());
        resting_ = true;
    }
    // The rest, the one pause after the mouse is let go, ends early for a check asked of this worker: that
    // check would otherwise have had a worker of its own, checking at once.
    bool Pause(std::uint32_t ms) override {
        return PauseWatchingInput(ms, [this](std::uint32_t part) {
            if (!resting_) return PauseUnlessStopped(TheRun(), part);
            HANDLE events[3] = {TheRun().Stop(), TheRun().Ending(), TheRun().CheckAsked()};
            return WaitForMultipleObjects(3, events, FALSE, part) == WAIT_TIMEOUT;
        });
    }

private:
    bool resting_ = false;
};

DWORD WINAPI WorkerRoutine(void* parameter) {
    CountedOut countedOut;
    std::unique_ptr<std::shared_ptr<Run>> run(static_cast<std::shared_ptr<Run>*>(parameter));
    do {
        WorkerCycle cycle(*run);
        RunCheckCycle(cycle);
    } while ((*run)->TakeAskedCheck());
    return 0;
}

// What a background run keeps from one check to the next: the table's picture, the check on it, the watch on
// the rounds, what it last told about the table.
struct BackgroundSight {
    TablePicture picture;
    PictureCheck check;
    RoundEffectWatch watch;
    bool roundBefore = false;  // a round was posted since the last check
    bool pictureFails = false;
    std::optional<TableEvent> told;
};

// A check of a table played in the background: the probe from the table's own picture, the clicks posted to
// its view, the same steps and rest as in the foreground. No input is made, the cursor is not moved and the
// table is neither raised nor activated, so it takes no turn of the mouse.
class BackgroundCycle final : public CycleActor {
public:
    BackgroundCycle(std::shared_ptr<Run> run, BackgroundSight& sight) : run_(std::move(run)), sight_(sight) {}

    Color ReadProbe() override {
        const HWND view = PlayableView();
        if (!view) return CLR_INVALID;
        const Point probe = run_->background->probeInView;
        const TablePicture::Result picture = sight_.picture.Read(view, probe);
        // A picture the tool could not make says nothing of the game: no check is held against the table.
        if (picture.kind == TablePicture::Result::Kind::Failed) return CLR_INVALID;
        PictureLook look;
        look.painted = picture.kind == TablePicture::Result::Kind::Painted;
        look.picture = look.painted ? picture.color : CLR_INVALID;
        // A locked screen may leave a window nothing to paint with: a blank picture then says nothing of the
        // game, and is neither played nor held against the table.
        const bool locked = ScreenLocked();
        if (locked && !look.painted) return CLR_INVALID;
        // Where the screen shows the table itself, the picture must show what the screen does.
        const Point offset = TableOffset(view, probe);
        POINT at{0, 0};
        ClientToScreen(view, &at);
        at.x += offset.x;
        at.y += offset.y;
        if (!locked && OnAScreen(at) && LookAtPoint(at, run_->tableFrame.load()).onTable && recognizer) {
            look.uncovered = true;
            look.screen = recognizer->GetPixelColor(at.x, at.y);
        }
        if (sight_.check.Look(look) == PictureCheck::Verdict::Fails) {
            sight_.pictureFails = true;
            return CLR_INVALID;
        }
        return look.painted ? look.picture : CLR_INVALID;
    }
    void RecordProbe(Color color) override {
        run_->lastProbeColor.store(color);
        ++run_->checks;
        if (sight_.watch.Checked(color == triggerColor, sight_.roundBefore)) Tell(TableEvent::NoEffect);
        sight_.roundBefore = false;
    }
    bool Pause(std::uint32_t ms) override { return PauseUnlessStopped(*run_, ms); }
    // Posted in the view's own layout pixels: Windows passes a posted message on as it is, unscaled.
    void MoveToGameView(Point point) override {
        at_ = MAKELPARAM(point.x, point.y);
        if (!run_->Stopping()) PostMessageW(run_->gameView.load(), WM_MOUSEMOVE, 0, at_);
    }
    void ClickAtCursor() override {
        const bool first = attempts_++ == 0;
        if (first) inRound_ = run_->Mouse().rounds.Enter();
        if (!inRound_) return;
        Post();
        if (!first) LeaveRound();
    }
    ~BackgroundCycle() override { LeaveRound(); }

private:
    void Post() {
        if (run_->Stopping()) return;
        const HWND view = run_->gameView.load();
        const bool posted = PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at_) && PostMessageW(view, WM_LBUTTONUP, 0, at_);
        if (posted && ++clicks_ == 2) {
            ++run_->posted;
            sight_.roundBefore = true;
            run_->Tell([&](PlayObserver& o) { o.TableChanged(run_->Title(), TableEvent::RoundPosted); });
        }
    }
    void LeaveRound() {
        if (std::exchange(inRound_, false)) run_->Mouse().rounds.Leave(clicks_ == 2);
    }
    // The view of the run's table when it can be played now: looked up again once its window has gone, none
    // while there is no window of its title or the table is minimised.
    HWND PlayableView() {
        HWND view = run_->gameView.load();
        if (!view || !IsWindow(view)) {
            view = FindGameView(run_->Title());
            run_->UseView(view);
        }
        if (!view) {
            Tell(TableEvent::Missing);
            return nullptr;
        }
        if (IsIconic(run_->tableFrame.load())) {
            Tell(TableEvent::Minimised);
            return nullptr;
        }
        // Hidden by its game or by the player: out of play, though it may still paint.
        if (!IsWindowVisible(run_->tableFrame.load())) {
            Tell(TableEvent::Hidden);
            return nullptr;
        }
        // The picture is painted by the table's own thread, which PrintWindow waits for without end: a table
        // that does not answer now would hold this worker past any stop.
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(view, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, tableAnswerMs, &answer)) {
            Tell(TableEvent::NotAnswering);
            return nullptr;
        }
        Tell(TableEvent::Found);
        return view;
    }
    // Each once until the table's state changes; Found only as the end of a problem told before.
    void Tell(TableEvent event) {
        if (event != TableEvent::NoEffect) {
            const std::optional<TableEvent> before = std::exchange(sight_.told, event);
            if (before == event || (event == TableEvent::Found && !before)) return;
        }
        run_->Tell([&](PlayObserver& o) { o.TableChanged(run_->Title(), event); });
    }

    std::shared_ptr<Run> run_;
    BackgroundSight& sight_;
    LPARAM at_ = 0;
    int attempts_ = 0;
    int clicks_ = 0;
    bool inRound_ = false;
};

DWORD WINAPI BackgroundRoutine(void* parameter) {
    CountedOut countedOut;
    std::unique_ptr<std::shared_ptr<Run>> handOver(static_cast<std::shared_ptr<Run>*>(parameter));
    const std::shared_ptr<Run> run = *handOver;
    // A worker of an earlier run of this table still stuck in the table's paint: one at a time.
    if (HANDLE before = run->previousWorker.get()) {
        HANDLE objects[3] = {before, run->Stop(), run->Ending()};
        if (WaitForMultipleObjects(3, objects, FALSE, INFINITE) != WAIT_OBJECT_0) return 0;
    }
    BackgroundSight sight;
    ULONGLONG due = GetTickCount64();
    while (!run->Stopping()) {
        if (run->fellBack) {
            // A table closed and opened again is a new window: looked up again, as in the background.
            const HWND view = run->gameView.load();
            if (!view || !IsWindow(view)) run->UseView(FindGameView(run->Title()));
            if (run->gameView.load()) {
                WorkerCycle cycle(run);
                RunCheckCycle(cycle);
            }
        } else {
            BackgroundCycle cycle(run, sight);
            RunCheckCycle(cycle);
            if (sight.pictureFails && !run->Stopping() && !run->background->mayUseMouse) {
                // Background play promised the player their mouse: without their word the table stops.
                run->Tell([&](PlayObserver& o) { o.TableChanged(run->Title(), TableEvent::StoppedNoMouse); });
                break;
            }
            if (sight.pictureFails && !run->Stopping()) {
                // One mouse, so one table in the foreground: the first whose picture fails takes it. A run
                // stopped meanwhile gives it back at once, so that it never holds the mouse's turn for nothing.
                const Run* none = nullptr;
                auto& slot = *run->background->foregroundRun;
                const bool takes = slot.compare_exchange_strong(none, run.get());
                if (takes && run->Stopping()) {
                    const Run* self = run.get();
                    slot.compare_exchange_strong(self, nullptr);
                    break;
                }
                const TableEvent event = takes ? TableEvent::FellBack : TableEvent::StoppedNoRead;
                run->Tell([&](PlayObserver& o) { o.TableChanged(run->Title(), event); });
                if (!takes) break;
                run->fellBack = true;
                sight.picture.Release();
            }
        }
        // As the timer's ticks: every 2 s, and at once after a check that took longer.
        const ULONGLONG now = GetTickCount64();
        due = std::max<ULONGLONG>(due + checkPeriod, now);
        if (!PauseUnlessStopped(*run, static_cast<std::uint32_t>(due - now))) break;
    }
    return 0;
}

// The main thread's hold on the mouse, the same for a check and for the pin.
class MainThreadInput {
public:
    explicit MainThreadInput(MainThreadTurn& turn) : turn_(turn) {}
    void Holding(bool holds) { turn_.input.mainHolds = holds; }
    MouseShare& Mouse() { return turn_.input.Mouse(); }
    void Release() {
        ReleaseMutex(turn_.input.Mutex());
        Holding(false);
    }

protected:
    MainThreadTurn& turn_;
};

// The main thread's check: its pauses handle the thread's messages, so that the window paints, answers and
// takes 结束挂机 and the close at once. Ticks that come meanwhile start no second check, and a button that
// would start input of its own waits until this check has let go of the mouse.
class MainThreadCycle final : public CycleOnThread, MainThreadInput {
public:
    MainThreadCycle(MainThreadTurn& turn, std::shared_ptr<Run> run)
        : CycleOnThread(std::move(run)), MainThreadInput(turn) {}
    bool HoldInput() override {
        Holding(true);
        if (Wait(INFINITE, true) == Woken::Input) return true;
        Holding(false);
        return false;
    }
    void ReleaseInput() override { Release(); }
    bool Pause(std::uint32_t ms) override {
        return PauseWatchingInput(ms, [this](std::uint32_t part) { return Wait(part, false) == Woken::Time; });
    }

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
            if (turn_.quitSeen) return Woken::Stop;
            // The rest lets go of the mouse first: what waited for it runs now, inside the rest's own time.
            turn_.runDeferred();
            const ULONGLONG now = GetTickCount64();
            const DWORD left = ms == INFINITE ? INFINITE : (now >= end ? 0 : static_cast<DWORD>(end - now));
            const WaitResult woke = WaitHandlingMessages(objects, count, left);
            switch (woke.end) {
                case WaitEnd::Quit: turn_.quitSeen = true; return Woken::Stop;
                case WaitEnd::Signalled: return forInput && woke.index == 0 ? Woken::Input : Woken::Stop;
                case WaitEnd::TimedOut:
                    if (ms != INFINITE && GetTickCount64() >= end) return Woken::Time;
                    break;
            }
        }
    }
    bool MayAct() override { return !turn_.quitSeen && CycleOnThread::MayAct(); }
};

// The drag keeps its plain sleeps: 2.5 s is under the five seconds after which Windows calls a window hung,
// and nothing may come between its press and its release. Only its wait for a worker's clicks to end
// handles messages.
class PinActorOnMainThread final : public PinActor, MainThreadInput {
public:
    PinActorOnMainThread(MainThreadTurn& turn, const Text& title, std::atomic<HWND>& desktopWindow, Run* current)
        : MainThreadInput(turn), title_(title), desktopWindow_(desktopWindow), current_(current),
          stopsBefore_(turn.stops) {}
    // 结束挂机 pressed while the drag waits for a worker's clicks is the player's last word: no drag then.
    bool HoldInput() override {
        if (turn_.quitSeen || WaitForSingleObject(turn_.ending, 0) != WAIT_TIMEOUT) return false;
        Holding(true);
        HANDLE objects[2] = {turn_.input.Mutex(), turn_.ending};
        const WaitResult woke = WaitHandlingMessages(objects, 2, INFINITE);
        if (woke.end == WaitEnd::Quit) turn_.quitSeen = true;
        if (woke.end == WaitEnd::Signalled && woke.index == 0) {
            if (turn_.stops == stopsBefore_) return true;
            ReleaseMutex(turn_.input.Mutex());
        }
        Holding(false);
        return false;
    }
    void ReleaseInput() override { Release(); }
    void LookUpWindows() override {
        view_ = FindGameView(title_);
        desktopWindow_.store(FindDesktopWindow());
        // A run playing turns to the table pinned, as its next check finds it.
        if (current_) current_->UseView(view_);
    }
    // Without a stop key, plain sleeps. With one, the wait also wakes for a hot key in the queue, and the
    // stop key ends the drag there: a button held down is released at once, and nothing else of the drag
    // is made. The key's message stays in the queue for the stop that follows.
    void Pause(std::uint32_t ms) override {
        if (cut_) return;
        if (turn_.stopKey == 0) return SleepMs(ms);
        const ULONGLONG end = GetTickCount64() + ms;
        for (;;) {
            if (StopKeyWaiting()) return Cut();
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return;
            MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_HOTKEY, 0);
        }
    }
    void MoveToGameView(Point point) override {
        if (cut_) return;
        const Point scaled = TableOffset(view_, point);
        Mouse().Own(OwnInputKind::CursorMoves, [&] { MoveCursorTo(view_, scaled.x, scaled.y); });
    }
    void MoveToDesktop(Point point) override {
        if (cut_) return;
        const HWND desktop = desktopWindow_.load();
        const Point at = DropInDesktop(LookAtScreens(desktop), point);
        Mouse().Own(OwnInputKind::CursorMoves, [&] { MoveCursorTo(desktop, at.x, at.y); });
    }
    void PressLeft() override {
        if (cut_) return;
        Mouse().Own(OwnInputKind::CursorStays, [] { MouseButtonAction(1, 3); });
        pressed_ = true;
    }
    void ReleaseLeft() override {
        if (!pressed_) return;
        Mouse().Own(OwnInputKind::CursorStays, [] { MouseButtonAction(1, 4); });
        pressed_ = false;
    }
    bool WasCut() const { return cut_; }
    // Posted to the game's thread, never waited for: a game that does not answer must not hold the tool.
    void ClearGameViewTopmost() override {
        SetWindowPos(view_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_ASYNCWINDOWPOS);
    }
    HWND View() const { return view_; }

private:
    const Text& title_;
    std::atomic<HWND>& desktopWindow_;
    Run* current_;
    // Only a hot key in the queue is looked at: peeking at every wake would also run the messages other
    // threads send, in the middle of the drag.
    bool StopKeyWaiting() const {
        if (!(HIWORD(GetQueueStatus(QS_HOTKEY)) & QS_HOTKEY)) return false;
        MSG message;
        return PeekMessageW(&message, nullptr, WM_HOTKEY, WM_HOTKEY, PM_NOREMOVE) &&
               static_cast<int>(message.wParam) == turn_.stopKey;
    }
    void Cut() {
        ReleaseLeft();
        cut_ = true;
    }

    const std::uint32_t stopsBefore_;
    HWND view_ = nullptr;
    bool pressed_ = false;
    bool cut_ = false;
};

}  // namespace

bool WaitForWorkers(std::uint32_t ms) { return LiveWorkers().WaitForNone(ms); }

namespace {

HANDLE StartCounted(DWORD(WINAPI* routine)(void*), const std::shared_ptr<Run>& run) {
    auto* handOver = new std::shared_ptr<Run>(run);
    // Counted before it exists, so that the exit's wait cannot miss a worker that has not run yet.
    LiveWorkers().Add();
    HANDLE thread = StartThread(routine, handOver);
    if (!thread) {
        delete handOver;
        LiveWorkers().Remove();
    }
    return thread;
}

}  // namespace

HANDLE StartCheckWorker(const std::shared_ptr<Run>& run) { return StartCounted(WorkerRoutine, run); }

HANDLE StartBackgroundWorker(const std::shared_ptr<Run>& run) { return StartCounted(BackgroundRoutine, run); }

void CheckOnMainThread(MainThreadTurn& turn, const std::shared_ptr<Run>& run) {
    MainThreadCycle cycle(turn, run);
    RunCheckCycle(cycle);
}

HWND PinOnMainThread(MainThreadTurn& turn, const Text& title, std::atomic<HWND>& desktopWindow, Run* current,
                     bool& cut) {
    PinActorOnMainThread pin(turn, title, desktopWindow, current);
    RunPinSequence(pin);
    cut = pin.WasCut();
    return pin.View();
}

}  // namespace vesk::automation
