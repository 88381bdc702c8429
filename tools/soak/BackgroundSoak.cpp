// Under Wine a table's own picture can only be read in the process that made the table, so this soak hosts
// Play and both tables itself, each table on a thread of its own; the covers are windows of another process,
// as a chat window over the game is. The program's own record of play listens beside the soak's observer,
// writing into a folder of the soak's own, and is held at the end to the rounds each table got.
#include "tools/soak/BackgroundSoak.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/PlayListeners.h"
#include "app/PlayRecorder.h"
#include "automation/core/BackgroundPlay.h"
#include "automation/core/Timeline.h"
#include "automation/win/Play.h"
#include "harness/CoverProcess.h"
#include "harness/StandinProtocol.h"
#include "harness/TableThread.h"
#include "harness/WineTest.h"
#include "recognition/Recognizer.h"
#include "runtime/win/TextConvert.h"
#include "tools/soak/BackgroundAudit.h"
#include "tools/soak/RecordCheck.h"
#include "tools/soak/SoakDriver.h"
#include "tools/soak/SoakTrace.h"
#include "tools/soak/ToolFigures.h"
#include "version.h"

namespace vesk::soak {
namespace {

using automation::TableEvent;
using test::TableOnItsThread;
using test::TableRecord;

constexpr int tableCount = 2;
// Side by side and apart on a 1920 x 1080 screen: neither covers the other's probe or click points.
constexpr POINT places[tableCount] = {{0, 0}, {900, 120}};
const std::wstring titles[tableCount] = {standin::tableTitle, L"百人牛牛 \uFF3B 1000入场 - 第 2 桌 \uFF3D"};

// What the runs told, per table, from their own threads.
class Told final : public automation::PlayObserver {
public:
    explicit Told(std::array<Text, tableCount> titles) : titles_(std::move(titles)) {}
    void Pinned(HWND) override {}
    void Started(HWND) override {}
    void Stopped() override {}
    void Checked(HWND) override {}
    void RoundClicked() override { ++clickedWithMouse; }
    void TableChanged(const Text& title, TableEvent event) override {
        for (int i = 0; i < tableCount; ++i) {
            if (title != titles_[i]) continue;
            if (event == TableEvent::RoundPosted) ++posted[i];
            if (event == TableEvent::FellBack || event == TableEvent::StoppedNoRead ||
                event == TableEvent::StoppedNoMouse) ++fellBack[i];
            if (event == TableEvent::NoEffect) ++noEffect[i];
        }
    }
    void NeedPin() override { ++needPin; }

    std::array<std::atomic<int>, tableCount> posted{}, fellBack{}, noEffect{};
    std::atomic<int> clickedWithMouse{0}, needPin{0};

private:
    std::array<Text, tableCount> titles_;
};

struct Counts {
    int arms = 0, disarms = 0, covers = 0, starts = 0, stops = 0;
};

class BackgroundSoak : SoakDriver {
public:
    BackgroundSoak(unsigned seed, bool keep) : SoakDriver(seed), keep_(keep) {}

