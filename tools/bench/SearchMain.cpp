// The search cases on the host, printed as scripts/bench prints them: a quick look before a Windows run, and
// the peer cases beside OpenCV where the build found it.
//   vesk_bench_search [--quick] [--reps N] [case ...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/bench/SearchCases.h"
#if VESK_BENCH_PEERS
#include "tools/bench/PeerCases.h"
#endif

using namespace vesk::bench;

int main(int argc, char** argv) {
    Settings settings;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            settings.repetitions = 3;
        } else if (a == "--reps" && i + 1 < argc) {
            settings.repetitions = std::max(1, std::atoi(argv[++i]));
        } else if (!a.empty() && a[0] != '-') {
            only.insert(a);
        } else {
            std::fprintf(stderr, "usage: vesk_bench_search [--quick] [--reps N] [case ...]\n");
            return 2;
        }
    }
    std::vector<Case> cases = SearchCases();
#if VESK_BENCH_PEERS
    for (Case& c : PeerCases()) cases.push_back(std::move(c));
#endif
    // A name that matches no case is a mistake, or a peer case in a build without OpenCV: say so rather
    // than print nothing.
    for (const std::string& name : only) {
        if (std::none_of(cases.begin(), cases.end(), [&](const Case& c) { return c.name == name; })) {
            std::fprintf(stderr, "vesk_bench_search: no case '%s' in this build\n", name.c_str());
            return 2;
        }
    }
    Note(std::string("build: host ") + (sizeof(void*) == 4 ? "i686" : "x86_64") + ", one thread; medians of " +
         std::to_string(settings.repetitions) + " interleaved repetitions");
#if VESK_BENCH_PEERS
    bool peerSaid = false;
#endif
    for (const Case& c : cases) {
        if (!only.empty() && only.count(c.name) == 0) continue;
#if VESK_BENCH_PEERS
        if (!peerSaid && c.name.rfind("peer-", 0) == 0) {
            Note(PeerSetting());
            peerSaid = true;
        }
#endif
        Report(c.run(settings));
    }
    return 0;
}
