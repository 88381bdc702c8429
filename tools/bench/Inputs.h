// Synthetic 1920 x 1080 captures for the benchmark cases, laid out exactly as the capture code lays out its own.
#pragma once

#include <cstdint>

#include "runtime/core/Bytes.h"

namespace vesk::bench {

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

// The needle of the image and byte cases, and the tolerances of the tolerant searches.
constexpr int needlePixels = 20;
constexpr int fuzzyTolerance = 5;
constexpr int colorTolerance = 10;
// The trigger colour the tool watches for, 0x00BBGGRR; the table picture never shows it.
constexpr std::uint32_t soughtColor = 0x00620067;
constexpr std::uint8_t grey = 0x7F;

// Every pixel the same: a window background, a blank table felt.
Bytes UniformCapture(int bitsPerPixel, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
// Every byte random: the hardest case for filters that look for rare bytes.
Bytes RandomCapture(int bitsPerPixel, std::uint32_t seed);
// A card table: shaded felt with noise, cards, chips and a lit border; no pixel lies within `clearance`
// of `avoid` in every channel.
Bytes TableCapture(int bitsPerPixel, std::uint32_t avoid, int clearance);

// A needle row of needlePixels pixels that fits everywhere on a grey screen but for its last byte, one step
// beyond fuzzyTolerance: the shift-by-one loop walks the whole row at every position.
Bytes BrokenGreyRow();
// A needlePixels x 2 image whose bottom row is BrokenGreyRow() and whose top row is grey.
Bytes BrokenGreyImage();

// A 24-bit image of the rectangle of a screen-sized 24-bit capture whose top-left corner is (x, y), top-down.
Bytes CutImage(const Bytes& capture, int x, int y, int width, int height);
// Sets the pixel (x, y), top-down, of a screen-sized 24-bit capture to a colour 0x00BBGGRR.
void PutPixel(Bytes& capture, int x, int y, std::uint32_t color);

}  // namespace vesk::bench