    int Run(double minutes) {
        for (int i = 0; i < tableCount; ++i) {
            standin::TableOptions options;
            options.plays = true;  // a round delivered takes the trigger away, as the game's next phase does
            tables_[i] = std::make_unique<TableOnItsThread>(places[i], false, titles[i], options);
            if (!tables_[i]->Ready()) return Fail(" a stand-in table did not open");
        }
        if (!folder_.Made()) return Fail(" no folder of the soak's own for the record of play");
        told_ = std::make_unique<Told>(std::array<Text, tableCount>{tables_[0]->Title(), tables_[1]->Title()});
        recorder_ = std::make_unique<PlayRecorder>(std::vector<std::wstring>{folder_.Path()}, VESK_VERSION_TEXT);
        listeners_.Add(*told_);
        listeners_.Add(*recorder_);
        play_.SetObserver(&listeners_);
        play_.SetMode(automation::PlayMode::Background);
        play_.SetProbeInView(automation::probePoint);  // the point the pin learns for a table at the corner
        play_.UseTables({tables_[0]->Title(), tables_[1]->Title()});
        // As the icon tells it: the tables of background play, which each start of play names in the record.
        recorder_->Tables({tables_[0]->Title(), tables_[1]->Title()}, true);
        SetCursorPos(1900, 1060);
        test::PumpFor(500);  // where the display has put it by now
        GetCursorPos(&cursorRest_);

        // Warm-up: a round of each table and a stop and start, so that whatever is made once on first use
        // exists before the first figures are taken.
        // Taken with play stopped, as the end's are: each run keeps its table's picture while it plays.
        Start();
        for (auto& t : tables_) Arm(*t);
        Watch(3500);
        Stop();
        Watch(500);
        const ToolFigures first = ReadFigures(GetCurrentProcess());
        std::printf("start: %s\n", Describe(first).c_str());
        std::fflush(stdout);
        Start();

        const ULONGLONG begin = GetTickCount64();
        const ULONGLONG end = begin + static_cast<ULONGLONG>(minutes * 60000);
        ULONGLONG nextReport = begin + 60000;
        // The minutes' figures with play stopped and its threads gone, as the start's and the end's are taken;
        // a minute in play is none (each run keeps its table's picture while it plays).
        std::vector<std::optional<ToolFigures>> stoppedPerMinute;
        while (GetTickCount64() < end) {
            Step();
            Watch(Between(200, 2500));
            if (GetTickCount64() >= nextReport) {
                nextReport += 60000;
                const bool stopped = play_.Runs().empty() && automation::WaitForWorkers(0);
                const ToolFigures now = ReadFigures(GetCurrentProcess());
                stoppedPerMinute.push_back(stopped ? std::optional<ToolFigures>(now) : std::nullopt);
                std::printf("minute %llu: table 1 %d rounds, table 2 %d rounds; %s%s\n",
                            static_cast<unsigned long long>((GetTickCount64() - begin) / 60000), told_->posted[0].load(),
                            told_->posted[1].load(), Describe(now).c_str(), stopped ? " (stopped)" : "");
                std::fflush(stdout);
            }
        }

        // Quiet again: no cover, no trigger, no run.
        for (auto& c : covers_) Uncover(c);
        for (auto& t : tables_) Disarm(*t);
        Stop();
        const bool workersEnded = automation::WaitForWorkers(5000);
        Watch(3000);  // clicks posted before the stop reach the tables' logs
        const ULONGLONG endMs = GetTickCount64();
        const ToolFigures last = ReadFigures(GetCurrentProcess());
        std::printf("end:   %s\n", Describe(last).c_str());
        stoppedPerMinute.push_back(last);

        // The program's end as a closed main window ends it: every line written and flushed before it is read.
        recorder_->End(automation::ProgramEnd::Closed, 5000);

        std::printf("actions: %d arm, %d disarm, %d cover, %d start, %d stop\n", counts_.arms, counts_.disarms,
                    counts_.covers, counts_.starts, counts_.stops);
        std::string failure;
        std::vector<SeenTable> seen;
        Trace trace(clock_);
        trace.AddEvents(playLog_, "soak");
        trace.AddRecord(folder_.Path() + L"\\记录");
        for (int i = 0; i < tableCount; ++i) {
            const std::vector<TableRecord> records = tables_[i]->Records();
            trace.AddEvents(records, "table " + std::to_string(i + 1));
            const TableAudit audit = AuditBackgroundTable(records, playLog_, endMs);
            seen.push_back({WideFromGbk(tables_[i]->Title()), {}, {}});
            for (const std::uint64_t at : audit.roundsAt) seen.back().roundsAtMs.push_back(clock_.At(at));
            std::printf("table %d: %zu presses, %zu rounds (%d told as posted), %zu cut by a stop, %zu lost, "
                        "%zu stray; trigger in play %llu s; %d fall back, %d no-effect notice\n",
                        i + 1, audit.presses, audit.rounds, told_->posted[i].load(), audit.cutByStop, audit.lost,
                        audit.strays.size(), static_cast<unsigned long long>(audit.triggerMs / 1000),
                        told_->fellBack[i].load(), told_->noEffect[i].load());
            for (const std::string& s : audit.strays) std::printf("  stray: %s\n", s.c_str());
            for (const std::string& s : audit.lostAt) std::printf("  lost: %s\n", s.c_str());
            const std::string table = " table " + std::to_string(i + 1) + ":";
            if (!audit.strays.empty()) failure += table + " stray presses;";
            if (audit.lost != 0) failure += table + " rounds lost;";
            if (audit.rounds == 0) failure += table + " no round was checked;";
            // A round is told as posted once both its clicks are; each must have reached the table.
            if (static_cast<int>(audit.rounds) != told_->posted[i].load()) {
                failure += table + " the rounds told as posted differ from the rounds it got;";
            }
            if (told_->fellBack[i] != 0) failure += table + " fell back to the foreground;";
        }
        std::printf("presses to the covers: %zu; cursor away from where it lay: %d of %d samples; "
                    "rounds clicked with the mouse: %d\n",
                    coverPresses_, cursorMoved_, cursorSamples_, told_->clickedWithMouse.load());
        if (coverPresses_ != 0) failure += " presses reached a cover;";
        if (cursorMoved_ != 0) failure += " the cursor moved;";
        if (told_->clickedWithMouse != 0) failure += " a round was clicked with the mouse;";
        if (told_->needPin != 0) failure += " play asked for a pin;";
        failure += CheckRecord(folder_.Path() + L"\\记录", seen);
        if (!workersEnded) failure += " a run's thread went on after 结束挂机;";
        if (first.handles == 0 || first.privateBytes == 0) failure += " the figures could not be read;";
        if (const std::string growth = GrowthBeyond(first, last); !growth.empty()) failure += " " + growth + ";";
        // A long run's own bound, like for like: the stopped minutes of its last hour.
        if (const std::optional<LateHour> hour = LastHourOf(stoppedPerMinute)) {
            failure += LastHourFailure(*hour, ", play stopped (each end the least of the stopped figures among " +
                                                  std::to_string(settledMinutes) + " minutes)");
        } else if (stoppedPerMinute.size() > lateWindowMinutes) {
            failure += " no minute with play stopped near an end of the last hour;";
        }
        if (!failure.empty() || keep_) {
            folder_.Keep();
            const std::wstring tracePath = folder_.Path() + L"\\soak-trace.txt";
            std::printf("the record of play is kept in: %s\n", Utf8FromWide(folder_.Path()).c_str());
            std::printf("the soak's trace of the run: %s\n",
                        trace.Write(tracePath) ? Utf8FromWide(tracePath).c_str() : "could not be written");
        }
        if (!failure.empty()) return Fail(failure);
        std::printf("soak: passed\n");
        return 0;
    }

