// Finding a small image's bottom row inside an in-memory BMP image.
#pragma once

#include <optional>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

// The point of `bitmap` under the image's bottom-left pixel for the first fit after startPoint;
// tolerance < 1 is exact. (-1, -1) when nothing fits.
FoundPoint FindImageInBitmap(ByteView bitmap, ByteView image, std::int32_t tolerance, std::optional<FoundPoint> startPoint);

}  // namespace vesk::recognition
