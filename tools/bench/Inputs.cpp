// Building the synthetic captures. Content is made once per run, outside every timed call.
#include "tools/bench/Inputs.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace vesk::bench {
namespace {

// The members stand in the order in which a bitmap stores a pixel's bytes.
struct Bgr {
    std::uint8_t b, g, r;
};

// Writes the low byte first, as bitmap headers want it, whatever the machine's own order: 54
// becomes 36 00 00 00 in hex. The caller makes sure that four bytes fit at the offset.
void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Without the limits a value such as 260 would wrap to 4 and leave a dark speck in a bright area.
std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

template <class PixelFn>
Bytes MakeCapture(int width, int height, int bitsPerPixel, PixelFn pixel) {
    const int bytesPerPixel = bitsPerPixel / 8;
    // Each row is padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and are
    // stored in 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~std::size_t{3};
    const std::size_t imageSize = stride * height;
    Bytes out(54 + imageSize);
    // A 14-byte file header and a 40-byte info header make the 54 bytes before the pixels. Fields
    // not set here stay 0, which for the compression field means plain pixels, and the positive
    // height marks the rows as stored bottom up.
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(54 + imageSize));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    Put32(out, 22, static_cast<std::uint32_t>(height));
    out[26] = 1;
    out[28] = static_cast<std::uint8_t>(bitsPerPixel);
    Put32(out, 34, static_cast<std::uint32_t>(imageSize));
    // Calls pixel once per pixel in storage order, bottom row first, with y counted from the top.
    // A callback that draws random numbers relies on this fixed order. At 32 bits the fourth byte
    // stays 0.
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = out.data() + 54 + row * stride;
        for (int x = 0; x < width; ++x, p += bytesPerPixel) {
            const Bgr c = pixel(x, height - 1 - row);  // rows are stored bottom row first
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    return out;
}

Bytes UniformCapture(int bitsPerPixel, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return MakeCapture(screenWidth, screenHeight, bitsPerPixel, [&](int, int) { return Bgr{blue, green, red}; });
}

Bytes RandomCapture(int bitsPerPixel, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out = MakeCapture(screenWidth, screenHeight, bitsPerPixel, [](int, int) { return Bgr{}; });
    // Only the header of the capture made above survives; padding and fourth bytes become random
    // too. The same seed gives the same bytes.
    for (std::size_t i = 54; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(random() >> 24);
    return out;
}

// The avoided colour carries red in its low byte. The fixed seed and a single draw per pixel make
// the picture repeatable, and its colours are the same at 24 and 32 bits.
Bytes TableCapture(int bitsPerPixel, std::uint32_t avoid, int clearance) {
    std::mt19937 random(7);
    const int avoidR = avoid & 0xFF, avoidG = (avoid >> 8) & 0xFF, avoidB = (avoid >> 16) & 0xFF;
    auto picture = [&](int x, int y) -> Bgr {
        // A lit oval table on a dark room, brighter towards its centre.
        const double dx = (x - 960) / 860.0, dy = (y - 560) / 440.0;
        // d is 0 at the table's centre and 1 on the ellipse with half axes of 860 and 440 pixels.
        const double d = dx * dx + dy * dy;
        // Between -4 and 4. It is drawn before any branch, so that each pixel uses up exactly one
        // number.
        const int noise = static_cast<int>(random() % 9) - 4;
        Bgr c;
        if (d > 1.0) {
            c = {Clamp(30 + noise), Clamp(24 + noise), Clamp(22 + noise)};
        } else if (d > 0.92) {
            c = {Clamp(40 + noise), Clamp(90 + noise), Clamp(150 + noise)};  // wooden rim
        } else {
            // Falls from 40 at the centre to 3 next to the rim, where d is 0.92.
            const int shade = static_cast<int>(40 * (1 - d));
            c = {Clamp(40 + shade + noise), Clamp(110 + shade + noise), Clamp(35 + shade / 2 + noise)};
        }
        // Five hands of cards and a row of chips.
        for (int hand = 0; hand < 5; ++hand) {
            // The hands start at x = 260, 560, 860, 1160 and 1460, with 80 pixels between them.
            const int left = 260 + hand * 300, top = 420;
            if (x >= left && x < left + 220 && y >= top && y < top + 150) {
                const bool edge = x == left || x == left + 219 || y == top || y == top + 149;
                // Spots of 10 by 14 pixels in cells of 44 by 50, which gives five columns and
                // three rows on a hand; the edge is drawn over them.
                const bool pip = (x - left) % 44 < 10 && (y - top) % 50 < 14;
                c = edge ? Bgr{60, 60, 60} : pip ? (hand % 2 ? Bgr{20, 20, 200} : Bgr{20, 20, 20}) : Bgr{245, 245, 245};
            }
        }
        const int chipX = (x - 300) % 160, chipY = y - 800;
        // The test of x itself is needed because the remainder is negative left of 300: x = 290
        // gives -10, which would pass as less than 60.
        if (x >= 300 && chipX < 60 && chipY >= 0 && chipY < 60) {
            const int rx = chipX - 30, ry = chipY - 30;
            if (rx * rx + ry * ry < 900) c = Bgr{Clamp(200 - x / 12), Clamp(60 + x / 20), Clamp(x / 8)};
        }
        // Nothing on this table may pass for the colour looked for.
        if (std::abs(c.r - avoidR) <= clearance && std::abs(c.g - avoidG) <= clearance &&
            std::abs(c.b - avoidB) <= clearance)
            c.g = Clamp(avoidG > 127 ? avoidG - clearance - 1 : avoidG + clearance + 1);
        // Moving green alone is enough, since a pixel counts as near only when all three channels
        // are. It goes to the side with more room: an avoided green of 200 with a clearance of 10
        // gives 189, which is 11 away. This holds for clearances up to 127.
        return c;
    };
    return MakeCapture(screenWidth, screenHeight, bitsPerPixel, picture);
}

Bytes BrokenGreyRow() {
    Bytes row(needlePixels * 3, grey);
    // Only the last byte is off, by one more than the tolerance, so a comparison in order goes
    // through the whole row before it fails. The sum must fit in a byte.
    row.back() = grey + fuzzyTolerance + 1;
    return row;
}

// 54 + 2 * 60 bytes, which reads as 3 bytes a pixel.
Bytes BrokenGreyImage() {
    Bytes image(54 + 2 * needlePixels * 3, grey);
    std::fill(image.begin(), image.begin() + 54, 0);
    // Only the low bytes of width and height are set in the cleared header, so needlePixels must
    // stay below 256.
    image[18] = needlePixels;
    image[22] = 2;
    const Bytes row = BrokenGreyRow();
    // The first stored row is the bottom one, so the broken row is the image's lower row and the
    // upper one is plain grey.
    std::copy(row.begin(), row.end(), image.begin() + 54);
    return image;
}

namespace {

// Where the pixel (x, y), top-down, of a screen-sized 24-bit capture begins.
std::size_t PixelOffset(int x, int y) {
    const std::size_t stride = (static_cast<std::size_t>(screenWidth) * 3 + 3) & ~std::size_t{3};
    // The bottom row starts right after the header. Nothing checks the range, so callers must keep
    // x and y on the screen.
    return 54 + static_cast<std::size_t>(screenHeight - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
}

}  // namespace

// The capture must be a screen-sized one of 24 bits and the rectangle must lie inside it. The cut
// gets its own header and row padding.
Bytes CutImage(const Bytes& capture, int x, int y, int width, int height) {
    return MakeCapture(width, height, 24, [&](int dx, int dy) {
        const std::uint8_t* p = capture.data() + PixelOffset(x + dx, y + dy);
        return Bgr{p[0], p[1], p[2]};
    });
}

// Red is the low byte of color, so 0x0000FF stores 0, 0, 255 and shows pure red; the top byte is
// ignored.
void PutPixel(Bytes& capture, int x, int y, std::uint32_t color) {
    std::uint8_t* p = capture.data() + PixelOffset(x, y);
    p[0] = static_cast<std::uint8_t>(color >> 16);
    p[1] = static_cast<std::uint8_t>(color >> 8);
    p[2] = static_cast<std::uint8_t>(color);
}

}  // namespace vesk::bench
