// A check's report costs it a lock and a push: the clock is read there, the words, the file and the disk
// are the writer thread's. Lines are written as they come and flushed to the disk once a minute, at every end
// of play and at the program's end, so that a power cut loses at most the last minute.
#include "app/PlayRecorder.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "app/PlayReports.h"
#include "automation/core/NoticeTitles.h"
#include "runtime/core/Fatal.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

using automation::Moment;
using automation::PlayRecord;

// Counted in events, not lines: with 4096 waiting, the next event is counted in dropped_ instead
// of queued.
constexpr std::size_t queueBound = 4096;
// Serves twice: as the longest sleep of the writer when nothing comes, and as the age of the last
// flush at which Write flushes again.
constexpr std::uint64_t flushEveryMs = 60'000;
// A folder that could not be written is tried again this long after, without a second notice.
constexpr std::uint64_t retryAfterMs = 60'000;

std::atomic<bool> holdWriter{false};

automation::Date DayOf(const SYSTEMTIME& t) { return {t.wYear, t.wMonth, t.wDay}; }

// The char-by-char widening holds because day names are ASCII; a name with other characters would
// need a real conversion.
std::wstring DayFile(const std::wstring& folder, const SYSTEMTIME& day) {
    const std::string name = automation::DayFileName(DayOf(day));
    return folder + L"\\" + std::wstring(name.begin(), name.end());
}

// Text is GBK inside the program and UTF-8 in the file, with UTF-16 as the step between.
std::string Utf8FromGbk(std::string_view gbk) { return Utf8FromWide(WideFromGbk(gbk)); }

// Rounds a day's file already holds, from an earlier start of the program that day.
std::uint32_t CountRounds(HANDLE file) {
    // A file that is empty, cannot be measured or is over twice the day limit counts as 0 rounds
    // rather than being read whole into memory. This moves the file pointer, which does no harm to
    // later writes: the handle has append access, so they land at the end.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > 2 * automation::recordDayLimit) {
        return 0;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    LARGE_INTEGER start{};
    DWORD read = 0;
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
        !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return 0;
    }
    // A short read leaves zero bytes at the tail; cut them so that the search sees just what came
    // from the file.
    bytes.resize(read);
    std::uint32_t rounds = 0;
    // The two wordings are a round clicked and a round posted, the same two that WriteLines
    // counts; change them together or the count after a restart will differ. The leading tab keeps
    // the words from matching in the middle of other text.
    for (const char* words : {"\t点击了一局：", "\t发送了一局："}) {
        const std::string needle = Utf8FromGbk(words);
        for (std::size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) ++rounds;
    }
    return rounds;
}

}  // namespace

PlayRecorder::PlayRecorder(std::vector<std::wstring> folders, Text version) : folders_(std::move(folders)) {
    // A first answer for Folder() until the writer opens a file; Open then puts in the folder that
    // really took it.
    if (!folders_.empty()) folder_ = folders_.front() + L"\\记录";
    // Queued before the thread exists, so the program's start is the first event the writer takes.
    // The thread is created last because it uses the members at once.
    Queue([version](PlayRecord& record, const Moment& at) { return record.ProgramStarted(at, version); });
    thread_.reset(CreateThread(nullptr, 0, &PlayRecorder::WriterThread, this, 0, nullptr));
}

PlayRecorder::~PlayRecorder() {
    // If End has already run, the line queued here is refused and the first reason stands; the
    // wait then returns at once when the writer has finished.
    End(EndReason(), 2000);
    if (thread_) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ending_ = true;
        }
        changed_.notify_all();
        // A writer stuck on the disk keeps its thread: the object goes, the thread ends with the process.
        if (WaitForSingleObject(thread_.get(), 2000) != WAIT_OBJECT_0) TerminateThread(thread_.get(), 0);
    }
}

DWORD WINAPI PlayRecorder::WriterThread(void* self) {
    static_cast<PlayRecorder*>(self)->Write();
    return 0;
}

void PlayRecorder::HoldWriterForTests(bool hold) { holdWriter.store(hold); }

