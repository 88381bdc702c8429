// Timing for the benchmark cases: interleaved repetitions of ours and the baseline, medians, the report line.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace vesk::bench {

struct Settings {
    int repetitions = 9;  // per side; medians of these are reported
    double minRepMs = 20; // each repetition runs the call often enough to last this long
};

struct Figures {
    std::string caseName;
    double oursMs = 0;
    std::string baselineName;
    double baselineMs = 0;
    double targetRatio = 0;  // 0: no target
};

// Calls `ours` and `baseline` in alternation so that a burst of load from elsewhere hits both alike, and gives
// the median time of one call of each.
Figures Compare(const std::string& caseName, const std::function<void()>& ours, const std::string& baselineName,
                const std::function<void()>& baseline, double targetRatio, const Settings& settings);

double Ratio(const Figures& f);
// `bench <case>: ours <t> ms, <baseline> <t> ms, ratio <baseline/ours>`, flushed at once.
void Report(const Figures& f);
// Comment lines ("# ...") go between the case lines; a reader of the figures can drop them.
void Note(const std::string& text);

// Keeps results alive so that the compiler cannot drop the calls that make them.
void Consume(long long value);

}  // namespace vesk::bench
