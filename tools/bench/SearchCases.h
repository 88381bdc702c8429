// The benchmark cases of the pure recognition code: byte, image and colour search and pixel reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/bench/Measure.h"

namespace vesk::bench {

struct Case {
    std::string name;
    std::function<Figures(const Settings&)> run;
};

// fuzzy-uniform, fuzzy-random, exact-uniform, color-exact, color-tolerant, bitmap-pixel.
std::vector<Case> SearchCases();

// The calls measured as "ours", one per case, for profilers that want them on their own.
struct Subject {
    std::string name;
    std::function<void()> call;
};
std::vector<Subject> SearchSubjects();

}  // namespace vesk::bench
