// Storage-order pixel indices of a bottom-up bitmap and the top-down points they stand for.
#pragma once

#include <cstdint>
#include <optional>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

// A start point only counts with x >= 1 and y >= 1; (0, 0) is what an omitted point looks like, so
// the top row and left column cannot serve as start points. Returns the point's own storage index.
inline std::optional<std::int64_t> StartPointIndex(std::optional<FoundPoint> startPoint, std::int64_t width,
                                                   std::int64_t height) {
    if (!startPoint || startPoint->x < 1 || startPoint->y < 1) return std::nullopt;
    return (height - 1 - startPoint->y) * width + startPoint->x;
}

inline FoundPoint PointOfIndex(std::int64_t index, std::int64_t width, std::int64_t height) {
    return {static_cast<std::int32_t>(index % width), static_cast<std::int32_t>(height - 1 - index / width)};
}

}  // namespace vesk::recognition