    ~BackgroundSoak() {
        play_.Stop();
        automation::WaitForWorkers(3000);
        play_.SetObserver(nullptr);
    }

private:
    void Note(const char* kind) {
        TableRecord record;
        record.timeMs = GetTickCount64();
        record.kind = kind;
        record.button.push_back('-');  // assigning a literal trips a false -Wrestrict in GCC 12
        playLog_.push_back(record);
    }
    // 开始挂机 starts nothing while play runs; noted from before the press, as play may read from then on.
    void Start() {
        const bool idle = play_.Runs().empty();
        const ULONGLONG before = GetTickCount64();
        play_.Start();
        ++counts_.starts;
        if (idle && !play_.Runs().empty()) {
            Note("start");
            playLog_.back().timeMs = before;
        }
    }
    // Noted once it has returned: from then on no run may post a click.
    void Stop() {
        const bool running = !play_.Runs().empty();
        play_.Stop();
        ++counts_.stops;
        if (running) Note("stop");
    }
    void Arm(TableOnItsThread& table) {
        table.Arm(true);
        ++counts_.arms;
    }
    void Disarm(TableOnItsThread& table) {
        table.Arm(false);
        ++counts_.disarms;
    }

    // A window of another program over a table for a while: over the whole of it, or over one of its probe
    // and click points.
    struct Cover {
        std::unique_ptr<test::CoverProcess> window;
        ULONGLONG until = 0;
    };
    void CoverTable(int i) {
        RECT frame;
        GetWindowRect(tables_[i]->Frame(), &frame);
        RECT area = frame;
        if (Chance(0.6)) {
            const automation::Point spots[] = {automation::probePoint, automation::firstClickPoint,
                                               automation::secondClickPoint};
            const automation::Point at = spots[Between(0, 2)];
            POINT centre{at.x, at.y};
            ClientToScreen(tables_[i]->View(), &centre);
            const int half = Between(10, 80);
            area = RECT{centre.x - half, centre.y - half, centre.x + half, centre.y + half};
        }
        covers_[i].window = std::make_unique<test::CoverProcess>(area);
        covers_[i].until = GetTickCount64() + static_cast<ULONGLONG>(Between(1000, 20000));
        ++counts_.covers;
    }
    void Uncover(Cover& cover) {
        if (!cover.window) return;
        cover.window->Close();
        coverPresses_ += cover.window->Presses();
        cover.window.reset();
    }

