// vesk_soak.exe: runs the real tool beside the stand-in table for a given time while the table is armed and
// disarmed, moved, minimised, restored, closed and reopened, the tool's start and stop buttons are pressed and
// a player moves the mouse and presses keys at random; then judges every click the table saw, how fast the
// main window answered all along and the tool's resource figures.
//   vesk_soak.exe [--minutes M] [--seed S] [--background] [--keep]
// With --background it soaks background play instead (tools/soak/BackgroundSoak.h). A failed run keeps the
// tool's folder with its record and the soak's trace of the run (soak-trace.txt); --keep keeps them after a
// pass too.
// The tool runs from a copy in a folder of the soak's own, so that the record of play it keeps beside itself
// holds this run alone, and the soak holds that record to what the table saw.
// Exit code 0: no stray click (none between 结束挂机 and the next 开始挂机, none within 3 s of the player's
// input), every answer of the main window
// in time, no growth beyond the bounds, the tool still ran and ended with 0, and its record of play names the
// table's rounds and no others, with every play ended and summed up as its lines say.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "harness/CoverProcess.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/WineTest.h"
#include "runtime/win/TextConvert.h"
#include "tools/soak/AuditSelfCheck.h"
#include "tools/soak/BackgroundSoak.h"
#include "tools/soak/ClickAudit.h"
#include "tools/soak/RecordCheck.h"
#include "tools/soak/SoakDriver.h"
#include "tools/soak/SoakTrace.h"
#include "tools/soak/ToolFigures.h"

namespace vesk::soak {
namespace {

using test::StandinTable;

// The pin is never pressed: its drag would need the cursor for 2.5 s and could be caught by a cycle's clicks.
// The table is opened or moved straight to the screen's corner instead, which is where the pin puts it.
constexpr POINT home{0, 0};

// The main window is asked (WM_NULL) every this often, and must answer each time within the bound: far from
// the five seconds after which Windows calls it hung, and far above what its own work takes.
constexpr DWORD answerSampleMs = 100;
constexpr double answerBoundMs = 1000;

// What a stray is shown with: longer before it than the player's quiet time, a little after.
constexpr std::int64_t strayContextBeforeMs = 4000;
constexpr std::int64_t strayContextAfterMs = 1500;

struct Options {
    double minutes = 2;
    unsigned seed = 0;
    bool background = false;
    bool keep = false;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    options.seed = static_cast<unsigned>(GetTickCount64());
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--minutes" && i + 1 < argc) {
            options.minutes = std::atof(argv[++i]);
        } else if (argument == "--seed" && i + 1 < argc) {
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--background") {
            options.background = true;
        } else if (argument == "--keep") {
            options.keep = true;
        } else {
            return std::nullopt;
        }
    }
    if (!(options.minutes > 0)) return std::nullopt;
    return options;
}

struct Counts {
    int arms = 0, disarms = 0, moves = 0, minimises = 0, restores = 0, closes = 0, opens = 0, starts = 0, stops = 0;
    int covers = 0;
    int players = 0, playerMoves = 0, playerKeys = 0;
};

class Soak : SoakDriver {
public:
    Soak(unsigned seed, bool keep) : SoakDriver(seed), keep_(keep) {}

