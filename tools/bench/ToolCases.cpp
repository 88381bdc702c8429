// idle-cpu and cycle-timing: the tool as users run it, as a process of its own, watched from outside. CPU
// time comes from GetProcessTimes on its process (under Wine from the host's /proc); click times from the
// stand-in table's log (GetTickCount64, the same clock in every process).
#include "tools/bench/ToolCases.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/core/Timeline.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "tools/bench/HostCpu.h"

namespace vesk::bench {
namespace {

std::uint64_t CpuMs(HANDLE process, const std::wstring& program) {
    if (UnderWine()) return HostCpuMs(program).value_or(0);
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](FILETIME t) { return std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000;
}

// The table, already at the screen's corner so that the probe point lies on its trigger square without a
// pin, and the tool, its window in the bottom-right corner, clear of the click spots and the probe.
class Scene {
public:
    explicit Scene(bool armed) : table_(test::StandinTable::Options{{0, 0}, false, armed}) {
        if (Ready()) Sleep(1000);  // let both finish painting and settle
    }
    ~Scene() {
        tool_.Close();
        tool_.Wait(5000);
    }
    bool Ready() const { return table_.Ready() && tool_.Ready(); }
    std::uint64_t ToolCpuMs() const {
        return CpuMs(tool_.Process(), test::ProgramFolder() + L"\\VeskAutoPlay.exe");
    }
    std::uint64_t PressStart() { return tool_.PressStart(); }

    // Times of the table's left-button presses from `since` on.
    std::vector<std::uint64_t> LeftPresses(std::uint64_t since) const {
        std::vector<std::uint64_t> presses;
        for (const test::TableClick& click : test::ClicksSince(table_, since)) presses.push_back(click.press.timeMs);
        return presses;
    }

private:
    test::StandinTable table_;
    test::ToolProcess tool_;
};

std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

bool IdleCpuCase(unsigned phaseMs) {
    Scene scene(false);
    if (!scene.Ready()) return false;
    const std::uint64_t beforeIdle = scene.ToolCpuMs();
    Sleep(phaseMs);
    const std::uint64_t afterIdle = scene.ToolCpuMs();
    scene.PressStart();
    Sleep(phaseMs);
    const std::uint64_t afterPlaying = scene.ToolCpuMs();

    const double idle = static_cast<double>(afterIdle - beforeIdle), playing = static_cast<double>(afterPlaying - afterIdle);
    // The budget: half a percent of one core over the playing phase.
    const double budget = phaseMs * 0.005;
    Note("idle-cpu: not playing " + Fixed(idle, 0) + " ms CPU in " + Fixed(phaseMs / 1000.0, 0) + " s (" +
         Fixed(100 * idle / phaseMs, 3) + " % of one core), playing with no trigger " + Fixed(playing, 0) + " ms (" +
         Fixed(100 * playing / phaseMs, 3) + " %)");
    Report({"idle-cpu", playing, "budget", budget, 1});
    return true;
}

bool CycleTimingCase(int cycles) {
    using namespace automation;
    Scene scene(true);
    if (!scene.Ready()) return false;
    const std::uint64_t start = scene.PressStart();
    // The worker's cycle is the first; the timer's come one after the other, each 11 s and the time of its calls.
    const std::size_t wanted = 2 * static_cast<std::size_t>(cycles);
    const std::uint64_t giveUp = start + checkPeriod + (cycles - 1) * (restPause + 4 * stepPause) + 20000;
    std::vector<std::uint64_t> presses;
    while (GetTickCount64() < giveUp) {
        presses = scene.LeftPresses(start);
        if (presses.size() >= wanted) break;
        Sleep(500);
    }
    if (presses.size() < wanted) {
        Note("cycle-timing: " + std::to_string(presses.size()) + " clicks seen of " + std::to_string(wanted));
        return false;
    }
    presses.resize(wanted);

    // Due times: the worker's cycle starts at the press, the first tick's at the press + checkPeriod, and each
    // later cycle where the one before ends, restPause after its last click. Within a cycle the clicks are due
    // 2 and 4 steps after its start.
    std::vector<double> delays;
    std::string list;
    std::uint64_t cycleStart = start;
    for (int c = 0; c < cycles; ++c) {
        if (c == 1) cycleStart = start + checkPeriod;
        if (c >= 2) cycleStart = presses[2 * c - 1] + restPause;
        for (int k = 0; k < 2; ++k) {
            const std::uint64_t due = cycleStart + (2 + 2 * k) * stepPause;
            const double delay = static_cast<double>(static_cast<std::int64_t>(presses[2 * c + k] - due));
            delays.push_back(delay < 0 ? -delay : delay);
            list.append(" ").append(Fixed(delay, 0));
        }
    }
    // How far the undelayed time line (11 s a cycle, nothing for the calls) lies behind the last click.
    const std::int64_t drift = static_cast<std::int64_t>(presses.back()) -
                               static_cast<std::int64_t>(start + checkPeriod + (cycles - 2) * 11000 + 4 * stepPause);
    Note("cycle-timing: " + std::to_string(cycles) + " cycles, click delays in ms:" + list +
         "; the last click came " + std::to_string(drift) + " ms after a time line of exact 11 s cycles");
    const double median = Median(delays), worst = *std::max_element(delays.begin(), delays.end());
    Report({"cycle-timing", median, "budget", 20, 1});
    Report({"cycle-timing-worst", worst, "budget", 60, 1});
    return true;
}

}  // namespace vesk::bench
