// Numeric value services with the run time's exact rounding and its fatal stops for zero divisors.
#include "runtime/core/Values.h"

#include <cmath>
#include <limits>

#include "runtime/core/Fatal.h"

namespace vesk {

std::int64_t TruncToInt64(double x) {
    if (std::isnan(x)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (x >= limit) return std::numeric_limits<std::int64_t>::max();
    if (x <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

double Round(double x, int places) {
    const double scale = std::pow(10.0, places);
    // The nudge makes values that print as an exact half, but sit a hair below it in binary, round away.
    const double magnitude = std::fabs(x) * scale + 1e-12;
    const double rounded = std::floor(magnitude + 0.5) / scale;
    return x < 0 ? -rounded : rounded;
}

std::int64_t IntDiv(double x, double y) {
    if (y == 0) RuntimeError(0, "不能整除于零");
    return TruncToInt64(x / y);
}

double FloatRem(double x, double y) {
    if (y == 0) RuntimeError(0, "不能求余数于零");
    return std::fmod(x, y);
}

double Abs(double x) { return std::fabs(x); }

std::int32_t ShiftLeft(std::int32_t value, std::int32_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << (static_cast<std::uint32_t>(count) & 31));
}

std::int32_t ShiftRight(std::int32_t value, std::int32_t count) {
    return value >> (static_cast<std::uint32_t>(count) & 31);
}

std::uint32_t Rgb(std::int32_t r, std::int32_t g, std::int32_t b) {
    return (static_cast<std::uint32_t>(r) & 0xFF) | (static_cast<std::uint32_t>(g) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(b) & 0xFF) << 16;
}

}  // namespace vesk