    // Dispatches this thread's messages for `ms`, looking at the cursor all along.
    void Watch(DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        while (GetTickCount64() < end) {
            POINT p;
            GetCursorPos(&p);
            ++cursorSamples_;
            if (p.x != cursorRest_.x || p.y != cursorRest_.y) {
                if (++cursorMoved_ <= 5) {
                    std::printf("  cursor at (%ld, %ld), not (%ld, %ld), at %llu\n", p.x, p.y, cursorRest_.x, cursorRest_.y,
                                static_cast<unsigned long long>(GetTickCount64()));
                }
            }
            test::PumpFor(50);
        }
    }

    void Step() {
        for (auto& c : covers_) {
            if (c.window && GetTickCount64() >= c.until) Uncover(c);
        }
        const int i = Between(0, tableCount - 1);
        const double roll = Roll();
        if (roll < 0.30) {
            Arm(*tables_[i]);
        } else if (roll < 0.45) {
            Disarm(*tables_[i]);
        } else if (roll < 0.60) {
            if (!covers_[i].window) CoverTable(i);
        } else if (roll < 0.68) {
            Start();
        } else if (roll < 0.74) {
            Stop();
        }
    }

    // The record's folder and the clock offset, taken before play's first line.
    bool keep_ = false;
    SoakFolder folder_{L"vesk-soak-background"};
    LocalClock clock_;
    std::array<std::unique_ptr<TableOnItsThread>, tableCount> tables_;
    std::unique_ptr<Told> told_;
    // Ended after play lets go of the listeners (the destructor's body).
    std::unique_ptr<PlayRecorder> recorder_;
    PlayListeners listeners_;
    automation::Play play_;
    std::array<Cover, tableCount> covers_;
    std::vector<TableRecord> playLog_;
    std::size_t coverPresses_ = 0;
    POINT cursorRest_{};
    int cursorSamples_ = 0, cursorMoved_ = 0;
    Counts counts_;
};

}  // namespace

int RunBackgroundSoak(double minutes, unsigned seed, bool keep) {
    if (!BackgroundAuditSelfCheck()) {
        std::printf("soak: FAILED: the background click judge misjudges a known log\n");
        return 1;
    }
    recognizer = new 识图1类;
    int code = 0;
    {
        BackgroundSoak soak(seed, keep);
        code = soak.Run(minutes);
    }
    delete recognizer;
    recognizer = nullptr;
    return code;
}

}  // namespace vesk::soak