    int Run(double minutes) {
        if (program_.empty()) return Fail(" the tool could not be copied into a folder of the soak's own");
        if (!Open(home, false)) return Fail(" the stand-in table did not start");
        if (!tool_.Ready()) return Fail(" the tool did not show its window");

        // Warm-up: one worker cycle and one on the main thread, so that whatever the tool makes once on first
        // use exists before the first figures are taken.
        Arm();
        Start();
        Watch(3500);
        Disarm();
        Watch(12500);
        const ToolFigures first = ReadFigures(tool_.Process());
        std::printf("start: %s\n", Describe(first).c_str());

        const ULONGLONG begin = GetTickCount64();
        const ULONGLONG end = begin + static_cast<ULONGLONG>(minutes * 60000);
        ULONGLONG nextReport = begin + 60000;
        std::vector<ToolFigures> perMinute;
        while (GetTickCount64() < end) {
            if (const auto code = tool_.Wait(0)) return Fail(" the tool ended during the soak, code " + std::to_string(*code));
            Step();
            Watch(Between(200, 2500));
            if (GetTickCount64() >= nextReport) {
                nextReport += 60000;
                perMinute.push_back(ReadFigures(tool_.Process()));
                std::printf("minute %llu: %s\n", static_cast<unsigned long long>((GetTickCount64() - begin) / 60000),
                            Describe(perMinute.back()).c_str());
                std::fflush(stdout);
            }
        }

        // Quiet again: no trigger, no worker, any main-thread cycle through its rest.
        playerUntil_ = 0;
        Uncover();
        if (!table_) Open(home, false);
        Disarm();
        Stop();
        Watch(12500);
        const ToolFigures last = ReadFigures(tool_.Process());
        std::printf("end:   %s\n", Describe(last).c_str());

        tool_.Close();
        const std::optional<DWORD> code = tool_.Wait(20000);
        CloseTable();
        const bool buttonUp = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0;

        // Under emulation the pauses between a move and its press stray as far as the tests' time lines do
        // (VESK_TIME_SLACK): the moment after the tool's own move is counted back from the press with as much.
        AuditLimits limits;
        limits.blindJitterMs *= static_cast<std::uint64_t>(test::TimeSlack(1));
        const Audit audit = AuditClicks(events_, limits);
        std::printf("actions: %d arm, %d disarm, %d move, %d minimise, %d restore, %d close, %d reopen, %d start, %d stop, "
                    "%d cover, %d player\n",
                    counts_.arms, counts_.disarms, counts_.moves, counts_.minimises, counts_.restores, counts_.closes,
                    counts_.opens, counts_.starts, counts_.stops, counts_.covers, counts_.players);
        std::printf("player: %d mouse moves, %d key presses; %zu presses within %llu ms of the player's input\n",
                    counts_.playerMoves, counts_.playerKeys, audit.whilePlayerActive,
                    static_cast<unsigned long long>(AuditLimits{}.playerQuietMs));
        std::printf("presses to other windows: %zu\n", coverPresses_);
        std::printf("trigger at the probe point for %llu s in all\n",
                    static_cast<unsigned long long>(audit.shownMs / 1000));
        std::printf("clicks checked: %zu presses; %zu on the click points after the trigger, %zu displaced by a "
                    "table change, %zu stray, %zu left without a release\n",
                    audit.presses, audit.onPoints, audit.displaced, audit.strays.size(), audit.unreleased);
        std::printf("main window: %d WM_NULL samples every %lu ms, worst answer %.1f ms, %d over %.0f ms\n",
                    samples_, static_cast<unsigned long>(answerSampleMs), worstAnswerMs_, lateAnswers_, answerBoundMs);
        // Each stray with what the table, the soak and the record say of the seconds around it.
        Trace trace(clock_);
        trace.AddEvents(events_);
        trace.AddRecord(folder_.Path() + L"\\记录");
        for (const Stray& s : audit.strays) {
            std::printf("  stray: %s (tick %llu) %s %s view (%ld, %ld) screen (%ld, %ld): %s\n",
                        trace.ClockOf(s.press.timeMs).c_str(), static_cast<unsigned long long>(s.press.timeMs),
                        s.press.kind.c_str(), s.press.button.c_str(), s.press.view.x, s.press.view.y, s.press.screen.x,
                        s.press.screen.y, s.why.c_str());
            for (const std::string& line : trace.Around(s.press.timeMs, strayContextBeforeMs, strayContextAfterMs)) {
                std::printf("    %s\n", line.c_str());
            }
        }

        // The record, written and closed by the tool's end, against the rounds the table saw.
        SeenTable seen{WideFromGbk(automation::defaultTableTitle), {}, {}};
        for (const std::uint64_t at : audit.roundsAt) seen.roundsAtMs.push_back(clock_.At(at));
        for (const std::uint64_t at : audit.displacedAt) seen.displacedAtMs.push_back(clock_.At(at));
        const std::string recordFailure = CheckRecord(folder_.Path() + L"\\记录", {seen});

        std::string failure;
        if (!audit.strays.empty()) failure += " stray clicks;";
        failure += recordFailure;
        if (coverPresses_ != 0) failure += " presses reached a window over the table;";
        if (audit.onPoints == 0) failure += " no click was checked;";
        if (lateAnswers_ > 0) failure += " the main window did not answer in time " + std::to_string(lateAnswers_) + " time(s);";
        if (first.handles == 0 || first.privateBytes == 0) failure += " the tool's figures could not be read;";
        if (const std::string growth = GrowthBeyond(first, last); !growth.empty()) failure += " " + growth + ";";
        // A long run's own bound: a slow leak shows in its last hour, where start-up's growth is long over.
        if (const std::optional<LateHour> hour = LastHourOf(perMinute)) {
            failure += LastHourFailure(*hour, " (each end the least of " + std::to_string(settledMinutes) +
                                                  " minutes' figures)");
        }
        if (!code) failure += " the tool did not end within 20 s of its window closing;";
        else if (*code != 0) failure += " the tool ended with code " + std::to_string(*code) + ";";
        if (!buttonUp) failure += " the left button was left down;";
        if (!failure.empty() || keep_) {
            folder_.Keep();
            const std::wstring tracePath = folder_.Path() + L"\\soak-trace.txt";
            std::printf("the tool's folder, with its record, is kept: %s\n", Utf8FromWide(folder_.Path()).c_str());
            std::printf("the soak's trace of the run: %s\n",
                        trace.Write(tracePath) ? Utf8FromWide(tracePath).c_str() : "could not be written");
        }
        if (!failure.empty()) return Fail(failure);
        std::printf("soak: passed\n");
        return 0;
    }

private:
    // The tool copied into the soak's own folder; empty when it could not be.
    static std::wstring CopyProgram(const SoakFolder& folder) {
        if (!folder.Made()) return {};
        const std::wstring program = folder.Path() + L"\\VeskAutoPlay.exe";
        if (!CopyFileW((test::ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(), program.c_str(), FALSE)) return {};
        return program;
    }

    // Far enough from the corner that the trigger square misses the probe point, and clear of the tool.
    POINT Away() { return {Between(150, 600), Between(80, 300)}; }

    bool Open(POINT at, bool armed) {
        // The cursor over the table is logged for the trace: where the tool's moves and the player's landed.
        table_ = std::make_unique<StandinTable>(
            StandinTable::Options{.at = at, .desktop = false, .armed = armed, .logCursor = true});
        if (!table_->Ready()) return false;
        armed_ = armed;
        minimised_ = false;
        return true;
    }

    void CloseTable() {
        if (!table_) return;
        table_->Quit();
        const std::vector<test::TableRecord> records = table_->Records();
        events_.insert(events_.end(), records.begin(), records.end());
        table_.reset();
    }

    void Arm() {
        if (table_ && table_->Arm()) armed_ = true, ++counts_.arms;
    }
    void Disarm() {
        if (table_ && table_->Disarm()) armed_ = false, ++counts_.disarms;
    }
    // Noted before it is pressed: the tool may click from then on. Sent, not posted: the tool takes what the
    // player did before the press as the player asking it to play, so no input of the player's may come
    // between the note and the tool's handling.
    void Start() {
        NoteTool("start");
        HWND button = FindWindowExW(tool_.Window(), nullptr, L"Button", L"开始挂机");
        DWORD_PTR result = 0;
        SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 5000, &result);
        ++counts_.starts;
    }
    // Noted once the tool has handled it (sent, not posted): from then on the tool may not click.
    void Stop() {
        HWND button = FindWindowExW(tool_.Window(), nullptr, L"Button", L"结束挂机");
        DWORD_PTR result = 0;
        SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 5000, &result);
        NoteTool("stop");
        ++counts_.stops;
    }

    // Dispatches this thread's messages for `ms`, asking the tool's main window for an answer all along.
    void Watch(DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        while (GetTickCount64() < end) {
            LARGE_INTEGER sent, answered;
            QueryPerformanceCounter(&sent);
            DWORD_PTR result = 0;
            const bool ok = SendMessageTimeoutW(tool_.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
            QueryPerformanceCounter(&answered);
            const double took = ok ? 1000.0 * static_cast<double>(answered.QuadPart - sent.QuadPart) /
                                         static_cast<double>(frequency.QuadPart)
                                   : 5000;
            // A window that is gone is the tool's end, which the loop reports by itself.
            if (!ok && !IsWindow(tool_.Window())) return;
            ++samples_;
            if (took > worstAnswerMs_) worstAnswerMs_ = took;
            if (took > answerBoundMs) ++lateAnswers_;
            PlayerInput();
            test::PumpFor(answerSampleMs);
        }
    }

    void Note(const char* kind) {
        test::TableRecord record;
        record.timeMs = GetTickCount64();
        record.kind = kind;
        record.button.push_back('-');  // assigning a literal trips a false -Wrestrict in GCC 12
        ClientToScreen(table_->View(), &record.screen);
        events_.push_back(record);
    }
    void NoteTool(const char* kind) {
        test::TableRecord record;
        record.timeMs = GetTickCount64();
        record.kind = kind;
        record.button.push_back('-');
        events_.push_back(record);
    }

    // A window of another program over one of the three points, for a while, as a chat window would open.
    void Cover() {
        const automation::Point spots[] = {automation::probePoint, automation::firstClickPoint,
                                           automation::secondClickPoint};
        const automation::Point at = spots[Between(0, 2)];
        const int half = Between(10, 60);
        cover_ = std::make_unique<test::CoverProcess>(RECT{at.x - half, at.y - half, at.x + half, at.y + half});
        NoteTool("cover");
        events_.back().button = std::to_string(2 * half) + " px square";
        events_.back().screen = {at.x, at.y};
        coverUntil_ = GetTickCount64() + static_cast<ULONGLONG>(Between(1000, 15000));
        ++counts_.covers;
    }
    void Uncover() {
        if (!cover_) return;
        cover_->Close();
        coverPresses_ += cover_->Presses();
        cover_.reset();
        NoteTool("uncover");
    }

    // Someone at the computer for a while: from now on, mouse moves and key presses every so often.
    void Player() {
        playerUntil_ = GetTickCount64() + static_cast<ULONGLONG>(Between(500, 8000));
        nextPlayerInput_ = 0;
        ++counts_.players;
    }
    // One move of the mouse to anywhere on the screen (no button), or a press of a key no program acts on, each
    // noted from the moment before it is sent.
    void PlayerInput() {
        const ULONGLONG now = GetTickCount64();
        if (now >= playerUntil_ || now < nextPlayerInput_) return;
        nextPlayerInput_ = now + static_cast<ULONGLONG>(Between(100, 900));
        NoteTool("player");
        const bool move = Chance(0.6);
        events_.back().button = move ? "mouse" : "key";
        if (move) {
            INPUT move{};
            move.type = INPUT_MOUSE;
            move.mi.dx = Between(0, 65535);
            move.mi.dy = Between(0, 65535);
            move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            // Where it lands, for the trace: absolute moves span the primary screen in 65536 steps.
            events_.back().screen = {static_cast<LONG>(move.mi.dx * GetSystemMetrics(SM_CXSCREEN) / 65536),
                                     static_cast<LONG>(move.mi.dy * GetSystemMetrics(SM_CYSCREEN) / 65536)};
            SendInput(1, &move, sizeof move);
            ++counts_.playerMoves;
        } else {
            keybd_event(VK_F24, 0, 0, 0);
            keybd_event(VK_F24, 0, KEYEVENTF_KEYUP, 0);
            ++counts_.playerKeys;
        }
    }

    void Step() {
        if (cover_ && GetTickCount64() >= coverUntil_) Uncover();
        if (!table_) {
            if (Chance(0.5)) {
                if (Open(Chance(0.7) ? home : Away(), Chance(0.5))) ++counts_.opens;
                else table_.reset();
            }
            return;
        }
        const double roll = Roll();
        if (roll < 0.30) {
            armed_ ? Disarm() : Arm();
        } else if (roll < 0.42) {
            if (minimised_) return;
            const POINT to = Chance(0.5) ? home : Away();
            SetWindowPos(table_->Frame(), nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ++counts_.moves;
        } else if (roll < 0.52) {
            if (minimised_) {
                const ULONGLONG before = GetTickCount64();
                ShowWindow(table_->Frame(), SW_RESTORE);
                Note("restore");
                events_.back().timeMs = before;  // the trigger may show from the moment the restore began
                ++counts_.restores;
            } else {
                ShowWindow(table_->Frame(), SW_MINIMIZE);
                Note("minimise");
                ++counts_.minimises;
            }
            minimised_ = !minimised_;
        } else if (roll < 0.58) {
            CloseTable();
            ++counts_.closes;
        } else if (roll < 0.72) {
            Start();
        } else if (roll < 0.82) {
            Stop();
        } else if (roll < 0.90) {
            if (!cover_) Cover();
        } else if (roll < 0.97) {
            if (GetTickCount64() >= playerUntil_) Player();
        }
    }

    // Made before the tool starts: the folder it runs from, and the clock offset taken before its first line.
    SoakFolder folder_{L"vesk-soak"};
    std::wstring program_ = CopyProgram(folder_);
    LocalClock clock_;
    std::unique_ptr<StandinTable> table_;
    // Its window in the bottom-right corner: on a 1920 x 1080 screen no place the soak puts the table at
    // brings a click point, the probe point or the table over it.
    test::ToolProcess tool_{program_};
    bool keep_ = false;
    bool armed_ = false;
    bool minimised_ = false;
    std::vector<test::TableRecord> events_;
    std::unique_ptr<test::CoverProcess> cover_;
    ULONGLONG coverUntil_ = 0;
    std::size_t coverPresses_ = 0;
    ULONGLONG playerUntil_ = 0;      // the player uses the computer until then
    ULONGLONG nextPlayerInput_ = 0;
    Counts counts_;
    int samples_ = 0, lateAnswers_ = 0;
    double worstAnswerMs_ = 0;
};

}  // namespace
}  // namespace vesk::soak

