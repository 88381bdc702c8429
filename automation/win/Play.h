// Unattended play: the object the program owns, with a run per table, the pin drag and the check cycle.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "automation/core/BackgroundPlay.h"
#include "automation/core/PlayLimits.h"
#include "automation/core/PlayStatus.h"
#include "automation/core/PressDecision.h"
#include "runtime/core/Bytes.h"
#include "runtime/win/Handles.h"

namespace vesk {
class WindowTimer;
}

namespace vesk::automation {

class KeyWatch;
struct MainThreadTurn;

// Clears or sets a window's always-on-top state; only the value of `topmost` counts.
void SetTopmost(HWND window, std::optional<bool> topmost = {});

// Waits up to `ms` for every worker of the process to end; false when one is still running. The workers use
// the process's recognizer, so the exit counts them all, whichever play started them.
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
    // A press at `spot` not made, and why; `inTheWay` (GBK: title, else class) names the window that lay over
    // the game when that is why.
    virtual void ClickSkipped(Spot /*spot*/, PressVerdict /*why*/, const Text& /*inTheWay*/) {}
    // A check found the trigger while the player was using the computer and held back (true), or a later
    // check did not have to (false); told when it changes.
    virtual void PlayerBusy(bool /*busy*/) {}
    // What a table played in the background found, named by its title (GBK); told when it changes, and for
    // every round posted.
    virtual void TableChanged(const Text& /*title*/, TableEvent /*event*/) {}
    // Background play was asked for before any pin had shown where the view holds the probe.
    virtual void NeedPin() {}
};

// What every sequence that uses the mouse shares, whichever run and thread it belongs to: the mutex that
// makes one sequence the owner at a time, how many loops of our own that would take a press (the icon's menu,
// a move or menu of the main window) are open, and the watch that tells the player's input from ours.
class MouseShare {
public:
    MouseShare();
    HANDLE Mutex() const { return mutex_.get(); }
    bool ModalLoopOpen() const { return modalLoops.load() > 0; }
    std::atomic<int> modalLoops{0};

    // Each input of our own goes through here: the system's last input time is looked at before it, and a
    // new time read right after it is ours as the system recorded it.
    template <class Inject>
    void Own(OwnInputKind kind, Inject inject) {
        std::lock_guard<std::mutex> lock(watchLock_);
        const std::optional<std::uint32_t> before = LastInputTick();
        watch_.Observe(before, CursorNow());
        inject();
        const std::uint32_t tick = GetTickCount();
        const std::optional<std::uint32_t> after = LastInputTick();
        watch_.OwnInput(tick, kind, after && after != before ? after : std::nullopt, CursorNow());
    }
    // The system's last input time looked at now, and how much longer the echo of our last move may take.
    void LookAtInput();
    std::uint32_t EchoAwaitedMs();
    // The player pressed something of the tool's own: what led up to it was no work elsewhere.
    void PlayerAskedTool();
    // Someone else's input within the last few seconds.
    bool PlayerActive();
    // The cursor was found away from where the tool put it: someone's hand, now.
    void CursorTakenAway();
    // A key went down at `tick`, seen by the watch of the keys.
    void KeyPressed(std::uint32_t tick);
    // Which rounds may begin, on every table and thread of the play.
    RoundGate rounds;

private:
    // None when the system could not say.
    static std::optional<std::uint32_t> LastInputTick();
    static std::optional<Point> CursorNow();
    UniqueHandle mutex_;
    std::mutex watchLock_;
    InputWatch watch_;
};

// One owner of the mouse at a time (a check's read and clicks, the pin drag), whichever thread runs it, so
// that no sequence moves the cursor between another's move and click. The mutex is shared with the runs'
// workers, which may outlive the play when the exit gives up waiting for them.
class InputTurn {
public:
    InputTurn();
    HANDLE Mutex() const { return mouse_->Mutex(); }
    MouseShare& Mouse() const { return *mouse_; }
    std::shared_ptr<MouseShare> Shared() const { return mouse_; }
    // The main thread waits for or holds the mouse (a check or the pin); main thread only.
    bool mainHolds = false;

private:
    std::shared_ptr<MouseShare> mouse_;
};

