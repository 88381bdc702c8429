// Stops a fuzz run with a readable report when a reader's answer differs from the reference's.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition::fuzz {

inline std::string Show(std::int32_t v) { return std::to_string(v); }
inline std::string Show(std::uint32_t v) { return std::to_string(v); }
inline std::string Show(FoundPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }
inline std::string Show(const BitmapInfo& i) {
    return "{" + std::to_string(i.width) + ", " + std::to_string(i.height) + ", " + std::to_string(i.bitsPerPixel) +
           ", " + std::to_string(i.byteSize) + ", " + std::to_string(i.bytesPerPixel) + "}";
}

// abort() makes libFuzzer keep the input as a crash file, like any sanitizer report.
template <class T>
void ExpectSame(const char* what, const T& got, const T& want) {
    if (got == want) return;
    std::fprintf(stderr, "MISMATCH in %s: got %s, the reference gives %s\n", what, Show(got).c_str(), Show(want).c_str());
    std::abort();
}

inline void Expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "BROKEN ASSUMPTION: %s\n", what);
    std::abort();
}

// A search answers a point of the image or (-1, -1): x in [0, width), y in [0, height) of the header's
// 16-bit fields, and nothing but (-1, -1) for bytes that are no usable bitmap.
inline void ExpectInside(const char* what, FoundPoint p, ByteView bitmap) {
    if (p == notFound) return;
    const bool usable = bitmap.size() > 58;
    const std::int32_t w = usable ? bitmap[18] | bitmap[19] << 8 : 0, h = usable ? bitmap[22] | bitmap[23] << 8 : 0;
    if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) return;
    std::fprintf(stderr, "OUTSIDE THE IMAGE in %s: got %s for a %d x %d bitmap\n", what, Show(p).c_str(), w, h);
    std::abort();
}

}  // namespace vesk::recognition::fuzz
