// Plain, slow reference versions of the byte, image, colour and pixel procedures, step by step, for
// randomized comparison with the fast code. Defined only where every byte they touch exists.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition::reference {

// Shift by one, compare pair by pair with the double-precision tolerance test.
inline std::int32_t FuzzyFind(ByteView hay, ByteView needle, std::int32_t start, std::int32_t tolerance) {
    const std::int64_t s = start < 1 ? 1 : start;
    const std::int64_t n = std::int64_t(hay.size()), m = std::int64_t(needle.size());
    if (m == 0 || m > n) return -1;
    for (std::int64_t p = 1; p <= n - m + 1; ++p) {
        if (p < s) continue;
        bool all = true;
        for (std::int64_t j = 1; j <= m; ++j) {
            double difference = double(needle[j - 1]) - double(hay[p + j - 2]);
            if (std::fabs(difference) - tolerance > 1e-7) {
                all = false;
                break;
            }
        }
        if (all) return std::int32_t(p);
    }
    return -1;
}

inline std::int32_t FindExact(ByteView hay, ByteView needle, std::int32_t start) {
    const std::int64_t s = start < 1 ? 1 : start;
    const std::int64_t n = std::int64_t(hay.size()), m = std::int64_t(needle.size());
    if (m == 0) return -1;
    for (std::int64_t p = s; p + m - 1 <= n; ++p) {
        bool all = true;
        for (std::int64_t j = 0; j < m && all; ++j) all = hay[p - 1 + j] == needle[j];
        if (all) return std::int32_t(p);
    }
    return -1;
}

struct Info { std::int64_t w, h, b; bool usable; };

inline Info ReadInfo(ByteView bytes) {
    if (bytes.size() <= 58) return {0, 0, 0, false};
    std::int64_t w = bytes[18] + 256 * bytes[19], h = bytes[22] + 256 * bytes[23];
    if (w == 0 || h == 0) return {0, 0, 0, false};
    std::int64_t b = std::int64_t(bytes.size()) >= 54 + 4 * w * h ? 4 : 3;
    return {w, h, b, true};
}

inline FoundPoint PointOf(std::int64_t i, const Info& in) {
    return {std::int32_t(i % in.w), std::int32_t(in.h - 1 - i / in.w)};
}

inline bool Counts(std::optional<FoundPoint> sp) { return sp && sp->x >= 1 && sp->y >= 1; }

inline FoundPoint FindImage(ByteView bitmap, ByteView image, std::int32_t tolerance, std::optional<FoundPoint> sp) {
    Info in = ReadInfo(bitmap);
    if (!in.usable) return notFound;
    Info im = ReadInfo(image);
    if (!im.usable) return notFound;
    ByteView data = bitmap.subspan(54);
    std::size_t rowLength = std::size_t(std::min<std::int64_t>(im.w * im.b, std::int64_t(image.size()) - 54));
    ByteView row = image.subspan(54, rowLength);
    std::int64_t s = 1;
    if (Counts(sp)) s = 1 + ((in.h - 1 - sp->y) * in.w + sp->x + 1) * in.b;
    if (s < 1) s = 1;
    if (s > std::int64_t(data.size())) return notFound;
    std::int32_t p = tolerance >= 1 ? FuzzyFind(data, row, std::int32_t(s), tolerance)
                                    : FindExact(data, row, std::int32_t(s));
    if (p == -1) return notFound;
    return PointOf(p / in.b, in);
}

// Start points below the bitmap are answered (-1, -1) here too; the procedure leaves them open.
inline FoundPoint FindColor(ByteView bitmap, Color color, std::int32_t tolerance, std::optional<FoundPoint> sp) {
    Info in = ReadInfo(bitmap);
    if (!in.usable) return notFound;
    if (Counts(sp) && sp->y >= in.h) return notFound;
    std::int64_t s = 55;
    if (Counts(sp)) s = 55 + ((in.h - 1 - sp->y) * in.w + sp->x + 1) * in.b;
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    const std::int64_t n = std::int64_t(bitmap.size());
    std::int64_t p = -1;
    if (tolerance <= 0) {
        const std::uint8_t pattern[3] = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
        if (s > n) return notFound;
        p = FindExact(bitmap, pattern, std::int32_t(s));
        while (p != -1 && std::fmod(double(p - 55), double(in.b)) > 1e-7) p = FindExact(bitmap, pattern, std::int32_t(p + 1));
        if (p == -1) return notFound;
    } else {
        auto fits = [&](int byte, int channel) { return std::fabs(double(byte - channel)) - (tolerance + 1.0) < -1e-7; };
        for (std::int64_t q = s; q <= n - 2; q += in.b) {
            if (!fits(bitmap[q + 1], r)) continue;   // byte q+2, 1-based
            if (!fits(bitmap[q], g)) continue;
            if (!fits(bitmap[q - 1], b)) continue;
            p = q;
            break;
        }
        if (p == -1) return notFound;
    }
    return PointOf((p - 55) / in.b, in);
}

// The readers' one other departure from the literal procedures: where those answer a point outside the
// image (a hit in bytes after the last pixel), the readers answer (-1, -1). Hits come in storage order,
// so such an answer means that no pixel of the image fits.
inline FoundPoint InsideOnly(FoundPoint p, ByteView bitmap) {
    const Info in = ReadInfo(bitmap);
    const bool inside = in.usable && p.x >= 0 && p.x < in.w && p.y >= 0 && p.y < in.h;
    return inside ? p : notFound;
}

// The literal read; only for positions whose three bytes exist.
inline std::optional<Color> PixelAt(ByteView bitmap, std::int64_t x, std::int64_t y, std::int64_t b) {
    std::int64_t w = bitmap[18] + 256 * bitmap[19], h = bitmap[22] + 256 * bitmap[23];
    std::int64_t p = b * ((h - y) * w + x) + 54;
    if (p + 2 >= std::int64_t(bitmap.size())) return std::nullopt;
    return Color(bitmap[p + 2] + 256 * bitmap[p + 1] + 65536 * bitmap[p]);
}

}  // namespace vesk::recognition::reference