// Play of one table from its start to its stop: the workers started meanwhile and the main thread's checks
// of the timer's ticks share its stop, so that a stop ends every one of them. Shared with its workers, so it
// lives until the last of them has ended; every handle in it is closed then.
class Run {
public:
    using ObserverSlot = std::shared_ptr<std::atomic<PlayObserver*>>;
    Run(Text title, std::shared_ptr<MouseShare> mouse, std::shared_ptr<void> ending, HWND ownWindow,
        ObserverSlot observer);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const Text& Title() const { return title_; }
    HANDLE Stop() const { return stop_.get(); }
    HANDLE InputMutex() const { return mouse_->Mutex(); }
    MouseShare& Mouse() const { return *mouse_; }
    HANDLE Ending() const { return ending_.get(); }
    HWND OwnWindow() const { return ownWindow_; }
    bool Stopping() const;
    // The table the checks read and click from now on (none: null), and its frame, the one window a press may
    // land on (none: any "VeskGameFrameClass" window).
    void UseView(HWND view);
    // Whether the last check held back for the player; the observer is told when it changes.
    void HoldingBack(bool busy);
    // Keeps the newest worker's handle; the one it replaces serves nothing any more.
    void KeepWorker(HANDLE thread);
    // A start's check goes to the run's worker while one lives: it makes it once its own check is done,
    // cutting its rest short, as a second worker would have made it at once. True when it was handed over;
    // false when the caller is to start the worker (and then tell WorkerGone should that fail). Every thread
    // that comes and goes leaves memory of Wine's behind, as many as ever lived at once: one per run keeps
    // that count from growing with how fast 开始挂机 is pressed.
    bool HandCheckToWorker();
    // The worker's, after each check: whether another was asked for meanwhile; false when it is to end.
    bool TakeAskedCheck();
    void WorkerGone();
    // Set while a check waits for the living worker.
    HANDLE CheckAsked() const { return checkAsked_.get(); }
    template <class Report>
    void Tell(Report report) const {
        std::lock_guard<std::mutex> lock(tellLock_);
        if (silenced_) return;
        if (PlayObserver* o = observer_ ? observer_->load() : nullptr) report(*o);
    }
    // The run was stopped: nothing it finds from now on is told, so that no late word of it lands in what
    // the icon says of the play after it. Once this returns, no report of the run is on its way.
    void Silence();
    // The worker ended by itself, its run not stopped (a second table whose picture cannot be read).
    bool EndedByItself() const;

    // Single words shared between the main thread and the workers without locks.
    std::atomic<HWND> gameView{nullptr};        // the table the checks read and click
    std::atomic<HANDLE> workerThread{nullptr};  // the newest worker, closed with the run
    std::atomic<std::uint32_t> lastProbeColor{0};
    std::atomic<HWND> tableFrame{nullptr};
    std::atomic<int> checks{0};   // probe reads
    std::atomic<int> rounds{0};   // rounds with both presses made
    std::atomic<int> skipped{0};  // presses not made because another window lay over the game

    // Background play: where the view shows the probe, and which run plays in the foreground for a client
    // whose picture cannot be read (there is one mouse, so one such run). Set before the run's worker starts;
    // none for foreground play.
    struct Background {
        Point probeInView;
        std::shared_ptr<std::atomic<const Run*>> foregroundRun;
        bool mayUseMouse = false;  // the player allowed the fall back to the mouse for an unreadable picture
    };
    std::optional<Background> background;
    std::atomic<bool> fellBack{false};  // played in the foreground from now on
    std::atomic<int> posted{0};         // background rounds, both clicks posted
    // The worker of an earlier run of the same table that had not ended when this one started (a table that
    // stopped answering in the middle of its paint): this run's worker waits for it.
    UniqueHandle previousWorker;

private:
    Text title_;
    UniqueHandle stop_;
    std::shared_ptr<MouseShare> mouse_;
    std::shared_ptr<void> ending_;
    HWND ownWindow_;
    std::atomic<bool> holdingBack_{false};
    ObserverSlot observer_;  // the play's, emptied when the play ends
    mutable std::mutex tellLock_;
    std::mutex workerLock_;
    bool workerLives_ = false;  // a worker runs that will look for asked checks before it ends
    int checksAsked_ = 0;
    UniqueHandle checkAsked_;
    bool silenced_ = false;
};

// The play of the whole program: the table in use, the runs, the mouse's owner, the buttons pressed while
// the main thread holds the mouse. Its handlers run on the main thread (the form's buttons and timer, the
// icon's menu).
class Play {
public:
    // `timer`: the form's check timer, whose period the start sets (none: no ticks); `ownWindow`: our main
    // window, kept off the table and told apart from the game's windows.
    explicit Play(WindowTimer* timer = nullptr, HWND ownWindow = nullptr);
    // Ends every run and every worker's input; the system may sleep again.
    ~Play();
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;

    void AttachTimer(WindowTimer* timer) { timer_ = timer; }
    void SetOwnWindow(HWND window) { ownWindow_ = window; }
    HWND OwnWindow() const { return ownWindow_; }
    // One observer at a time; nullptr for none. The observer must outlive every worker.
    void SetObserver(PlayObserver* observer) { observer_->store(observer); }

    // The table (its title, GBK) that the pin and the start look up from now on. Checks already running keep
    // the view they were given until the next pin or start: their probe still sees the table pinned before.
    void UseTable(Text title) { table_ = std::move(title); }
    const Text& Table() const { return table_; }

