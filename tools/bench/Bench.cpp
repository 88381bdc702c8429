// vesk_bench.exe: every benchmark case of the tool, one report line each; see docs/performance.md.
//   vesk_bench.exe [--quick] [--reps N] [--phase-seconds N] [--background-seconds N] [--cycles N] [case ...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tools/bench/BackgroundCases.h"
#include "tools/bench/CaptureCase.h"
#include "tools/bench/SearchCases.h"
#include "tools/bench/ToolCases.h"

using namespace vesk::bench;

// Reads all arguments before anything is measured, then runs the wanted cases in a fixed order,
// whatever order they were named in. Exits with 2 on a usage error, 1 when a case reported that it
// could not run, and 0 otherwise.
int main(int argc, char** argv) {
    Settings settings;
    unsigned phaseSeconds = 60;
    // Background play is measured at four table counts, three phases each: shorter phases keep it to minutes.
    unsigned backgroundSeconds = 20;
    int cycles = 10;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            // Arguments apply from left to right, so the later one wins: "--quick --reps 9" makes
            // 9 repetitions, "--reps 9 --quick" makes 5.
            settings.repetitions = 5;
            phaseSeconds = 10;
            backgroundSeconds = 10;
            cycles = 3;
        } else if (a == "--reps" && i + 1 < argc) {
            // atoi gives 0 for text that is no number, which the lower bound turns into 1.
            settings.repetitions = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--phase-seconds" && i + 1 < argc) {
            // The bound is applied while the value is still signed; cast first, a negative number
            // would become a huge phase length.
            phaseSeconds = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else if (a == "--background-seconds" && i + 1 < argc) {
            backgroundSeconds = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else if (a == "--cycles" && i + 1 < argc) {
            cycles = std::max(2, std::atoi(argv[++i]));
        } else if (!a.empty() && a[0] != '-') {
            only.insert(a);
        } else {
            // An option that needs a value but stands last also ends up here, as does an empty
            // argument.
            std::fprintf(stderr, "usage: vesk_bench [--quick] [--reps N] [--phase-seconds N] [--background-seconds N] [--cycles N] "
                                 "[case ...]\n");
            return 2;
        }
    }
    // With no case named, all of them run.
    auto wanted = [&](const std::string& name) { return only.empty() || only.count(name) > 0; };

    Note(std::string("build: ") + (sizeof(void*) == 4 ? "i686" : "x86_64") + ", one thread; screen " +
         std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " + std::to_string(GetSystemMetrics(SM_CYSCREEN)) +
         "; medians of " + std::to_string(settings.repetitions) + " interleaved repetitions");
    for (const Case& c : SearchCases())
        if (wanted(c.name)) Report(c.run(settings));
    if (wanted("capture-screen")) Report(CaptureScreenCase(settings));
    // A case that fails is counted and the next ones still run, so one missing table does not cost
    // the other figures.
    int failed = 0;
    // The name is tested first, so a case that was not asked for starts nothing. Seconds become
    // the milliseconds the case expects.
    if (wanted("idle-cpu") && !IdleCpuCase(phaseSeconds * 1000)) {
        std::fprintf(stderr, "bench idle-cpu: the tool or the stand-in table could not be run\n");
        ++failed;
    }
    if (wanted("cycle-timing") && !CycleTimingCase(cycles)) {
        std::fprintf(stderr, "bench cycle-timing: the tool or the stand-in table could not be run\n");
        ++failed;
    }
    if (wanted("picture-read") && !PictureReadCase(settings)) {
        std::fprintf(stderr, "bench picture-read: the stand-in table could not be made or read\n");
        ++failed;
    }
    // Four table counts with three phases each make 4 * 3 * 20 = 240 s by default and 120 s with
    // --quick, besides the settling time.
    if (wanted("background-cpu") && !BackgroundCpuCase(backgroundSeconds * 1000)) {
        std::fprintf(stderr, "bench background-cpu: the stand-in tables could not be made\n");
        ++failed;
    }
    return failed ? 1 : 0;
}
