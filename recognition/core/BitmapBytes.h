// Reading in-memory BMP images (54 header bytes, then bottom-up rows): size, layout and single pixels.
#pragma once

#include "recognition/core/ByteRuns.h"
#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

// All-zero record for bytes that are no usable bitmap. The pixel size follows from the length alone.
BitmapInfo GetBitmapInfo(ByteView bitmap);

// The pixel rows of `bitmap` as one logical string. A 24-bit image whose length holds padded rows is
// seen without the padding; anything else is everything after the headers, as stored.
ByteRuns BitmapPixelRows(ByteView bitmap, std::uint32_t width, std::uint32_t height, std::int32_t bytesPerPixel);

// x from 0, y from 1 (1 = top row); noPixel for anything that is not a pixel of the image.
Color GetBitmapPixelColor(ByteView bitmap, std::int32_t x, std::int32_t y);
// The same read on a window capture whose pixel size (3 or 4) the caller knows from its bit count.
Color ReadCapturePixel(ByteView capture, std::int32_t x, std::int32_t y, std::int32_t bytesPerPixel);

}  // namespace vesk::recognition
