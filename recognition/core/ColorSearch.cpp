// Colour search over bitmap pixels, 16 or 48 bytes per SSE2 step with pixel-aligned hit masks. Pure.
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
// Bit t set when byte t of v lies within allowance[t] of colour[t].
inline unsigned FitMask(const std::uint8_t* p, __m128i colour, __m128i allowance) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i distance = _mm_or_si128(_mm_subs_epu8(v, colour), _mm_subs_epu8(colour, v));
    __m128i fits = _mm_cmpeq_epi8(_mm_subs_epu8(distance, allowance), _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_epi8(fits));
}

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
    if (kernel == Kernel::simd && bpp == 4) {
        const int packed = t.blue | t.green << 8 | t.red << 16;
        const __m128i colour = _mm_set1_epi32(packed);
        // The fourth byte of a 32-bit pixel is never compared: an allowance of 255 lets it through.
        const __m128i allowance =
            _mm_set1_epi32(static_cast<int>(t.tolerance * 0x010101u | 0xFF000000u));
        for (; k + 4 <= count && 4 * k + 16 <= runBytes; k += 4) {
            unsigned m = FitMask(s + 4 * k, colour, allowance);
            unsigned hits = m & (m >> 1) & (m >> 2) & (m >> 3) & 0x1111u;
            if (hits != 0) return k + std::countr_zero(hits) / 4;
        }
    } else if (kernel == Kernel::simd && bpp == 3) {
        // 16 pixels in three loads; each load starts at another phase of the B, G, R cycle.
        alignas(16) std::uint8_t pattern[48];
        for (int i = 0; i < 48; ++i) pattern[i] = static_cast<std::uint8_t>(i % 3 == 0 ? t.blue : i % 3 == 1 ? t.green : t.red);
        const __m128i c0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
        const __m128i c1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
        const __m128i c2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
        const __m128i allowance = _mm_set1_epi8(static_cast<char>(t.tolerance));
        for (; k + 16 <= count && 3 * k + 48 <= runBytes; k += 16) {
            const std::uint8_t* p = s + 3 * k;
            std::uint64_t m = FitMask(p, c0, allowance) | std::uint64_t{FitMask(p + 16, c1, allowance)} << 16 |
                              std::uint64_t{FitMask(p + 32, c2, allowance)} << 32;
            std::uint64_t hits = m & (m >> 1) & (m >> 2) & EveryThirdBit();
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
    if (hit == detail::npos) return notFound;
    return PointOfIndex(static_cast<std::int64_t>(hit), info.width, info.height);
}

}  // namespace vesk::recognition
