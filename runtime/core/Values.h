// Numeric value services: rounding, integer division, remainder, shifts and colour packing. Pure.
#pragma once
#include <cstdint>

namespace vesk {

// Truncation toward zero; values beyond the int64 range saturate, NaN gives 0.
std::int64_t TruncToInt64(double x);
double Round(double x, int places = 0);
// x \ y: the integer part of x / y. Division by zero stops the program with a runtime error.
std::int64_t IntDiv(double x, double y);
// x % y: the floating remainder, with the sign of x. A zero divisor stops the program.
double FloatRem(double x, double y);
double Abs(double x);
std::int32_t ShiftLeft(std::int32_t value, std::int32_t count);
std::int32_t ShiftRight(std::int32_t value, std::int32_t count);  // keeps the sign
std::uint32_t Rgb(std::int32_t r, std::int32_t g, std::int32_t b);

}  // namespace vesk
