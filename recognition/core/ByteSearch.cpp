// Byte-string search with a per-byte tolerance: bit-parallel Shift-And plus SSE2 scans. Pure.
#include "recognition/core/ByteSearch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::recognition {
namespace detail {
namespace {

// Needle byte k fits haystack byte c iff |c - k| <= tolerance, i.e. c lies in [k - tol, k + tol].
struct ByteClass {
    std::uint8_t lo, hi;
    bool Has(std::uint8_t c) const { return c >= lo && c <= hi; }
};

ByteClass ClassOf(std::uint8_t k, int tolerance) {
    return {static_cast<std::uint8_t>(std::max(0, k - tolerance)),
            static_cast<std::uint8_t>(std::min(255, k + tolerance))};
}

// Offset of the first byte of s[p, end) inside cls, or end.
std::size_t NextInClass(const std::uint8_t* s, std::size_t p, std::size_t end, ByteClass cls, Kernel kernel) {
#if defined(__SSE2__)
    if (kernel == Kernel::simd) {
        const __m128i lo = _mm_set1_epi8(static_cast<char>(cls.lo));
        const __m128i hi = _mm_set1_epi8(static_cast<char>(cls.hi));
        const __m128i zero = _mm_setzero_si128();
        for (; p + 16 <= end; p += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
            // Both saturating differences are zero exactly when lo <= v <= hi.
            __m128i outside = _mm_or_si128(_mm_subs_epu8(v, hi), _mm_subs_epu8(lo, v));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(outside, zero)));
            if (mask != 0) return p + std::countr_zero(mask);
        }
    }
#endif
    for (; p < end; ++p)
        if (cls.Has(s[p])) return p;
    return end;
}

// Shift-And: bit k of the state is set when needle[0..k] fits the bytes ending at the current one, so
// each haystack byte costs one table lookup whatever the data looks like. A uniform screen region,
// which makes the shift-by-one loop compare almost the whole needle at every byte, costs the same as
// any other. While no partial fit is open, the scan jumps ahead to the next byte that fits needle[0].
std::size_t ShiftAndShort(const ByteRuns& hay, ByteView needle, std::size_t from, int tolerance, Kernel kernel) {
    const std::size_t m = needle.size();
    std::uint64_t table[256] = {};
    for (std::size_t k = 0; k < m; ++k) {
        ByteClass cls = ClassOf(needle[k], tolerance);
        for (int v = cls.lo; v <= cls.hi; ++v) table[v] |= std::uint64_t{1} << k;
    }
    const std::uint64_t complete = std::uint64_t{1} << (m - 1);
    const ByteClass first = ClassOf(needle[0], tolerance);

    std::uint64_t state = 0;
    std::size_t col = from % hay.runBytes;
    for (std::size_t run = from / hay.runBytes; run < hay.runs; ++run, col = 0) {
        const std::uint8_t* s = hay.base + run * hay.stride;
        while (col < hay.runBytes) {
            if (state == 0) {
                col = NextInClass(s, col, hay.runBytes, first, kernel);
                if (col == hay.runBytes) break;
            }
            state = ((state << 1) | 1) & table[s[col]];
            if (state & complete) return run * hay.runBytes + col + 1 - m;
            ++col;
        }
    }
    return npos;
}

// The same over several 64-bit words. Only the words up to the highest live one are updated, so
// outside of long partial fits this runs nearly as fast as the one-word version.
std::size_t ShiftAndLong(const ByteRuns& hay, ByteView needle, std::size_t from, int tolerance, Kernel kernel) {
    const std::size_t m = needle.size();
    const std::size_t words = (m + 63) / 64;
    // One buffer for the table (256 rows of `words`) and the state; it grows with the needle only.
    std::vector<std::uint64_t> storage(257 * words);
    std::uint64_t* table = storage.data();
    std::uint64_t* state = table + 256 * words;
    for (std::size_t k = 0; k < m; ++k) {
        ByteClass cls = ClassOf(needle[k], tolerance);
        for (int v = cls.lo; v <= cls.hi; ++v) table[v * words + k / 64] |= std::uint64_t{1} << (k % 64);
    }
    const std::uint64_t complete = std::uint64_t{1} << ((m - 1) % 64);
    const ByteClass first = ClassOf(needle[0], tolerance);

    std::ptrdiff_t top = -1;   // highest non-zero state word, -1 when all are zero
    const std::ptrdiff_t lastWord = static_cast<std::ptrdiff_t>(words) - 1;
    std::size_t col = from % hay.runBytes;
    for (std::size_t run = from / hay.runBytes; run < hay.runs; ++run, col = 0) {
        const std::uint8_t* s = hay.base + run * hay.stride;
        while (col < hay.runBytes) {
            if (top < 0) {
                col = NextInClass(s, col, hay.runBytes, first, kernel);
                if (col == hay.runBytes) break;
            }
            const std::uint64_t* row = table + s[col] * words;
            const std::ptrdiff_t limit = std::min(top + 1, lastWord);
            std::uint64_t carry = 1;
            std::ptrdiff_t newTop = -1;
            for (std::ptrdiff_t w = 0; w <= limit; ++w) {
                std::uint64_t old = state[w];
                std::uint64_t next = ((old << 1) | carry) & row[w];
                carry = old >> 63;
                state[w] = next;
                if (next != 0) newTop = w;
            }
            top = newTop;
            if (top == lastWord && (state[lastWord] & complete)) return run * hay.runBytes + col + 1 - m;
            ++col;
        }
    }
    return npos;
}

