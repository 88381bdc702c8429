// Value types shared by the pure screen-recognition code: byte views, colours, bitmap records, points.
#pragma once

#include <cstdint>
#include <span>

namespace vesk::recognition {

using ByteView = std::span<const std::uint8_t>;

// 0x00BBGGRR, the GDI layout. The top byte is ignored on input and 0 in every colour we build.
using Color = std::uint32_t;
constexpr Color noPixel = 0xFFFFFFFFu;   // the system's "-1" for a pixel that could not be read

struct BitmapInfo {
    std::int32_t width, height, bitsPerPixel, byteSize, bytesPerPixel;
    constexpr bool operator==(const BitmapInfo&) const = default;
};

struct FoundPoint {
    std::int32_t x, y;
    constexpr bool operator==(const FoundPoint&) const = default;
};
constexpr FoundPoint notFound{-1, -1};

}  // namespace vesk::recognition
