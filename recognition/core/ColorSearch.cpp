// Colour search over bitmap pixels, 64 or 48 bytes per SSE2 step with pixel-aligned hit masks. Pure.
#include "recognition/core/ColorSearch.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "recognition/core/BitmapBytes.h"
#include "recognition/core/PixelIndex.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::recognition {
namespace detail {
namespace {

struct Target {
    int blue, green, red, tolerance;
    bool Fits(const std::uint8_t* p) const {
        return std::abs(p[2] - red) <= tolerance && std::abs(p[1] - green) <= tolerance &&
               std::abs(p[0] - blue) <= tolerance;
    }
};

#if defined(__SSE2__)
// A byte fits when clamping it into [low, high] leaves it as it is.
inline __m128i FitBytes(const std::uint8_t* p, __m128i low, __m128i high) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(v, low), high), v);
}
// The same per 32-bit pixel: all four lanes of a fitting pixel are set.
inline __m128i FitPixels(const std::uint8_t* p, __m128i low, __m128i high) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_cmpeq_epi32(_mm_min_epu8(_mm_max_epu8(v, low), high), v);
}
inline unsigned Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

constexpr std::uint64_t EveryThirdBit() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 48; i += 3) bits |= std::uint64_t{1} << i;
    return bits;
}
#endif

// First fitting pixel k >= from among the `count` pixels of one run, or npos. Loads never reach past
// runBytes; the tail that does not fill a whole block goes through the scalar loop.
std::size_t ScanRun(const std::uint8_t* s, std::size_t count, std::size_t runBytes, std::int32_t bpp,
                    std::size_t k, const Target& t, Kernel kernel) {
#if defined(__SSE2__)
    const int channel[3] = {t.blue, t.green, t.red};
    std::uint8_t lowBytes[3], highBytes[3];
    for (int i = 0; i < 3; ++i) {
        lowBytes[i] = static_cast<std::uint8_t>(std::max(0, channel[i] - t.tolerance));
        highBytes[i] = static_cast<std::uint8_t>(std::min(255, channel[i] + t.tolerance));
    }
    if (kernel == Kernel::simd && bpp == 4) {
        // The fourth byte of a 32-bit pixel is never compared: its range is the whole 0..255.
        const __m128i low = _mm_set1_epi32(lowBytes[0] | lowBytes[1] << 8 | lowBytes[2] << 16);
        const __m128i high = _mm_set1_epi32(static_cast<int>(highBytes[0] | highBytes[1] << 8 | highBytes[2] << 16 |
                                                             0xFF000000u));
        // A whole screen usually holds no hit, so 16 pixels share one test and only a block with a hit is
        // looked into.
        for (; k + 16 <= count && 4 * k + 64 <= runBytes; k += 16) {
            const std::uint8_t* p = s + 4 * k;
            const __m128i a = FitPixels(p, low, high), b = FitPixels(p + 16, low, high);
            const __m128i c = FitPixels(p + 32, low, high), d = FitPixels(p + 48, low, high);
            if (Mask(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
            const std::uint64_t m = Mask(a) | std::uint64_t{Mask(b)} << 16 | std::uint64_t{Mask(c)} << 32 |
                                    std::uint64_t{Mask(d)} << 48;
            return k + std::countr_zero(m) / 4;
        }
        for (; k + 4 <= count && 4 * k + 16 <= runBytes; k += 4) {
            const unsigned m = Mask(FitPixels(s + 4 * k, low, high));
            if (m != 0) return k + std::countr_zero(m) / 4;
        }
    } else if (kernel == Kernel::simd && bpp == 3) {
        // 16 pixels in three loads; each load starts at another phase of the B, G, R cycle.
        alignas(16) std::uint8_t lowPattern[48], highPattern[48];
        for (int i = 0; i < 48; ++i) {
            lowPattern[i] = lowBytes[i % 3];
            highPattern[i] = highBytes[i % 3];
        }
        __m128i low[3], high[3];
        for (int i = 0; i < 3; ++i) {
            low[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(lowPattern + 16 * i));
            high[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(highPattern + 16 * i));
        }
        for (; k + 16 <= count && 3 * k + 48 <= runBytes; k += 16) {
            const std::uint8_t* p = s + 3 * k;
            const std::uint64_t m = Mask(FitBytes(p, low[0], high[0])) |
                                    std::uint64_t{Mask(FitBytes(p + 16, low[1], high[1]))} << 16 |
                                    std::uint64_t{Mask(FitBytes(p + 32, low[2], high[2]))} << 32;
            const std::uint64_t hits = m & (m >> 1) & (m >> 2) & EveryThirdBit();
            if (hits != 0) return k + std::countr_zero(hits) / 3;
        }
    }
#endif
    for (; k < count; ++k)
        if (t.Fits(s + k * bpp)) return k;
    return npos;
}

}  // namespace

std::size_t FindPixel(const ByteRuns& pixels, std::int32_t bytesPerPixel, std::size_t pixelsPerRun,
                      std::size_t from, Color color, int tolerance, Kernel kernel) {
    if (pixelsPerRun == 0) return npos;
    const Target target{static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                        static_cast<int>(color & 0xFF), tolerance};
    std::size_t k = from % pixelsPerRun;
    for (std::size_t run = from / pixelsPerRun; run < pixels.runs; ++run, k = 0) {
        std::size_t hit = ScanRun(pixels.base + run * pixels.stride, pixelsPerRun, pixels.runBytes, bytesPerPixel,
                                  k, target, kernel);
        if (hit != npos) return run * pixelsPerRun + hit;
    }
    return npos;
}

}  // namespace detail

// Exact and tolerant search are one scan over whole pixels: an exact run of B, G, R that begins
// inside a pixel is never a hit, and at 32 bits the fourth byte is never looked at.
FoundPoint FindColorInBitmap(ByteView bitmap, Color color, std::int32_t tolerance, std::optional<FoundPoint> startPoint) {
    const BitmapInfo info = GetBitmapInfo(bitmap);
    if (info.bitsPerPixel == 0) return notFound;
    std::uint64_t from = 0;
    if (auto own = StartPointIndex(startPoint, info.width, info.height)) {
        // A start point below the last row would put the start among the header bytes.
        if (startPoint->y >= info.height) return notFound;
        from = static_cast<std::uint64_t>(*own + 1);
    }
    const ByteRuns rows = BitmapPixelRows(bitmap, info.width, info.height, info.bytesPerPixel);
    // Unpadded data: every place with three bytes left is a pixel, as a stored row is width * b long.
    const std::size_t perRun = rows.runBytes >= 3 ? (rows.runBytes - 3) / info.bytesPerPixel + 1 : 0;
    if (from >= std::uint64_t{perRun} * rows.runs) return notFound;
    const std::size_t hit = detail::FindPixel(rows, info.bytesPerPixel, perRun, static_cast<std::size_t>(from), color,
                                              std::clamp(tolerance, 0, 255));
    // Bytes after the last pixel are no picture: a 32-bit image with a few more bytes would otherwise
    // answer a point above the top row. Hits come in storage order, so no later one lies inside either.
    const std::uint64_t pixelsInImage = std::uint64_t(info.width) * std::uint64_t(info.height);
    if (hit == detail::npos || hit >= pixelsInImage) return notFound;
    return PointOfIndex(static_cast<std::int64_t>(hit), info.width, info.height);
}

}  // namespace vesk::recognition