// The one way in for events. `lines` runs later on the writer thread, so callers capture their
// arguments by value, and whatever it touches through `this` (tables_, mouseTable_, nextEnd_)
// belongs to that thread and needs no lock. Changes of that state go through the queue too, and so
// take effect in order with the events around them.
void PlayRecorder::Queue(std::function<Lines(PlayRecord&, const Moment&)> lines, bool flush) {
    // Stamped here, not when written: an event from 23:59:59 that is written after midnight still
    // goes into its own day's file. The stamp precedes the lock, so events from two threads may be
    // queued slightly out of time order.
    Event event{};
    GetLocalTime(&event.local);
    event.ms = GetTickCount64();
    event.lines = std::move(lines);
    event.flush = flush;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (ending_) return;
        // A writer held up far behind play: the newest lines go, the count of them is kept for one line.
        if (queue_.size() >= queueBound) {
            ++dropped_;
            return;
        }
        queue_.push_back(std::move(event));
    }
    // Notified after the lock is released, so the woken writer does not run straight into it.
    changed_.notify_one();
}

void PlayRecorder::Started(HWND) {
    // tables_, background_ and tableInUse_ are read when the writer gets here, so they hold what
    // the last Tables call queued before this start said. Background play starts the whole list,
    // foreground play the first table alone.
    Queue([this](PlayRecord& record, const Moment& at) {
        if (background_) return record.PlayStarted(at, tables_, true);
        return record.PlayStarted(at, {tableInUse_}, false);
    });
}

void PlayRecorder::Stopped() {
    Queue(
        [this](PlayRecord& record, const Moment& at) {
            // The exchange puts Player back, so a reason from NextEndIs serves one end: after
            // NextEndIs(Unticked), the first Stopped is Unticked and the next is Player again.
            const automation::PlayEnd why = std::exchange(nextEnd_, automation::PlayEnd::Player);
            return record.PlayEnded(at, why, std::exchange(nextEndWords_, Text()));
        },
        true);
}

void PlayRecorder::RoundClicked() {
    // A click carries no table name, so it is put down to mouseTable_. The last argument tells a
    // clicked round (false) from a posted one (true, in TableChanged).
    Queue([this](PlayRecord& record, const Moment& at) { return record.RoundPlayed(at, mouseTable_, false); });
}

void PlayRecorder::ClickSkipped(automation::Spot, automation::PressVerdict why, const Text& inTheWay) {
    Queue([this, why, inTheWay](PlayRecord& record, const Moment& at) {
        return record.PressHeldBack(at, mouseTable_, why, inTheWay);
    });
}

void PlayRecorder::PlayerBusy(bool busy) {
    Queue([this, busy](PlayRecord& record, const Moment& at) { return record.PlayerPause(at, mouseTable_, busy); });
}

void PlayRecorder::TableChanged(const Text& title, automation::TableEvent event) {
    using automation::TableEvent;
    switch (event) {
        case TableEvent::RoundPosted:
            Queue([title](PlayRecord& record, const Moment& at) { return record.RoundPlayed(at, title, true); });
            break;
        case TableEvent::FellBack:
            // From here on clicks, held-back presses and pauses are put down to this table, as
            // these reports do not name one themselves.
            Queue([this, title](PlayRecord& record, const Moment& at) {
                mouseTable_ = title;
                return record.FellBack(at, title);
            });
            break;
        case TableEvent::StoppedNoRead:
        case TableEvent::StoppedNoMouse:
            // Both causes are recorded as the one end, Unreadable, and flushed like any other end
            // of play.
            Queue(
                [title](PlayRecord& record, const Moment& at) {
                    return record.TableEnded(at, title, automation::PlayEnd::Unreadable);
                },
                true);
            break;
        default:
            // The rest reach the record as the notices they raise.
            break;
    }
}

