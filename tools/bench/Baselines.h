// What each search case is measured against: the plain loops a reader of the definitions would write first,
// the standard library's searcher, and the cost of reading the bytes once.
#pragma once

#include <cstdint>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::bench {

using recognition::ByteView;

// Shift by one, compare needle bytes in order, stop at the first that is off by more than tolerance.
// 1-based position or -1. Integer differences: the same answers as the double ones, and no slower.
std::int32_t LiteralFuzzyFind(ByteView haystack, ByteView needle, std::int32_t startPosition, std::int32_t tolerance);
// std::search with std::boyer_moore_horspool_searcher; 1-based position or -1.
std::int32_t HorspoolFind(ByteView haystack, ByteView needle);
// One SSE2 pass that loads every byte once and ORs the loads together: no search can read less.
std::uint32_t ReadEveryByte(ByteView bytes);
// Every pixel's colour through the plain offset formula, summed; no checks, no calls.
std::uint32_t ReadEveryPixelPlain(ByteView bitmap);

}  // namespace vesk::bench
