// Test helpers for the recognition core: BMP byte images built in code and exactly-sized heap copies.
#pragma once

#include <cstdint>
#include <algorithm>
#include <memory>
#include <vector>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition::fixtures {

using Bytes = std::vector<std::uint8_t>;

// A picture in top-down, row-major order, the way the points of the searches count.
struct Picture {
    int width = 0, height = 0;
    std::vector<Color> pixels;

    Picture(int w, int h, Color fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    Color& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    Color at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

enum class Rows { padded, unpadded };

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// 54 header bytes as a capture writes them, for a width and height field given verbatim.
inline Bytes Header(std::uint32_t widthField, std::uint32_t heightField, int bitsPerPixel, std::size_t pixelBytes) {
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(54 + pixelBytes));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, widthField);
    Put32(b, 22, heightField);
    Put16(b, 26, 1);
    Put16(b, 28, std::uint32_t(bitsPerPixel));
    Put32(b, 34, std::uint32_t(pixelBytes));
    return b;
}

// Bottom row first, pixels blue, green, red (+ `fourth` at 32 bits); 24-bit rows padded to 4 bytes
// with `padByte` unless asked not to be.
inline Bytes Encode(const Picture& p, int bitsPerPixel, Rows rows = Rows::padded, std::uint8_t fourth = 0,
                    std::uint8_t padByte = 0) {
    const std::size_t b = bitsPerPixel / 8;
    const std::size_t packed = b * p.width;
    const std::size_t stride = rows == Rows::padded ? (packed + 3) & ~std::size_t{3} : packed;
    Bytes out = Header(std::uint32_t(p.width), std::uint32_t(p.height), bitsPerPixel, stride * p.height);
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            Color c = p.at(x, y);
            out.push_back(std::uint8_t(c >> 16));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c));
            if (b == 4) out.push_back(fourth);
        }
        out.insert(out.end(), stride - packed, padByte);
    }
    return out;
}

// A heap block of exactly the bytes' length, so that AddressSanitizer reports any read past the end.
class ExactBuffer {
public:
    explicit ExactBuffer(const Bytes& bytes) : size_(bytes.size()), data_(new std::uint8_t[bytes.size()]) {
        for (std::size_t i = 0; i < size_; ++i) data_[i] = bytes[i];
    }
    ByteView view() const { return {data_.get(), size_}; }
    operator ByteView() const { return view(); }

private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> data_;
};

}  // namespace vesk::recognition::fixtures