void PlayRecorder::Tables(const std::vector<Text>& tables, bool background) {
    // The old tables_ and background_ must be compared before they are replaced below. With A and
    // B playing and a new list of B and C, A is ended as Unticked and PlayStarted then gets B and
    // C.
    Queue([this, tables, background](PlayRecord& record, const Moment& at) {
        Lines lines;
        // Ticked or unticked while background play goes on: that table starts or stops, the others play on.
        if (background && background_ && record.Playing()) {
            for (const Text& playing : record.TablesPlaying()) {
                if (std::find(tables.begin(), tables.end(), playing) != tables.end()) continue;
                for (automation::RecordLine& line : record.TableEnded(at, playing, automation::PlayEnd::Unticked)) {
                    lines.push_back(std::move(line));
                }
            }
            for (automation::RecordLine& line : record.PlayStarted(at, tables, true)) lines.push_back(std::move(line));
        }
        tables_ = tables;
        background_ = background;
        tableInUse_ = tables.empty() ? Text() : tables.front();
        // A table that fell back keeps the mouse while it plays.
        if (!background || !record.Playing() ||
            std::find(tables.begin(), tables.end(), mouseTable_) == tables.end()) {
            mouseTable_ = tableInUse_;
        }
        return lines;
    });
}

void PlayRecorder::NextEndIs(automation::PlayEnd why, Text words) {
    // Writes no line, it only sets what the next Stopped will use; so it has to be called before
    // that end is reported.
    Queue([this, why, words](PlayRecord&, const Moment&) {
        nextEnd_ = why;
        nextEndWords_ = words;
        return Lines{};
    });
}

void PlayRecorder::NoticeRaised(const Text& table, const automation::Notice& notice) {
    Queue([table, notice](PlayRecord& record, const Moment& at) { return record.NoticeRaised(at, table, notice); });
}

void PlayRecorder::NoticeOver(const Text& table, const automation::Notice& notice) {
    Queue([table, notice](PlayRecord& record, const Moment& at) { return record.NoticeOver(at, table, notice); });
}

void PlayRecorder::ChoiceSaved(const Text& what) {
    Queue([what](PlayRecord& record, const Moment& at) { return record.ChoiceSaved(at, what); });
}

void PlayRecorder::AlertTold(const Text& what) {
    Queue([what](PlayRecord& record, const Moment& at) { return record.AlertTold(at, what); });
}

// The line is queued before ending_ is set, since Queue refuses everything afterwards. An event
// from another thread may slip in between the two and is still written. A second call adds nothing
// and merely waits for written_.
void PlayRecorder::End(automation::ProgramEnd why, DWORD ms) {
    Queue([why](PlayRecord& record, const Moment& at) { return record.ProgramEnded(at, why); }, true);
    std::unique_lock<std::mutex> guard(lock_);
    ending_ = true;
    changed_.notify_all();
    // The wait gives up the lock, which the writer needs to take the queue and to set written_.
    // When `ms` runs out it returns all the same, with the lines perhaps not on the disk.
    changed_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return written_; });
}

// The order is the rule: a runtime error outranks a session ending, which outranks 退出. The two
// flags are atomics, so no lock is taken here.
automation::ProgramEnd PlayRecorder::EndReason() const {
    if (RuntimeErrorRaised()) return automation::ProgramEnd::RuntimeError;
    if (sessionEnding_.load()) return automation::ProgramEnd::SessionEnd;
    return exitChosen_.load() ? automation::ProgramEnd::Exit : automation::ProgramEnd::Closed;
}

std::wstring PlayRecorder::Folder() const {
    // The writer changes folder_ in Open, so it is copied under the lock.
    std::lock_guard<std::mutex> guard(lock_);
    return folder_;
}

// The path for the present day; the file need not exist yet.
std::wstring PlayRecorder::TodayFile() const {
    SYSTEMTIME today;
    GetLocalTime(&today);
    return DayFile(Folder(), today);
}

