// Synthetic 1920 x 1080 captures for the benchmark cases, laid out exactly as the capture code lays out its own.
#pragma once

#include <cstdint>

#include "runtime/core/Bytes.h"

namespace vesk::bench {

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

// Every pixel the same: a window background, a blank table felt.
Bytes UniformCapture(int bitsPerPixel, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
// Every byte random: the hardest case for filters that look for rare bytes.
Bytes RandomCapture(int bitsPerPixel, std::uint32_t seed);
// A card table: shaded felt with noise, cards, chips and a lit border; no pixel lies within `clearance`
// of `avoid` in every channel.
Bytes TableCapture(int bitsPerPixel, std::uint32_t avoid, int clearance);

}  // namespace vesk::bench
