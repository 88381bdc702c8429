// background-cpu and picture-read. The tables are made in the bench's own process, each on a thread of its
// own, because Wine's PrintWindow reaches only windows of the calling process; so the play's cost is what the
// process spends while playing beyond what it spends with the same tables open and not played.
#include "tools/bench/BackgroundCases.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/core/Timeline.h"
#include "automation/win/Play.h"
#include "automation/win/TablePicture.h"
#include "harness/StandinProtocol.h"
#include "harness/TableThread.h"
#include "harness/WineTest.h"
#include "recognition/Recognizer.h"
#include "tools/bench/HostCpu.h"

namespace vesk::bench {
namespace {

constexpr automation::Point probe{336, 638};  // where the stand-in's view shows the probe

// CPU time of this process in milliseconds. A table's check costs about a millisecond, and the 10 ms steps
// of GetProcessTimes under Wine (the host's clock ticks) would round one table's 20 s away: there the host's
// run time of the process's threads is summed instead, to the nanosecond, with wineserver's, which does much
// of the work of every window call under Wine (on Windows the system does it on the calling thread and counts
// it to the process). Threads that ended before the reading are left out; a phase reads it before its runs
// start and before they stop, so all of theirs counts. Wine's file opens are wineserver's, so /proc/self is
// not us: scripts/bench marks our host process and its wineserver with VESK_BENCH_RUN, a value of this run
// alone.
struct CpuClock {
    CpuClock() {
        char mark[128];
        const DWORD length = GetEnvironmentVariableA("VESK_BENCH_RUN", mark, sizeof mark);
        if (!UnderWine() || length == 0 || length >= sizeof mark) return;
        const std::string entry = std::string("VESK_BENCH_RUN=") + mark;
        self = HostProcessWith(L"vesk_bench.exe", entry);
        server = HostProcessWith(L"wineserver64", entry);
        if (!server) server = HostProcessWith(L"wineserver", entry);
    }
    double Ms() const {
        if (self) {
            if (const std::optional<double> ms = HostThreadsCpuMs(*self)) {
                return *ms + (server ? HostThreadsCpuMs(*server).value_or(0) : 0);
            }
        }
        FILETIME created, exited, kernel, user;
        if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
        auto ticks = [](FILETIME t) { return std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
        return static_cast<double>(ticks(kernel) + ticks(user)) / 10000;
    }
    std::string Source() const {
        if (self && HostThreadsCpuMs(*self)) {
            return server ? "the host's run time of this process's threads and of its wineserver"
                          : "the host's run time of this process's threads (its wineserver not found)";
        }
        return "GetProcessTimes of this process";
    }
    std::optional<unsigned long> self, server;
};

const CpuClock& Clock() {
    static const CpuClock clock;
    return clock;
}
double ProcessCpuMs() { return Clock().Ms(); }

// Handles this thread's messages for `ms`, calling `every` each 500 ms. Every phase, played or not, watches
// alike, so that what the watching costs drops out of the difference.
void WatchFor(unsigned ms, const std::function<void(std::uint64_t now)>& every) {
    const std::uint64_t end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        test::PumpFor(500);
        every(GetTickCount64());
    }
}

std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

std::wstring TableTitle(int number) {
    return L"百人牛牛 \uFF3B 1000入场 - 第 " + std::to_wstring(number) + L" 桌 \uFF3D";
}

// The play's process-wide needs: the recognizer its runs use, made for the case and gone after it.
struct RecognizerForTheCase {
    RecognizerForTheCase() { recognizer = new 识图1类; }
    ~RecognizerForTheCase() {
        delete recognizer;
        recognizer = nullptr;
    }
};

// `count` tables that play a round when clicked at the second mark (the click disarms them), overlapping
// down and to the right so that each covers the probe of the one before: only the last lies uncovered.
std::vector<std::unique_ptr<test::TableOnItsThread>> MakeTables(int count) {
    std::vector<std::unique_ptr<test::TableOnItsThread>> tables;
    standin::TableOptions options;
    options.plays = true;
    for (int i = 0; i < count; ++i) {
        tables.push_back(std::make_unique<test::TableOnItsThread>(POINT{150 * i, 40 * i}, false, TableTitle(i + 1),
                                                                  options));
        if (!tables.back()->Ready()) return {};
    }
    return tables;
}

struct Phase {
    double cpuMs = 0;
    int checks = 0, posted = 0, fellBack = 0;
};

// Plays the tables in the background for `ms`. With `rearm`, a table whose round was posted shows the trigger
// again a second later, well within the round's 10 s rest, so every check after a rest finds it.
Phase Play(const std::vector<std::unique_ptr<test::TableOnItsThread>>& tables, unsigned ms, bool rearm) {
    automation::Play play;
    play.SetMode(automation::PlayMode::Background);
    play.SetProbeInView(probe);
    std::vector<Text> titles;
    for (const auto& table : tables) titles.push_back(table->Title());
    play.UseTables(titles);
    if (rearm) {
        for (const auto& table : tables) table->Arm(true);
    }
    Phase phase;
    const double before = ProcessCpuMs();
    play.Start();
    std::vector<int> seen(tables.size(), 0);
    std::vector<std::uint64_t> rearmAt(tables.size(), 0);
    WatchFor(ms, [&](std::uint64_t now) {
        if (!rearm) return;
        for (const auto& run : play.Runs()) {
            for (std::size_t i = 0; i < tables.size(); ++i) {
                if (run->Title() != titles[i]) continue;
                const int posted = run->posted.load();
                if (posted > seen[i]) {
                    seen[i] = posted;
                    rearmAt[i] = now + 1000;
                }
                if (rearmAt[i] && now >= rearmAt[i]) {
                    tables[i]->Arm(true);
                    rearmAt[i] = 0;
                }
            }
        }
    });
    phase.cpuMs = ProcessCpuMs() - before;
    for (const auto& run : play.Runs()) {
        phase.checks += run->checks.load();
        phase.posted += run->posted.load();
        phase.fellBack += run->fellBack.load() ? 1 : 0;
    }
    play.Stop();
    automation::WaitForWorkers(5000);
    for (const auto& table : tables) table->Arm(false);
    return phase;
}

}  // namespace

bool BackgroundCpuCase(unsigned phaseMs) {
    RecognizerForTheCase recognizerForTheCase;
    const double minutes = phaseMs / 60000.0;
    Note("background-cpu: CPU time from " + Clock().Source());
    double perTableAtRest[2] = {}, perTableRounds[2] = {};  // of 1 table and of 8
    for (int count : {1, 2, 4, 8}) {
        auto tables = MakeTables(count);
        if (tables.empty()) return false;
        test::PumpFor(1000);  // let them finish painting and settle
        const double before = ProcessCpuMs();
        WatchFor(phaseMs, [](std::uint64_t) {});
        const double open = ProcessCpuMs() - before;
        const Phase rest = Play(tables, phaseMs, false);
        const Phase rounds = Play(tables, phaseMs, true);

        // What playing adds over the same tables open, per table and minute; never below nothing.
        auto perTable = [&](const Phase& p) {
            const double extra = p.cpuMs - open;
            return (extra > 0 ? extra : 0) / count / minutes;
        };
        const std::string n = std::to_string(count);
        Note("background-cpu: " + n + (count == 1 ? " table" : " tables") + ", " + Fixed(phaseMs / 1000.0, 0) +
             " s each: open and not played " + Fixed(open, 1) + " ms CPU; played with no trigger " +
             Fixed(rest.cpuMs, 1) + " ms (" + std::to_string(rest.checks) +
             " checks); with the trigger every round " + Fixed(rounds.cpuMs, 1) + " ms (" +
             std::to_string(rounds.checks) + " checks, " + std::to_string(rounds.posted) + " rounds posted)" +
             (rest.fellBack + rounds.fellBack ? "; a table fell back to the foreground: figures not of background play"
                                              : ""));
        // Per table and minute, against an equal share of the budget: 2 % of one core for 8 tables at rest.
        const double share = 60000 * 0.02 / 8;
        Report({"background-cpu-rest-" + n, perTable(rest), "budget", share, 1});
        Report({"background-cpu-rounds-" + n, perTable(rounds), "budget", share, 0});
        if (count == 1 || count == 8) {
            perTableAtRest[count == 8] = perTable(rest);
            perTableRounds[count == 8] = perTable(rounds);
        }
        if (count == 8) {
            const double restPercent = 100 * perTable(rest) * 8 / 60000;
            Note("background-cpu: 8 tables at rest take " + Fixed(restPercent, 3) +
                 " % of one core beyond the tables themselves (target under 2 %); with the trigger every round " +
                 Fixed(100 * perTable(rounds) * 8 / 60000, 3) + " %");
        }
    }
    // Linear growth: 8 tables cost 8 times one, so the cost per table stays the same and the ratio is near 1.
    auto growth = [](double one, double eight) {
        return one > 0 ? Fixed(8 * eight / one, 2) : std::string("unmeasured (no CPU time for 1 table)");
    };
    // What each table beyond the first adds, apart from what any play costs once (its start, the first picture).
    auto added = [](double one, double eight) { return Fixed((8 * eight - one) / 7, 1); };
    Note("background-cpu: each table beyond the first adds " + added(perTableAtRest[0], perTableAtRest[1]) +
         " ms CPU a minute at rest, " + added(perTableRounds[0], perTableRounds[1]) +
         " ms with the trigger every round");
    Note("background-cpu: cost of 8 tables / cost of 1 table: " + growth(perTableAtRest[0], perTableAtRest[1]) +
         " at rest, " + growth(perTableRounds[0], perTableRounds[1]) + " with the trigger every round (linear: 8)");
    Report({"background-cpu-linear-rest", perTableAtRest[1], "one-table", perTableAtRest[0], 1});
    Report({"background-cpu-linear-rounds", perTableRounds[1], "one-table", perTableRounds[0], 1});
    return true;
}

bool PictureReadCase(const Settings& settings) {
    // At the screen's corner and uncovered, so that the screen shows at the probe what the picture holds.
    test::TableOnItsThread table({0, 0}, true, TableTitle(1));
    if (!table.Ready()) return false;
    test::PumpFor(1000);
    automation::TablePicture picture;
    识图1类 screen;
    const automation::TablePicture::Result fromPicture = picture.Read(table.View(), probe);
    const bool painted = fromPicture.kind == automation::TablePicture::Result::Kind::Painted;
    const automation::Color fromScreen = screen.GetPixelColor(probe.x, probe.y);
    if (!painted || fromPicture.color != automation::triggerColor || fromScreen != automation::triggerColor) {
        Note("picture-read: the trigger was not seen (picture " +
             (painted ? std::to_string(fromPicture.color) : std::string("none")) + ", screen " +
             std::to_string(fromScreen) + ")");
        return false;
    }
    auto ours = [&] { Consume(picture.Read(table.View(), probe).color); };
    auto bare = [&] { Consume(screen.GetPixelColor(probe.x, probe.y)); };
    Report(Compare("picture-read", ours, "screen-pixel", bare, 0, settings));
    return true;
}

}  // namespace vesk::bench
