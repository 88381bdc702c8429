// What both soaks share: their random choices, all from one seed so that a run can be repeated, and the way
// they end on a failure.
#pragma once
#include <cstdio>
#include <random>
#include <string>

namespace vesk::soak {

class SoakDriver {
protected:
    explicit SoakDriver(unsigned seed) : random_(seed) {}

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double Roll() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    bool Chance(double p) { return Roll() < p; }

    // Prints why and gives the soak's exit code.
    static int Fail(const std::string& why) {
        std::printf("soak: FAILED:%s\n", why.c_str());
        return 1;
    }

private:
    std::mt19937 random_;
};

}  // namespace vesk::soak