std::size_t ShiftAnd(const ByteRuns& hay, ByteView needle, std::size_t from, int tolerance, Kernel kernel) {
    return needle.size() <= 64 ? ShiftAndShort(hay, needle, from, tolerance, kernel)
                               : ShiftAndLong(hay, needle, from, tolerance, kernel);
}

// Exact search in one contiguous buffer: test the needle's first byte and its last byte that differs
// from the first at 16 places at once, and compare the whole needle only where both agree. Picking a
// differing byte keeps uniform screen areas free of candidates. Should candidates keep failing
// (periodic data), the remaining text goes to Shift-And, which stays linear.
std::size_t FindExactRun(const std::uint8_t* h, std::size_t n, ByteView needle, std::size_t from, Kernel kernel) {
    const std::size_t m = needle.size();
    if (m == 1) {
        const void* hit = std::memchr(h + from, needle[0], n - from);
        return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - h) : npos;
    }
    std::size_t j = m - 1;
    while (j > 0 && needle[j] == needle[0]) --j;
    if (j == 0) j = m - 1;

    const std::size_t lastStart = n - m;
    std::size_t spent = 0;
    const std::size_t allowance = 4096 + 8 * m;
    auto tooCostly = [&](std::size_t at) { return spent > allowance + 2 * (at - from); };
    auto fallBack = [&](std::size_t at) { return ShiftAnd(SingleRun(h, n), needle, at, 0, kernel); };

    std::size_t i = from;
#if defined(__SSE2__)
    if (kernel == Kernel::simd) {
        const __m128i first = _mm_set1_epi8(static_cast<char>(needle[0]));
        const __m128i other = _mm_set1_epi8(static_cast<char>(needle[j]));
        // Every candidate of a block is at most lastStart, so both loads stay inside the buffer.
        for (; i + 15 <= lastStart; i += 16) {
            __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), first);
            __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + j)), other);
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(a, b)));
            while (mask != 0) {
                std::size_t c = i + std::countr_zero(mask);
                if (std::memcmp(h + c, needle.data(), m) == 0) return c;
                spent += m;
                if (tooCostly(c)) return fallBack(c + 1);
                mask &= mask - 1;
            }
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (h[i] != needle[0] || h[i + j] != needle[j]) continue;
        if (std::memcmp(h + i, needle.data(), m) == 0) return i;
        spent += m;
        if (tooCostly(i)) return fallBack(i + 1);
    }
    return npos;
}

}  // namespace

Kernel DefaultKernel() {
#if defined(__SSE2__)
    return Kernel::simd;
#else
    return Kernel::scalar;
#endif
}

std::size_t FindFitting(const ByteRuns& haystack, ByteView needle, std::size_t from, int tolerance, Kernel kernel) {
    const std::size_t n = haystack.size();
    const std::size_t m = needle.size();
    if (m == 0 || m > n || from > n - m) return npos;
    if (tolerance == 0 && haystack.runs == 1) return FindExactRun(haystack.base, n, needle, from, kernel);
    return ShiftAnd(haystack, needle, from, tolerance, kernel);
}

}  // namespace detail

std::int32_t FuzzyFindBytes(ByteView haystack, ByteView needle, std::int32_t startPosition, std::int32_t tolerance) {
    if (tolerance < 0) return -1;
    const std::size_t from = startPosition < 1 ? 0 : static_cast<std::size_t>(startPosition) - 1;
    const std::size_t at = detail::FindFitting(SingleRun(haystack.data(), haystack.size()), needle, from,
                                               std::min(tolerance, 255));
    return at == detail::npos ? -1 : static_cast<std::int32_t>(at + 1);
}

std::int32_t FindBytesExact(ByteView haystack, ByteView needle, std::int32_t startPosition) {
    return FuzzyFindBytes(haystack, needle, startPosition, 0);
}

}  // namespace vesk::recognition
