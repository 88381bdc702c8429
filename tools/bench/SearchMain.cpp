// The search cases on the host, printed as scripts/bench prints them: a quick look before a Windows run.
#include <cstring>
#include <string>

#include "tools/bench/SearchCases.h"

int main(int argc, char** argv) {
    vesk::bench::Settings settings;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) settings.repetitions = 3;
        else only = argv[i];
    }
    for (const vesk::bench::Case& c : vesk::bench::SearchCases())
        if (only.empty() || only == c.name) vesk::bench::Report(c.run(settings));
    return 0;
}
