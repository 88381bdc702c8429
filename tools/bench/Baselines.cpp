// The baselines, kept in a file of their own so that the compiler treats them like the code they stand against.
#include "tools/bench/Baselines.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::bench {

// Positions count from 1, so a start below 1 is raised to 1, and an empty needle or one longer
// than the haystack gives -1 before the scan.
std::int32_t LiteralFuzzyFind(ByteView haystack, ByteView needle, std::int32_t startPosition, std::int32_t tolerance) {
    const std::int64_t n = static_cast<std::int64_t>(haystack.size()), m = static_cast<std::int64_t>(needle.size());
    if (m == 0 || m > n) return -1;
    // The last position tried is the last where the needle still fits, which keeps the inner read
    // in bounds: with n = 10 and m = 3 it is p = 8, reading indexes 7 to 9.
    for (std::int64_t p = std::max<std::int64_t>(startPosition, 1); p <= n - m + 1; ++p) {
        std::int64_t j = 0;
        while (j < m && std::abs(needle[j] - haystack[p - 1 + j]) <= tolerance) ++j;
        if (j == m) return static_cast<std::int32_t>(p);
    }
    return -1;
}

std::int32_t HorspoolFind(ByteView haystack, ByteView needle) {
    // The searcher is built on every call, so preparing its skip table counts towards the measured
    // cost.
    const auto hit = std::search(haystack.begin(), haystack.end(),
                                 std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return hit == haystack.end() ? -1 : static_cast<std::int32_t>(hit - haystack.begin() + 1);
}

// The value matters only because it depends on each load, which stops the compiler from dropping
// the reads; it differs between builds with and without SSE2.
std::uint32_t ReadEveryByte(ByteView bytes) {
    std::size_t i = 0;
    std::uint32_t tail = 0;
#if defined(__SSE2__)
    __m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
    // Unaligned loads accept a view that starts anywhere; the up to 31 bytes left over fall to the
    // plain loop below.
    for (; i + 32 <= bytes.size(); i += 32) {
        acc0 = _mm_or_si128(acc0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i)));
        acc1 = _mm_or_si128(acc1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i + 16)));
    }
    tail = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(acc0, acc1)));
#endif
    for (; i < bytes.size(); ++i) tail |= bytes[i];
    return tail;
}

std::uint32_t ReadEveryPixelPlain(ByteView bitmap) {
    // Takes only the low 16 bits of each dimension and needs the header to be present.
    const std::uint32_t w = bitmap[18] | bitmap[19] << 8, h = bitmap[22] | bitmap[23] << 8;
    const std::uint32_t b = bitmap.size() >= 54 + 4ull * w * h ? 4 : 3;
    const std::uint8_t* data = bitmap.data();
    std::uint32_t sum = 0;
    for (std::uint32_t y = 1; y <= h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Row h is stored first, directly after the 54 header bytes. The formula knows no row
            // padding, so 24-bit rows must fill whole groups of four bytes: with w = 4, h = 2, b =
            // 3, pixel x = 1 of row y = 1 starts at 3 * (1 * 4 + 1) + 54 = 69.
            const std::uint8_t* p = data + b * ((h - y) * w + x) + 54;
            sum += p[2] | p[1] << 8 | p[0] << 16;
        }
    }
    return sum;
}

}  // namespace vesk::bench
