// BMP header reading and single-pixel reads from in-memory images. Pure.
#include "recognition/core/BitmapBytes.h"

namespace vesk::recognition {
namespace {

constexpr std::size_t headerBytes = 54;

// Only the low 16 bits of width and height are read, so a top-down (negative) height comes out large.
std::uint32_t Read16(ByteView bytes, std::size_t offset) {
    return bytes[offset] | static_cast<std::uint32_t>(bytes[offset + 1]) << 8;
}

// Bytes are stored blue, green, red.
Color ColorAt(const std::uint8_t* p) {
    return p[2] | static_cast<Color>(p[1]) << 8 | static_cast<Color>(p[0]) << 16;
}

// Pixel index in storage order (bottom row first) of column x, row y counted from 1 at the top.
// Column W is let through by the callers and lands on the first pixel of the row above.
std::uint64_t StorageIndex(std::uint32_t w, std::uint32_t h, std::int32_t x, std::int32_t y) {
    return std::uint64_t{h - static_cast<std::uint32_t>(y)} * w + static_cast<std::uint32_t>(x);
}

}  // namespace

BitmapInfo GetBitmapInfo(ByteView bitmap) {
    if (bitmap.size() <= headerBytes + 4) return {};
    const std::uint32_t w = Read16(bitmap, 18), h = Read16(bitmap, 22);
    if (w == 0 || h == 0) return {};
    const bool fourBytes = bitmap.size() >= headerBytes + 4 * std::uint64_t{w} * h;
    return {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), fourBytes ? 32 : 24,
            static_cast<std::int32_t>(bitmap.size()), fourBytes ? 4 : 3};
}

ByteRuns BitmapPixelRows(ByteView bitmap, std::uint32_t width, std::uint32_t height, std::int32_t bytesPerPixel) {
    if (bitmap.size() <= headerBytes) return {};
    const std::uint8_t* pixels = bitmap.data() + headerBytes;
    const std::size_t available = bitmap.size() - headerBytes;
    // 24-bit rows are padded to 4 bytes. The length tells a padded image from one stored without
    // padding: only the padded one holds every row at its stride (the last row may lack its padding).
    // Bytes after the last row are no pixels.
    if (bytesPerPixel == 3 && width % 4 != 0 && height > 0) {
        const std::uint64_t rowBytes = 3 * std::uint64_t{width};
        const std::uint64_t stride = (rowBytes + 3) & ~std::uint64_t{3};
        if (available >= stride * (height - 1) + rowBytes)
            return {pixels, static_cast<std::size_t>(rowBytes), static_cast<std::size_t>(stride), std::size_t{height}};
    }
    return SingleRun(pixels, available);
}

namespace detail {

Color BitmapPixelColorElsewhere(ByteView bitmap, std::uint32_t w, std::uint32_t h, std::int32_t x, std::int32_t y,
                                std::uint32_t index) {
    const std::uint8_t* pixels = bitmap.data() + headerBytes;
    const std::size_t available = bitmap.size() - headerBytes;
    if (w % 4 != 0) {
        const std::uint64_t rowBytes = 3 * std::uint64_t{w};
        const std::uint64_t stride = (rowBytes + 3) & ~std::uint64_t{3};
        if (available >= stride * (h - 1) + rowBytes) {
            // Padded rows. Column W is the first pixel of the row above.
            const bool wraps = static_cast<std::uint32_t>(x) == w;
            const std::uint64_t row = h - static_cast<std::uint32_t>(y) + wraps;
            const std::uint64_t column = wraps ? 0 : static_cast<std::uint32_t>(x);
            return ColorAt(pixels + row * stride + 3 * column);
        }
    }
    if (index > (available - 3) / 3) return noPixel;   // truncated or lying header
    return ColorAt(pixels + std::size_t{index} * 3);
}

}  // namespace detail

Color ReadCapturePixel(ByteView capture, std::int32_t x, std::int32_t y, std::int32_t bytesPerPixel) {
    if (capture.size() < headerBytes || (bytesPerPixel != 3 && bytesPerPixel != 4)) return noPixel;
    const std::uint32_t w = Read16(capture, 18), h = Read16(capture, 22);
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) > w || static_cast<std::uint32_t>(y) > h) return noPixel;
    const std::uint64_t index = StorageIndex(w, h, x, y);
    if (index >= std::uint64_t{w} * h) return noPixel;
    // A capture always carries its rows padded to 4 bytes; at 32 bits that is no padding at all.
    const std::uint64_t stride = (std::uint64_t{w} * bytesPerPixel + 3) & ~std::uint64_t{3};
    const std::uint64_t offset = headerBytes + index / w * stride + index % w * bytesPerPixel;
    if (offset + 3 > capture.size()) return noPixel;
    return ColorAt(capture.data() + offset);
}

}  // namespace vesk::recognition