// The writer's loop: take the whole queue, write it without the lock, flush if due, and leave once
// the end is on its way to the disk. A wake with nothing queued, after a minute's quiet, is what
// flushes the last lines of a lull.
void PlayRecorder::Write() {
    for (;;) {
        std::deque<Event> taken;
        bool ending = false;
        std::uint32_t dropped = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait_for(guard, std::chrono::milliseconds(flushEveryMs),
                              [this] { return (!queue_.empty() || ending_) && !holdWriter.load(); });
            if (holdWriter.load()) continue;
            // The swap keeps the lock short, so Queue never waits for a file. ending_ is read
            // under the same lock: when it is true, nothing more can join the queue and `taken`
            // holds the last events.
            taken.swap(queue_);
            ending = ending_;
            dropped = std::exchange(dropped_, 0);
        }
        bool flush = false;
        for (const Event& event : taken) {
            const Moment at{{event.local.wHour, event.local.wMinute, event.local.wSecond}, event.ms};
            // The words are made here, in queue order, as record_ carries its state from one event
            // to the next.
            WriteLines(event.local, event.lines(record_, at));
            flush = flush || event.flush;
        }
        // Comes after the events that did fit, with the time of writing, since the dropped ones
        // left no stamp.
        if (dropped) {
            SYSTEMTIME now;
            GetLocalTime(&now);
            WriteLines(now, {{{now.wHour, now.wMinute, now.wSecond}, {},
                              "记录跟不上，少记了 " + std::to_string(dropped) + " 件事"}});
        }
        if (flush || ending || GetTickCount64() - lastFlushMs_ >= flushEveryMs) Flush();
        if (ending) {
            std::lock_guard<std::mutex> guard(lock_);
            if (queue_.empty()) {
                // Set after the Flush above, because End takes it to mean that the writer is done
                // with the disk.
                written_ = true;
                changed_.notify_all();
                return;
            }
        }
    }
}

void PlayRecorder::WriteLines(const SYSTEMTIME& day, const Lines& lines) {
    for (const automation::RecordLine& line : lines) {
        // The day is the event's own, so the first event past midnight closes yesterday's file and
        // opens a new one. When Open fails, the rest of these lines are given up.
        if (!file_ || day.wYear != fileYear_ || day.wMonth != fileMonth_ || day.wDay != fileDay_) {
            if (!Open(day)) return;
        }
        std::string bytes = Utf8FromGbk(automation::LineText(line)) + "\r\n";
        // budget_ is there whenever file_ is, as Open sets both. The size is that of the UTF-8
        // bytes with the line end, which is what the file grows by. On Full, the line is replaced
        // by one saying the day is full.
        switch (budget_->Take(bytes.size())) {
            case automation::DayBudget::Verdict::Write: break;
            case automation::DayBudget::Verdict::Full:
                bytes = Utf8FromGbk(automation::LineText(automation::DayFullLine(line.at))) + "\r\n";
                break;
            case automation::DayBudget::Verdict::Drop: continue;
        }
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size()) {
            // A short write can come without an error code, and then ERROR_WRITE_FAULT stands in
            // for the 0.
            const DWORD error = GetLastError();
            Fault(DayFile(Folder(), day), error ? error : ERROR_WRITE_FAULT);
            // Without a file the next line goes through Open again, which refuses until
            // retryAfterMs has passed since the fault.
            file_.reset();
            return;
        }
        unflushed_ = true;
        if (line.what.rfind("点击了一局：", 0) == 0 || line.what.rfind("发送了一局：", 0) == 0) {
            roundsToday_.store(++fileRounds_);
        }
    }
}

