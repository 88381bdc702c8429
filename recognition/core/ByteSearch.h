// Byte-string search, exact and with a per-byte tolerance, over plain buffers and padded pixel rows.
#pragma once

#include <cstddef>

#include "recognition/core/ByteRuns.h"
#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

// 1-based position of the first place at or after startPosition where every needle byte lies within
// tolerance of the haystack byte under it; -1 when there is none. startPosition < 1 counts as 1,
// tolerance 0 is exact and a negative tolerance never fits.
std::int32_t FuzzyFindBytes(ByteView haystack, ByteView needle, std::int32_t startPosition, std::int32_t tolerance);
// 1-based position of needle at or after startPosition (< 1 counts as 1); -1 when absent or needle empty.
std::int32_t FindBytesExact(ByteView haystack, ByteView needle, std::int32_t startPosition);

namespace detail {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Which inner loops to use; the scalar ones stay so that tests can hold the SIMD ones against them.
enum class Kernel { scalar, simd };
Kernel DefaultKernel();

// 0-based logical offset of the first fit at or after `from`, or npos. tolerance must be 0..255.
std::size_t FindFitting(const ByteRuns& haystack, ByteView needle, std::size_t from, int tolerance,
                        Kernel kernel = DefaultKernel());

}  // namespace detail
}  // namespace vesk::recognition
