// The record of play on disk: a listener of play that hands every event, stamped with its time, to a writer
// thread of its own, which turns it into lines of today's file under 记录 and writes them there.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "automation/core/PlayRecord.h"
#include "automation/win/Play.h"
#include "runtime/win/Handles.h"

namespace vesk {

class PlayRecorder final : public automation::PlayObserver {
public:
    // `folders`: where the record's folder 记录 may go, in order (the settings file's folder first); the first
    // that can be written holds it. Writes the program's start, with `version`.
    PlayRecorder(std::vector<std::wstring> folders, Text version);
    // Ends the record as a closed program would, if End has not.
    ~PlayRecorder() override;
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;

    // What play tells, from any thread: queued, never waited on.
    void Pinned(HWND) override {}
    void Started(HWND) override;
    void Stopped() override;
    void Checked(HWND) override {}
    void RoundClicked() override;
    void ClickSkipped(automation::Spot spot, automation::PressVerdict why, const Text& inTheWay) override;
    void PlayerBusy(bool busy) override;
    void TableChanged(const Text& title, automation::TableEvent event) override;

    // What the icon knows, from the main thread. The tables played (GBK; the first is foreground play's).
    void Tables(const std::vector<Text>& tables, bool background);
    // The next end of play is for `why`, not the player's 结束挂机.
    void NextEndIs(automation::PlayEnd why, Text words = {});
    void NoticeRaised(const Text& table, const automation::Notice& notice);
    void NoticeOver(const Text& table, const automation::Notice& notice);
    void ChoiceSaved(const Text& what);
    void AlertTold(const Text& what);

    // Why the program is ending, as far as the icon knows: 退出 chosen, or the session ending (false when
    // Windows takes that back). Else the program's end is a closed main window.
    void ExitChosen() { exitChosen_.store(true); }
    void SessionEnding(bool ending) { sessionEnding_.store(ending); }
    // What the program's end is, seen from wherever it runs (an exit routine after a runtime error too).
    automation::ProgramEnd EndReason() const;

    // The program's end: its line and every line before it written and flushed, waiting at most `ms`; later
    // events are dropped. Safe from any thread and more than once (an exit routine may come after).
    void End(automation::ProgramEnd why, DWORD ms);

    // The folder 记录 the record goes to (or would), and today's file in it.
    std::wstring Folder() const;
    std::wstring TodayFile() const;
    // Rounds today's file holds, as far as written: read at a start, the rounds before that play.
    std::uint32_t RoundsToday() const { return roundsToday_.load(); }

    // Test seam: a writer thread that never takes an event, as a stuck disk would.
    static void HoldWriterForTests(bool hold);

private:
    using Lines = automation::PlayRecord::Lines;
    struct Event {
        SYSTEMTIME local;
        std::uint64_t ms;
        std::function<Lines(automation::PlayRecord&, const automation::Moment&)> lines;
        bool flush = false;
    };
    static DWORD WINAPI WriterThread(void* self);
    void Queue(std::function<Lines(automation::PlayRecord&, const automation::Moment&)> lines, bool flush = false);
    void Write();
    void WriteLines(const SYSTEMTIME& day, const Lines& lines);
    bool Open(const SYSTEMTIME& day);
    void Flush();
    void Fault(const std::wstring& path, DWORD error);
    void RemoveOldDays(const std::wstring& folder, const SYSTEMTIME& today);

    std::vector<std::wstring> folders_;
    std::atomic<bool> exitChosen_{false}, sessionEnding_{false};
    // The queue and what only the main thread and the queue's users share.
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Event> queue_;
    bool ending_ = false;  // no event taken after the program's end
    bool written_ = false; // the writer has written and flushed everything up to the end
    std::uint32_t dropped_ = 0;
    std::wstring folder_;  // the folder 记录 in use
    UniqueHandle thread_;

    // The writer thread's own.
    automation::PlayRecord record_;
    UniqueHandle file_;
    WORD fileYear_ = 0, fileMonth_ = 0, fileDay_ = 0;
    std::unique_ptr<automation::DayBudget> budget_;
    std::uint64_t lastFlushMs_ = 0;
    bool unflushed_ = false;
    bool faultTold_ = false;
    std::uint64_t lastFaultMs_ = 0;
    bool oldDaysRemoved_ = false;
    Text tableInUse_, mouseTable_;
    std::vector<Text> tables_;
    bool background_ = false;
    automation::PlayEnd nextEnd_ = automation::PlayEnd::Player;
    Text nextEndWords_;
    std::atomic<std::uint32_t> roundsToday_{0};
    std::uint32_t fileRounds_ = 0;
};

}  // namespace vesk
