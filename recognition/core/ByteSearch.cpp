// Byte-string search with a per-byte tolerance: bit-parallel Shift-And plus SSE2 scans. Pure.
#include "recognition/core/ByteSearch.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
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

// The same over several 64-bit words. The first word stays in a register and runs as in the
// one-word version; the upper words are touched only while a fit of more than 64 bytes is open, which
// on most data is rare, so the branch into them is well predicted.
std::size_t ShiftAndLong(const ByteRuns& hay, ByteView needle, std::size_t from, int tolerance, Kernel kernel) {
    const std::size_t m = needle.size();
    const std::size_t words = (m + 63) / 64;
    // One buffer, word-major (table[w * 256 + byte]), then the state; it grows with the needle only.
    std::vector<std::uint64_t> storage(257 * words);
    std::uint64_t* table = storage.data();
    std::uint64_t* state = table + 256 * words;
    for (std::size_t k = 0; k < m; ++k) {
        ByteClass cls = ClassOf(needle[k], tolerance);
        for (int v = cls.lo; v <= cls.hi; ++v) table[k / 64 * 256 + v] |= std::uint64_t{1} << (k % 64);
    }
    const std::uint64_t complete = std::uint64_t{1} << ((m - 1) % 64);
    const ByteClass first = ClassOf(needle[0], tolerance);

    std::uint64_t low = 0;     // state word 0
    std::size_t upper = 0;     // highest non-zero upper word (1 .. words - 1), 0 when none
    std::size_t col = from % hay.runBytes;
    for (std::size_t run = from / hay.runBytes; run < hay.runs; ++run, col = 0) {
        const std::uint8_t* s = hay.base + run * hay.stride;
        while (col < hay.runBytes) {
            if (low == 0 && upper == 0) {
                col = NextInClass(s, col, hay.runBytes, first, kernel);
                if (col == hay.runBytes) break;
            }
            const std::uint8_t c = s[col];
            std::uint64_t carry = low >> 63;
            low = ((low << 1) | 1) & table[c];
            if ((carry | upper) != 0) {
                // Words above upper + 1 are zero and get no carry, so they stay zero.
                const std::size_t limit = std::min(upper + 1, words - 1);
                for (std::size_t w = 1; w <= limit; ++w) {
                    const std::uint64_t old = state[w];
                    state[w] = ((old << 1) | carry) & table[w * 256 + c];
                    carry = old >> 63;
                }
                upper = limit;
                while (upper > 0 && state[upper] == 0) --upper;
                if (upper == words - 1 && (state[upper] & complete)) return run * hay.runBytes + col + 1 - m;
            }
            ++col;
        }
    }
    return npos;
}

std::size_t ShiftAnd(const ByteRuns& hay, ByteView needle, std::size_t from, int tolerance, Kernel kernel) {
    return needle.size() <= 64 ? ShiftAndShort(hay, needle, from, tolerance, kernel)
                               : ShiftAndLong(hay, needle, from, tolerance, kernel);
}

// Two needle places whose byte classes are rarest in a sample of the haystack. On a screen most bytes
// belong to a few large uniform areas, so the bytes that set the needle apart from them (its one
// differing pixel, a border colour) are the ones worth testing first.
struct Anchors { std::size_t first, second; };

Anchors ChooseAnchors(const std::uint8_t* h, std::size_t n, ByteView needle, int tolerance) {
    constexpr std::size_t chunks = 16, chunkBytes = 256;
    std::uint32_t below[257] = {};   // below[v]: sampled bytes with a value under v
    auto count = [&](std::size_t at, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) ++below[h[at + i] + 1];
    };
    if (n <= chunks * chunkBytes) {
        count(0, n);
    } else {
        for (std::size_t c = 0; c < chunks; ++c) count((n - chunkBytes) / (chunks - 1) * c, chunkBytes);
    }
    for (int v = 1; v <= 256; ++v) below[v] += below[v - 1];
    auto frequency = [&](std::size_t k) {
        ByteClass cls = ClassOf(needle[k], tolerance);
        return below[cls.hi + 1] - below[cls.lo];
    };
    Anchors best{0, 1};
    if (frequency(1) < frequency(0)) best = {1, 0};
    for (std::size_t k = 2; k < needle.size(); ++k) {
        std::uint32_t f = frequency(k);
        if (f < frequency(best.first)) best = {k, best.first};
        else if (f < frequency(best.second)) best.second = k;
    }
    return best;
}