// Makes file_ the file of `day` in the first folder that takes it, and sets the round count and
// budget from what the file already holds. On false there is no open file, and the caller drops
// its lines.
bool PlayRecorder::Open(const SYSTEMTIME& day) {
    // The old day's last lines must reach the disk before their handle is closed; afterwards there
    // is nothing left to flush them through.
    Flush();
    file_.reset();
    const std::uint64_t now = GetTickCount64();
    // 0 means no fault is pending. After a fault at tick 100000, calls before tick 160000 return
    // here without touching the disk.
    if (lastFaultMs_ && now - lastFaultMs_ < retryAfterMs) return false;
    // Stands if there is no folder to try at all.
    DWORD error = ERROR_PATH_NOT_FOUND;
    std::wstring tried;
    for (const std::wstring& place : folders_) {
        const std::wstring folder = place + L"\\记录";
        const std::wstring path = DayFile(folder, day);
        if (tried.empty()) tried = path;
        // %APPDATA%\VeskAutoPlay exists only once a choice went there.
        CreateDirectoryW(place.c_str(), nullptr);
        // A failure to make `place` shows up here, which is why the call above goes unchecked. A
        // folder that is already there is the usual case.
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            error = GetLastError();
            continue;
        }
        // Others may read it (Notepad) while it grows; a power cut leaves whatever reached the disk.
        const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            continue;
        }
        // Owned from here, so that a `continue` below closes it before the next folder is tried.
        UniqueHandle file(opened);
        LARGE_INTEGER size{};
        GetFileSizeEx(file.get(), &size);
        // The file's last byte tells AppendStart how an earlier run left it; 0 stands for an empty
        // file or a byte that could not be read.
        char last = 0;
        if (size.QuadPart > 0) {
            LARGE_INTEGER at{};
            at.QuadPart = size.QuadPart - 1;
            DWORD read = 0;
            if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) || !ReadFile(file.get(), &last, 1, &read, nullptr)) {
                last = 0;
            }
        }
        fileRounds_ = CountRounds(file.get());
        roundsToday_.store(fileRounds_);
        const std::string start = automation::AppendStart(static_cast<std::uint64_t>(size.QuadPart), last);
        DWORD written = 0;
        if (!start.empty() && !WriteFile(file.get(), start.data(), static_cast<DWORD>(start.size()), &written, nullptr)) {
            error = GetLastError();
            continue;
        }
        // Counts what is already in the file, so a restart does not bring a fresh allowance: 1000
        // bytes there and 2 written as the start leave the budget at 1002.
        budget_ = std::make_unique<automation::DayBudget>(static_cast<std::uint64_t>(size.QuadPart) + start.size());
        // Handed over after the last step that can fail, so a file_ that is set is ready for
        // WriteLines.
        file_ = std::move(file);
        fileYear_ = day.wYear, fileMonth_ = day.wMonth, fileDay_ = day.wDay;
        lastFaultMs_ = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            folder_ = folder;
        }
        // Once in a run, at the first file opened, and not again at midnight.
        if (!oldDaysRemoved_) {
            oldDaysRemoved_ = true;
            RemoveOldDays(folder, day);
        }
        return true;
    }
    Fault(tried, error);
    return false;
}

void PlayRecorder::Flush() {
    if (file_ && unflushed_) FlushFileBuffers(file_.get());
    // The time moves on even with nothing to flush, so an idle writer does not come back for it on
    // each wake.
    unflushed_ = false;
    lastFlushMs_ = GetTickCount64();
}

// Said once: the record is a help, play goes on without it.
void PlayRecorder::Fault(const std::wstring& path, DWORD error) {
    // Set on each fault, told or not, since Open counts its minute from the latest one.
    lastFaultMs_ = GetTickCount64();
    // 0 is kept for "no fault", so a tick of exactly 0 is moved to 1.
    if (lastFaultMs_ == 0) lastFaultMs_ = 1;
    if (faultTold_) return;
    faultTold_ = true;
    // Runs on the writer thread; ReportNotice posts a copy to the tray's window and does not wait
    // for it to be shown.
    ReportNotice(automation::MakeNotice(automation::NoticeKind::RecordNotWritten,
                                        "挂机记录写不进“" + GbkFromWide(path) + "”（Windows 错误 " +
                                            std::to_string(error) + "）。挂机照常进行，只是这段时间没有记录。"));
}

// Only files named as days, in the record's own folder: nothing else there is the tool's to remove.
void PlayRecorder::RemoveOldDays(const std::wstring& folder, const SYSTEMTIME& today) {
    // Names are gathered first and files deleted after the search is closed, so the folder does
    // not change under FindNextFileW. Which days are too old is for DayFilesToRemove to say.
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = found.cFileName;
        // Day names are ASCII; anything else is not one of ours.
        if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; })) {
            // Narrowing loses nothing here, as the test above let through ASCII alone.
            names.emplace_back(name.begin(), name.end());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::string& name : automation::DayFilesToRemove(names, DayOf(today))) {
        // The result is not looked at: a file that is still in use stays, and a later start of the
        // program finds it again.
        DeleteFileW((folder + L"\\" + std::wstring(name.begin(), name.end())).c_str());
    }
}

}  // namespace vesk
