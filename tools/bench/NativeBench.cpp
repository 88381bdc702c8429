// The search cases under Google Benchmark on the host, for profiling (callgrind, perf) between Windows runs.
#include <benchmark/benchmark.h>

#include "tools/bench/SearchCases.h"

int main(int argc, char** argv) {
    for (const vesk::bench::Subject& subject : vesk::bench::SearchSubjects()) {
        benchmark::RegisterBenchmark(subject.name.c_str(), [call = subject.call](benchmark::State& state) {
            for (auto _ : state) call();
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