bool FitsAt(const std::uint8_t* p, ByteView needle, int tolerance, Kernel kernel) {
    if (tolerance == 0) return std::memcmp(p, needle.data(), needle.size()) == 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    if (kernel == Kernel::simd) {
        const __m128i allowance = _mm_set1_epi8(static_cast<char>(tolerance));
        const __m128i zero = _mm_setzero_si128();
        for (; k + 16 <= needle.size(); k += 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(needle.data() + k));
            __m128i distance = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
            __m128i over = _mm_subs_epu8(distance, allowance);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, zero)) != 0xFFFF) return false;
        }
    }
#endif
    for (; k < needle.size(); ++k)
        if (std::abs(p[k] - needle[k]) > tolerance) return false;
    return true;
}

// Search in one contiguous buffer: test the two anchor places at 16 candidate positions at once and
// compare the whole needle only where both fit. Should candidates keep failing (periodic data, or a
// tolerance so wide that every byte fits), the rest of the buffer goes to Shift-And, which stays
// linear whatever the data.
std::size_t FindAnchored(const std::uint8_t* h, std::size_t n, ByteView needle, std::size_t from, int tolerance,
                         Kernel kernel) {
    const std::size_t m = needle.size();
    if (m == 1) {
        if (tolerance == 0) {
            const void* hit = std::memchr(h + from, needle[0], n - from);
            return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - h) : npos;
        }
        std::size_t at = NextInClass(h, from, n, ClassOf(needle[0], tolerance), kernel);
        return at == n ? npos : at;
    }
    const Anchors anchors = ChooseAnchors(h, n, needle, tolerance);
    const ByteClass firstClass = ClassOf(needle[anchors.first], tolerance);
    const ByteClass secondClass = ClassOf(needle[anchors.second], tolerance);

    const std::size_t lastStart = n - m;
    std::size_t spent = 0;
    const std::size_t allowance = 4096 + 8 * m;
    auto tooCostly = [&](std::size_t at) { return spent > allowance + 2 * (at - from); };
    auto fallBack = [&](std::size_t at) { return ShiftAnd(SingleRun(h, n), needle, at, tolerance, kernel); };

    std::size_t i = from;
#if defined(__SSE2__)
    if (kernel == Kernel::simd) {
        const std::uint8_t* p1 = h + anchors.first;
        const std::uint8_t* p2 = h + anchors.second;
        const __m128i lo1 = _mm_set1_epi8(static_cast<char>(firstClass.lo));
        const __m128i hi1 = _mm_set1_epi8(static_cast<char>(firstClass.hi));
        const __m128i lo2 = _mm_set1_epi8(static_cast<char>(secondClass.lo));
        const __m128i hi2 = _mm_set1_epi8(static_cast<char>(secondClass.hi));
        const __m128i zero = _mm_setzero_si128();
        // Every candidate of a block is at most lastStart, so both loads stay inside the buffer.
        for (; i + 15 <= lastStart; i += 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + i));
            __m128i outside = _mm_or_si128(_mm_or_si128(_mm_subs_epu8(a, hi1), _mm_subs_epu8(lo1, a)),
                                           _mm_or_si128(_mm_subs_epu8(b, hi2), _mm_subs_epu8(lo2, b)));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(outside, zero)));
            while (mask != 0) {
                std::size_t c = i + std::countr_zero(mask);
                if (FitsAt(h + c, needle, tolerance, kernel)) return c;
                spent += m;
                if (tooCostly(c)) return fallBack(c + 1);
                mask &= mask - 1;
            }
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (!firstClass.Has(h[i + anchors.first]) || !secondClass.Has(h[i + anchors.second])) continue;
        if (FitsAt(h + i, needle, tolerance, kernel)) return i;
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
    if (haystack.runs == 1) return FindAnchored(haystack.base, n, needle, from, tolerance, kernel);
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
