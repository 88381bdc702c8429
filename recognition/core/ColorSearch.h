// Finding the first pixel of a given colour, within a tolerance, in an in-memory BMP image.
#pragma once

#include <cstddef>
#include <optional>

#include "recognition/core/ByteRuns.h"
#include "recognition/core/ByteSearch.h"
#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

// First hit in storage order (lowest row first, then leftmost) after startPoint, as a top-down point;
// tolerance < 1 is exact. (-1, -1) when nothing fits.
FoundPoint FindColorInBitmap(ByteView bitmap, Color color, std::int32_t tolerance, std::optional<FoundPoint> startPoint);

namespace detail {

// Index of the first pixel at or after `from` whose blue, green and red lie within tolerance (0..255)
// of the colour's. Each run holds pixelsPerRun pixels of bytesPerPixel bytes, the first three compared.
std::size_t FindPixel(const ByteRuns& pixels, std::int32_t bytesPerPixel, std::size_t pixelsPerRun,
                      std::size_t from, Color color, int tolerance, Kernel kernel = DefaultKernel());

}  // namespace detail
}  // namespace vesk::recognition