int main(int argc, char** argv) {
    const auto options = vesk::soak::ParseArguments(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: vesk_soak.exe [--minutes M] [--seed S] [--background] [--keep]\n");
        return 2;
    }
    std::printf("soak%s: %.1f minutes, seed %u, screen %d x %d\n", options->background ? " of background play" : "",
                options->minutes, options->seed, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    std::fflush(stdout);
    // Both soaks hold the record of play to what the tables got; a judge that misses a known fault proves nothing.
    if (!vesk::soak::RecordAuditSelfCheck()) {
        std::printf("soak: FAILED: the judge of the record misjudges a known record\n");
        return 1;
    }
    if (!vesk::soak::LateGrowthSelfCheck()) {
        std::printf("soak: FAILED: the last hour's judge misjudges known figures\n");
        return 1;
    }
    if (options->background) {
        const int code = vesk::soak::RunBackgroundSoak(options->minutes, options->seed, options->keep);
        std::fflush(stdout);
        return code;
    }
    if (!vesk::soak::AuditSelfCheck()) {
        std::printf("soak: FAILED: the click judge misjudges a known log\n");
        return 1;
    }
    vesk::soak::Soak soak(options->seed, options->keep);
    const int code = soak.Run(options->minutes);
    std::fflush(stdout);
    return code;
}
