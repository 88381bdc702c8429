// Colour arithmetic behind the recognizer's colour methods. Pure.
#include "recognition/core/ColorMath.h"

#include <cmath>
#include <cstdlib>

namespace vesk::recognition {
namespace {

struct Channels { std::int32_t r, g, b; };

Channels Split(Color c) {
    return {static_cast<std::int32_t>(c & 0xFF), static_cast<std::int32_t>((c >> 8) & 0xFF),
            static_cast<std::int32_t>((c >> 16) & 0xFF)};
}

Color Pack(std::int32_t r, std::int32_t g, std::int32_t b) {
    return static_cast<Color>(r & 0xFF) | static_cast<Color>(g & 0xFF) << 8 | static_cast<Color>(b & 0xFF) << 16;
}

// The system rounds half away from zero after nudging the magnitude by 1e-12; the quotients here
// are never negative and never an exact half, so this is plain nearest rounding in practice.
std::int32_t RoundHalfAway(double v) {
    double magnitude = std::floor(std::fabs(v) + 1e-12 + 0.5);
    return static_cast<std::int32_t>(v < 0 ? -magnitude : magnitude);
}

std::int32_t Requantise(std::int32_t channel, double levels) {
    std::int32_t q = RoundHalfAway(channel * levels / 255.0);
    return RoundHalfAway(q * 255.0 / levels);
}

}  // namespace

Color ToGrayColor(Color color) {
    std::int32_t g = Brightness(color);
    return Pack(g, g, g);
}

Color ToHighColor(Color color) {
    Channels c = Split(color);
    return Pack(Requantise(c.r, 31), Requantise(c.g, 63), Requantise(c.b, 31));
}

std::int32_t ColorDifference(Color a, Color b, std::int32_t mode) {
    Channels x = Split(a), y = Split(b);
    std::int32_t dr = std::abs(x.r - y.r), dg = std::abs(x.g - y.g), db = std::abs(x.b - y.b);
    switch (mode) {
        case 1: return dr;
        case 2: return dg;
        case 3: return db;
        case 4: return dr + dg + db;
        default:
            // Deliberately not the maximum: red wins whenever it beats green, even if blue is larger,
            // and ties go to the later channel. Callers compare against thresholds tuned to this.
            if (dr > dg) return dr;
            if (dg > db) return dg;
            return db;
    }
}

std::int32_t GetColorChannel(Color color, std::int32_t channel) {
    Channels c = Split(color);
    switch (channel) {
        case 1: return c.r;
        case 2: return c.g;
        case 3: return c.b;
        default: return 0;
    }
}

std::int32_t ChannelSpread(Color color) {
    Channels c = Split(color);
    std::int32_t hi = c.r > c.g ? c.r : c.g;
    std::int32_t lo = c.r > c.g ? c.g : c.r;
    if (hi < c.b) hi = c.b;
    if (lo > c.b) lo = c.b;
    return hi - lo;
}

std::int32_t Brightness(Color color) {
    Channels c = Split(color);
    return (c.r + c.g + c.b) / 3;
}

}  // namespace vesk::recognition