    // Background play: how 开始挂机 plays, the tables it plays in the background (the first is also the table
    // of foreground play), and the view's point that shows the probe, learnt from the last pin or kept from
    // before. Changing the mode stops play; changing the tables while they play starts and stops their runs.
    void SetMode(PlayMode mode);
    PlayMode Mode() const { return mode_; }
    void UseTables(std::vector<Text> titles);
    const std::vector<Text>& Tables() const { return tables_; }
    void SetProbeInView(std::optional<Point> point) { probeInView_ = point; }
    // Whether a table whose picture cannot be read may be played with the mouse (the player's word), or
    // stops; for the runs started from now on.
    void AllowMouseFallBack(bool allowed) { mayUseMouse_ = allowed; }
    bool MouseFallBackAllowed() const { return mayUseMouse_; }
    std::optional<Point> ProbeInView() const { return probeInView_; }

    // The main window's buttons and timer.
    void Pin();
    // Plays the table in use; while a run plays, that run turns to it, as the form plays one table at a time.
    void Start();
    // Every run's stop, at once, even in the middle of a check's clicks: it starts no input, and the check it
    // ends makes no more.
    void Stop();
    void OnTick();

    // Plays `title` in a run of its own beside the others (a run that plays it already gets another check).
    Run& StartTable(const Text& title);
    // Ends that run alone; the others play on.
    void StopRun(const Run& run);
    // The run the form's buttons drive: the first one; null while idle.
    Run* CurrentRun() const { return runs_.empty() ? nullptr : runs_.front().get(); }
    const std::vector<std::shared_ptr<Run>>& Runs() const { return runs_; }
    // The desktop shell window the pin last looked up.
    std::atomic<HWND> desktopWindow{nullptr};

    // Limits: at most `rounds` rounds (0: any number) from each start of play on, none begun beyond them on
    // any table; the gate through which a limit due holds every new round and learns when none is in its
    // clicks.
    void LimitRounds(std::uint32_t rounds) { roundLimit_ = rounds; }
    RoundGate& Rounds() const { return input_.Mouse().rounds; }
    // The stop key's WM_HOTKEY identifier (0: none): seen in the queue during the pin's drag, it ends the
    // drag at once.
    void StopKeyIs(int id) { stopKey_ = id; }

    // Runs `action` on the main thread now, or, while the main thread holds the mouse for a check's clicks or
    // the pin drag (or waits for it), as soon as it lets go: for actions that start input or bring a window up.
    void AfterInput(std::function<void()> action);

    // A loop of our own that would swallow a press opens (the icon's menu, a move, size or system menu of the
    // main window) or ends; main thread only. While one is open a tick starts no check and no press is made;
    // the tick missed meanwhile runs when the last one ends, which was the player's doing on the tool.
    void EnterModalLoop();
    void ExitModalLoop();
    // Asks every worker to stop before its next input; used when the program ends.
    void End();
    // The event End() sets, for whoever must end play from a thread of its own without the play itself.
    HANDLE EndingEvent() const { return ending_.get(); }

    // Keeps the system and the display on from the start to the stop or the exit. Main thread only: the
    // state belongs to the thread that asks for it.
    void KeepAwake(bool on);

private:
    MainThreadTurn Turn();
    bool DeferredWhileHoldingInput(std::function<void()> action, bool startsInput);
    void RunDeferred();
    void CatchUpMissedTick();
    bool ShuttingDown() const;
    void StartIn(const std::shared_ptr<Run>& run, const Text& title);
    std::shared_ptr<Run> NewRun(const Text& title);
    void StartBackground();
    void StartBackgroundRun(const Text& title);
    void OpenRounds();
    void LearnProbe(HWND view);
    template <class Report>
    void Tell(Report report) const {
        if (PlayObserver* o = observer_->load()) report(*o);
    }

    WindowTimer* timer_;
    HWND ownWindow_;
    Text table_;
    PlayMode mode_ = PlayMode::Foreground;
    std::vector<Text> tables_;
    std::optional<Point> probeInView_;
    bool mayUseMouse_ = false;
    std::shared_ptr<std::atomic<const Run*>> foregroundRun_;
    Run::ObserverSlot observer_;
    // Set once when the program ends: every worker wakes from its pause and stops.
    std::shared_ptr<void> ending_;
    InputTurn input_;
    // The player's keys, told to the mouse's watch from the thread that made the play.
    std::unique_ptr<KeyWatch> keys_;
    std::vector<std::shared_ptr<Run>> runs_;  // empty while idle
    std::vector<std::shared_ptr<Run>> ended_;  // background runs stopped whose worker had not ended yet
    // Pressed during the main thread's input, run after it. A stop discards the starts and pins before it.
    struct Deferred {
        bool startsInput;  // 开始挂机 or 窗口固定
        std::function<void()> action;
    };
    std::vector<Deferred> deferred_;
    bool mainCheckRunning_ = false;  // a check of the timer runs on the main thread, its waits handling messages
    bool tickMissed_ = false;        // a tick came while the main thread was busy: the next check is due at once
    bool quitSeen_ = false;          // the quit message came through a wait: the window is gone
    std::uint32_t stops_ = 0;        // every stop of all play: what was pressed before one never runs
    std::uint32_t roundLimit_ = 0;
    int stopKey_ = 0;
    bool awake_ = false;
};

}  // namespace vesk::automation
