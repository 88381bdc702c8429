// Reading in-memory BMP images (54 header bytes, then bottom-up rows): size, layout and single pixels.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>

#include "recognition/core/ByteRuns.h"
#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

// All-zero record for bytes that are no usable bitmap. The pixel size follows from the length alone.
BitmapInfo GetBitmapInfo(ByteView bitmap);

// The pixel rows of `bitmap` as one logical string. A 24-bit image whose length holds padded rows is
// seen without the padding; anything else is everything after the headers, as stored.
ByteRuns BitmapPixelRows(ByteView bitmap, std::uint32_t width, std::uint32_t height, std::int32_t bytesPerPixel);

namespace detail {
// The reads GetBitmapPixelColor leaves out of line: padded 24-bit rows and images shorter than their header says.
// Pure (it writes nothing), so that loops around the inline part can keep the image's size and header in registers.
[[gnu::pure]] Color BitmapPixelColorElsewhere(ByteView bitmap, std::uint32_t w, std::uint32_t h, std::int32_t x, std::int32_t y,
                                std::uint32_t index);
}  // namespace detail

// x from 0, y from 1 (1 = top row); noPixel for anything that is not a pixel of the image.
// Inline because callers walk whole captures pixel by pixel: the header reads and the checks then move out
// of their loops. Width and height are 16-bit, so the pixel count and every index fit 32 bits.
inline Color GetBitmapPixelColor(ByteView bitmap, std::int32_t x, std::int32_t y) {
    if (bitmap.size() < 58) return noPixel;
    const std::uint8_t* bytes = bitmap.data();
    const std::uint32_t w = bytes[18] | std::uint32_t{bytes[19]} << 8, h = bytes[22] | std::uint32_t{bytes[23]} << 8;
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) > w || static_cast<std::uint32_t>(y) > h) return noPixel;
    const std::uint32_t pixelCount = w * h;
    const std::uint32_t index = (h - static_cast<std::uint32_t>(y)) * w + static_cast<std::uint32_t>(x);
    // The pixels read here with one 4-byte load in place: all of them at four bytes a pixel (GetBitmapInfo's
    // rule: the length holds them), else the unpadded 24-bit pixels that have at least one byte after them.
    // Both figures depend on the image alone, so a caller's loop keeps them in registers and each pixel
    // costs one comparison; 32-bit builds need no 64-bit product.
    const std::size_t available = bitmap.size() - 54;  // at least 4
    // Masks rather than branches: they keep the compiler from testing each case again for every pixel.
    const std::uint32_t fourBytes = 0u - static_cast<std::uint32_t>(available / 4 >= pixelCount);
    const std::uint32_t unpadded =
        w % 4 != 0 ? 0 : static_cast<std::uint32_t>(std::min<std::size_t>(pixelCount, (available - 4) / 3 + 1));
    const std::uint32_t direct = (pixelCount & fourBytes) | (unpadded & ~fourBytes);
    const std::uint32_t pixelSize = 3 + (fourBytes & 1);
    if (index >= direct) {
        // Row 0 and the column after the last pixel of row 1 lie past the last pixel: no pixel there.
        if (index >= pixelCount) return noPixel;
        return detail::BitmapPixelColorElsewhere(bitmap, w, h, x, y, index);
    }
    static_assert(std::endian::native == std::endian::little);
    std::uint32_t stored;   // blue, green, red, then a byte that is no part of the colour
    std::memcpy(&stored, bytes + 54 + std::size_t{index} * pixelSize, 4);
    return __builtin_bswap32(stored) >> 8;
}

// The same read on a window capture whose pixel size (3 or 4) the caller knows from its bit count.
Color ReadCapturePixel(ByteView capture, std::int32_t x, std::int32_t y, std::int32_t bytesPerPixel);

}  // namespace vesk::recognition
