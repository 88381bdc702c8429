// Interleaved repetitions and medians: the machine is shared, so single timings mean little.
#include "tools/bench/Measure.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace vesk::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// How many calls make one repetition last settings.minRepMs, judged from one timed call.
int CallsPerRepetition(const std::function<void()>& call, const Settings& settings) {
    const auto begin = Clock::now();
    call();
    const double ms = Seconds(Clock::now() - begin) * 1000;
    if (ms <= 0) return 1000;
    return std::clamp(static_cast<int>(std::ceil(settings.minRepMs / ms)), 1, 1000000);
}

double TimeOneCall(const std::function<void()>& call, int calls) {
    const auto begin = Clock::now();
    for (int i = 0; i < calls; ++i) call();
    return Seconds(Clock::now() - begin) * 1000 / calls;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

volatile long long sink;

}  // namespace

Figures Compare(const std::string& caseName, const std::function<void()>& ours, const std::string& baselineName,
                const std::function<void()>& baseline, double targetRatio, const Settings& settings) {
    // The first calls also warm the caches and fault in the pages of the inputs.
    const int oursCalls = CallsPerRepetition(ours, settings);
    const int baselineCalls = CallsPerRepetition(baseline, settings);
    std::vector<double> oursMs, baselineMs;
    for (int r = 0; r < settings.repetitions; ++r) {
        oursMs.push_back(TimeOneCall(ours, oursCalls));
        baselineMs.push_back(TimeOneCall(baseline, baselineCalls));
    }
    return {caseName, Median(oursMs), baselineName, Median(baselineMs), targetRatio};
}

double Ratio(const Figures& f) { return f.oursMs > 0 ? f.baselineMs / f.oursMs : 0; }

// Enough digits for sub-millisecond figures without a wall of them for long ones.
static std::string Ms(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, ms < 10 ? "%.4f" : ms < 1000 ? "%.2f" : "%.0f", ms);
    return text;
}

void Report(const Figures& f) {
    // Nothing measurable (no CPU time at all, a click exactly on time) is an unbounded ratio.
    char ratio[32] = "inf";
    if (f.oursMs > 0) std::snprintf(ratio, sizeof ratio, "%.2f", Ratio(f));
    std::printf("bench %s: ours %s ms, %s %s ms, ratio %s\n", f.caseName.c_str(), Ms(f.oursMs).c_str(),
                f.baselineName.c_str(), Ms(f.baselineMs).c_str(), ratio);
    std::fflush(stdout);
}

void Note(const std::string& text) {
    std::printf("# %s\n", text.c_str());
    std::fflush(stdout);
}

void Consume(long long value) { sink = sink + value; }

}  // namespace vesk::bench
