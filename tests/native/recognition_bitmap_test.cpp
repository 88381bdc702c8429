// Tests of BMP header reading and single-pixel reads, including padded rows and short or lying buffers.
#include <gtest/gtest.h>

#include <random>

#include "recognition/core/BitmapBytes.h"
#include "support/recognition_bmp_builder.h"
#include "support/recognition_reference.h"

namespace vesk::recognition {
namespace {

using fixtures::Bytes;
using fixtures::Encode;
using fixtures::ExactBuffer;
using fixtures::Header;
using fixtures::Picture;
using fixtures::Rows;

// Every pixel different, none equal to the padding bytes the builder writes.
Picture Numbered(int w, int h) {
    // In the first 255 columns the colour spells its own position: pixel (2, 1) is 0x400203, low
    // byte x + 1, next byte y + 1. From column 256 on, x + 1 no longer fits its byte, so x >> 8 is
    // also folded into the top channel.
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = Color(0x400000 | (y + 1) << 8 | (x + 1)) ^ Color((x >> 8) << 16);
    return p;
}

// Cuts as well as grows: fill goes into added bytes alone, so a shorter n simply drops the tail.
// The 54-byte header brought to 59 gains five fill bytes. The argument is taken by value, which
// leaves the caller's bytes as they were.
Bytes WithLength(Bytes b, std::size_t n, std::uint8_t fill = 0) {
    b.resize(n, fill);
    return b;
}

// Four bytes a pixel are reported once the buffer holds 54 + 4 * w * h bytes, otherwise three; the
// depth in the header does not decide. A padded 24-bit 3x2 image has rows of 12 bytes, so 54 + 24
// = 78 meets the 32-bit size exactly and comes out as 32 bits. At 100x50, 15054 is below 20054 and
// stays 24.
TEST(RecognitionBitmapInfo, LengthDecidesThePixelSize) {
    struct Case { const char* name; Bytes bytes; BitmapInfo info; };
    // The expected info lists width, height, bits, the length of the whole buffer and bytes a
    // pixel. Buffers of 58 bytes or less and zero dimensions give the empty info. Dimensions keep
    // their low 16 bits: 65537 becomes 1 and -100 becomes 65436.
    const Case cases[] = {
        {"empty", {}, {}},
        {"header only", Header(0, 0, 0, 0), {}},
        {"1x1 at 32 bits is 58 bytes", Encode(Picture(1, 1), 32), {}},
        {"1x1 at 24 bits is 58 bytes", Encode(Picture(1, 1), 24), {}},
        {"59 bytes of 1x1", WithLength(Header(1, 1, 32, 4), 59), {1, 1, 32, 59, 4}},
        {"32-bit 3x2", Encode(Picture(3, 2), 32), {3, 2, 32, 78, 4}},
        {"32-bit 2x1", Encode(Picture(2, 1), 32), {2, 1, 32, 62, 4}},
        {"24-bit 100x50", Encode(Picture(100, 50), 24), {100, 50, 24, 15054, 3}},
        {"24-bit 3 wide pads to 4 bytes a pixel", Encode(Picture(3, 2), 24), {3, 2, 32, 78, 4}},
        {"24-bit 1x5", Encode(Picture(1, 5), 24), {1, 5, 32, 74, 4}},
        {"24-bit 4x1", Encode(Picture(4, 1), 24), {4, 1, 24, 66, 3}},
        {"zero width", WithLength(Header(0, 5, 24, 0), 100), {}},
        {"zero height", WithLength(Header(5, 0, 24, 0), 100), {}},
        {"width field 65537", WithLength(Header(65537, 1, 32, 0), 59), {1, 1, 32, 59, 4}},
        {"height -100", WithLength(Header(1, std::uint32_t(-100), 32, 0), 60), {1, 65436, 24, 60, 3}},
        {"65535x65535 on a short buffer", WithLength(Header(65535, 65535, 32, 0), 100), {65535, 65535, 24, 100, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer buffer(c.bytes);
        BitmapInfo info = GetBitmapInfo(buffer);
        EXPECT_EQ(info, c.info) << info.width << "x" << info.height << " " << info.bitsPerPixel << " "
                                << info.byteSize << " " << info.bytesPerPixel;
    }
}

TEST(RecognitionBitmapPixel, ReadsCapturesByRowFromTheTop) {
    // y counts from 1 at the top; x from 0. Column W lands on the first pixel of the row above.
    struct Case { int x, y, px, py; };
    // Rows are stored bottom up, so the row above follows in memory. In the 5x3 image, (5, 2) is
    // stored pixel (3 - 2) * 5 + 5 = 10, the first one of the top row.
    const Case cases[] = {{0, 1, 0, 0}, {2, 2, 2, 1}, {0, 2, 0, 1}, {4, 3, 4, 2}, {5, 2, 0, 0}, {5, 3, 0, 1}};
    for (int bits : {32, 24}) {
        // 24-bit at width 4: no padding, so both depths read alike.
        const Picture picture = Numbered(bits == 32 ? 5 : 4, 3);
        // The expected colours come from the picture alone, so the 0x99 handed to the builder must
        // not show up in any result.
        ExactBuffer bmp(Encode(picture, bits, Rows::padded, 0x99));
        for (const Case& c : cases) {
            // The table is written for width 5. In the 4-wide picture x = 4 is already column W,
            // and its expected column 4 does not exist.
            if (bits == 24 && c.x >= 4) continue;
            SCOPED_TRACE(::testing::Message() << bits << " bits (" << c.x << ", " << c.y << ")");
            EXPECT_EQ(GetBitmapPixelColor(bmp, c.x, c.y), picture.at(c.px, c.py));
        }
    }
}

// Positions are refused for two reasons: the coordinates are out of range, or the stored pixel
// would start at the end of the data. In the 3x2 image both (0, 0) and (3, 1) work out to pixel 6,
// at byte 54 + 24 = 78, which is the buffer's length.
TEST(RecognitionBitmapPixel, UnreadablePositionsAnswerNoPixel) {
    const Picture picture = Numbered(3, 2);
    ExactBuffer bmp(Encode(picture, 32));
    // This buffer is 58 bytes long, a size for which GetBitmapInfo reports nothing, yet its one
    // pixel must still be readable.
    ExactBuffer tiny(Encode(Picture(1, 1, 0x00ABCDEF), 32));
    struct Case { const char* name; ByteView bitmap; int x, y; Color expected; };
    // "1x1 below" needs the check on y itself: (1 - 2) * 1 + 1 is pixel 0, which exists, so a
    // check on the byte offset alone would return its colour.
    const Case cases[] = {
        {"1x1 capture", tiny, 0, 1, 0x00ABCDEF},
        {"1x1 below", tiny, 1, 2, noPixel},
        {"1x1 beyond", tiny, 2, 1, noPixel},
        {"1x1 past last pixel", tiny, 1, 1, noPixel},
        {"1x1 row 0", tiny, 0, 0, noPixel},
        {"bottom right", bmp, 2, 2, picture.at(2, 1)},
        {"x = W + 1", bmp, 4, 1, noPixel},
        {"negative y", bmp, 0, -1, noPixel},
        {"negative x", bmp, -1, 1, noPixel},
        {"y = H + 1", bmp, 0, 3, noPixel},
        {"row 0 lies past the data", bmp, 0, 0, noPixel},
        {"(W, 1) lies past the data", bmp, 3, 1, noPixel},
        {"(W, 2) is the row above", bmp, 3, 2, picture.at(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetBitmapPixelColor(c.bitmap, c.x, c.y), c.expected);
    }
}

TEST(RecognitionBitmapPixel, ShortAndLyingBuffersReadNothingOutside) {
    ExactBuffer header(Header(0, 0, 0, 0));
    // 57 bytes would hold the three colour bytes of one pixel, but reading starts at a length of
    // 58. The fill of 7 would make a mistaken read visible as 0x00070707.
    ExactBuffer short57(WithLength(Header(1, 1, 32, 4), 57, 7));
    EXPECT_EQ(GetBitmapPixelColor(header, 0, 0), noPixel);
    EXPECT_EQ(GetBitmapPixelColor(short57, 0, 1), noPixel);
    EXPECT_EQ(GetBitmapPixelColor(ExactBuffer({}), 0, 1), noPixel);

    // A header claiming 65535 x 65535 over 60 bytes: only the bottom-left pixel has bytes.
    Bytes lying = Header(65535, 65535, 32, 6);
    // The first stored byte ends up in bits 16 to 23 of the colour and the third in the lowest, so
    // 11 22 33 reads as 0x00112233.
    lying.insert(lying.end(), {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    ExactBuffer big(lying);
    EXPECT_EQ(GetBitmapPixelColor(big, 0, 65535), 0x00112233u);
    EXPECT_EQ(GetBitmapPixelColor(big, 1, 65535), 0x00445566u);   // 60 bytes: 3 bytes a pixel
    EXPECT_EQ(GetBitmapPixelColor(big, 2, 65535), noPixel);
    // The top row would start at pixel 65534 * 65535, and three times that exceeds 32 bits. The
    // position must still be recognised as lying beyond the 60 bytes.
    EXPECT_EQ(GetBitmapPixelColor(big, 0, 1), noPixel);
    EXPECT_EQ(GetBitmapPixelColor(big, 65535, 65535), noPixel);
    EXPECT_EQ(GetBitmapPixelColor(big, 65535, 1), noPixel);

    // Images cut inside their top row: what is left reads, what is gone does not.
    const Picture picture = Numbered(8, 3);
    Bytes cut = Encode(picture, 24);
    // Rows of 8 pixels take 24 bytes and need no padding, so 126 bytes become 120. Pixel (5, 1)
    // occupies bytes 117 to 119 and just fits; (6, 1) would start at 120.
    cut.resize(cut.size() - 6);
    ExactBuffer truncated(cut);
    EXPECT_EQ(GetBitmapPixelColor(truncated, 0, 3), picture.at(0, 2));
    EXPECT_EQ(GetBitmapPixelColor(truncated, 5, 1), picture.at(5, 0));
    EXPECT_EQ(GetBitmapPixelColor(truncated, 6, 1), noPixel);
    EXPECT_EQ(GetBitmapPixelColor(truncated, 7, 1), noPixel);

    const Picture odd = Numbered(5, 3);   // padded rows of 16 bytes, last row without its padding
    Bytes noLastPad = Encode(odd, 24, Rows::padded);
    // 101 bytes are left: two rows of 16 and the 15 colour bytes of the top row. That is still
    // enough for padded rows, so (2, 2) must come from byte 54 + 16 + 6 = 76; without padding it
    // would be 75.
    noLastPad.resize(noLastPad.size() - 1);
    ExactBuffer lastRowShort(noLastPad);
    EXPECT_EQ(GetBitmapPixelColor(lastRowShort, 4, 1), odd.at(4, 0));
    EXPECT_EQ(GetBitmapPixelColor(lastRowShort, 2, 2), odd.at(2, 1));
    // At 98 bytes the last pixel of the top row is gone. The bottom row starts at byte 54 with or
    // without padding, which is why (4, 3) still reads correctly.
    noLastPad.resize(noLastPad.size() - 3);
    ExactBuffer topRowCut(noLastPad);   // no longer holds padded rows: read as stored, inside the buffer only
    EXPECT_EQ(GetBitmapPixelColor(topRowCut, 4, 3), odd.at(4, 2));
    EXPECT_EQ(GetBitmapPixelColor(topRowCut, 4, 1), noPixel);
}

TEST(RecognitionBitmapPixel, PaddedTwentyFourBitRowsReadRightEverywhere) {
    // These widths need 1, 2, 3, 1 and 2 padding bytes a row. They start above 3 because narrower
    // padded rows reach four bytes a pixel and would fail the assertion on bytesPerPixel.
    for (auto [w, h] : {std::pair{5, 3}, {6, 4}, {7, 2}, {9, 5}, {1366, 4}}) {
        const Picture picture = Numbered(w, h);
        // At 5x3 the file has 102 bytes with padding and 99 without. The same call has to read
        // both, with no hint from the caller about the row layout.
        for (Rows rows : {Rows::padded, Rows::unpadded}) {
            ExactBuffer bmp(Encode(picture, 24, rows, 0, 0xEE));
            ASSERT_EQ(GetBitmapInfo(bmp).bytesPerPixel, 3);
            // The 1366-wide picture is sampled at every 151st column, ending at 1359.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; x += (w > 20 ? 151 : 1)) {
                    SCOPED_TRACE(::testing::Message() << w << "x" << h << " (" << x << ", " << y << ")");
                    EXPECT_EQ(GetBitmapPixelColor(bmp, x, y + 1), picture.at(x, y));
                }
            // The sampling misses column 1365, so the right edge is checked here for the bottom
            // and top rows.
            EXPECT_EQ(GetBitmapPixelColor(bmp, w - 1, h), picture.at(w - 1, h - 1));
            EXPECT_EQ(GetBitmapPixelColor(bmp, w - 1, 1), picture.at(w - 1, 0));
            // Column W has to step over any padding to the first pixel of the row above. From the
            // top row there is no row left to step into.
            EXPECT_EQ(GetBitmapPixelColor(bmp, w, 2), picture.at(0, 0));
            EXPECT_EQ(GetBitmapPixelColor(bmp, w, 1), noPixel);
            EXPECT_EQ(GetBitmapPixelColor(bmp, 0, 0), noPixel);
        }
    }
}

TEST(RecognitionBitmapPixel, MatchesTheStoredLayoutReadOnRandomImages) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + int(rng() % 9), h = 1 + int(rng() % 6);
        const int bits = (rng() & 1) ? 32 : 24;
        Picture picture(w, h);
        for (Color& c : picture.pixels) c = rng() & 0xFFFFFF;
        const Rows rows = bits == 24 && w % 4 != 0 && (rng() & 1) ? Rows::unpadded : Rows::padded;
        Bytes bytes = Encode(picture, bits, rows, std::uint8_t(rng()), std::uint8_t(rng()));
        // Up to 8 trailing bytes are added. A 32-bit image already meets the four-byte size, so
        // the extra length cannot change how it is read.
        if (bits == 32 && (rng() & 1)) bytes.resize(bytes.size() + rng() % 9, std::uint8_t(rng()));
        ExactBuffer bmp(bytes);
        const int b = bmp.view().size() >= 54 + 4 * std::size_t(w) * h ? 4 : 3;
        // Padded images 1 to 3 pixels wide fail the b == 3 test, because their padded rows are
        // exactly 4 * w bytes long.
        const bool paddedRows = b == 3 && w % 4 != 0 && rows == Rows::padded;
        for (int y = -1; y <= h + 1; ++y)
            for (int x = -1; x <= w + 1; ++x) {
                SCOPED_TRACE(::testing::Message() << w << "x" << h << "@" << bits << " (" << x << ", " << y << ")");
                const Color got = GetBitmapPixelColor(bmp, x, y);
                // Trailing bytes are not image: with four or more of them, (0, 0) and (W, 1) have
                // data behind them but must still give noPixel.
                const bool inImage = x >= 0 && y >= 1 && x <= w && y <= h && !(y == 1 && x == w);
                // An unpadded 24-bit 1x1 image is 57 bytes, one short of what a read needs.
                if (!inImage || bytes.size() < 58) {
                    EXPECT_EQ(got, noPixel);
                } else if (paddedRows) {
                    // For column W, py is y - 2. It cannot go negative, since inImage has already
                    // excluded column W of row 1.
                    const int px = x == w ? 0 : x, py = x == w ? y - 2 : y - 1;
                    EXPECT_EQ(got, picture.at(px, py));
                } else {
                    // Stored without padding, or 24 bits at most 3 wide, which the length makes 4 bytes a pixel.
                    EXPECT_EQ(got, reference::PixelAt(bmp.view(), x, y, b).value());
                }
            }
    }
}

// Here the caller states the bytes a pixel and the length is not consulted for it. The padded
// 24-bit 2x2 image has 54 + 16 = 70 bytes, which GetBitmapInfo would take for 32 bits, yet with b
// = 3 it must read correctly.
TEST(RecognitionCapturePixel, ReadsAtTheCapturesOwnPixelSize) {
    for (auto [w, h, bits] : {std::tuple{5, 3, 32}, {5, 3, 24}, {1366, 3, 24}, {2, 2, 24}, {4, 2, 24}}) {
        const Picture picture = Numbered(w, h);
        ExactBuffer capture(Encode(picture, bits, Rows::padded, 0x77, 0xEE));
        const int b = bits / 8;
        SCOPED_TRACE(::testing::Message() << w << "x" << h << "@" << bits);
        EXPECT_EQ(ReadCapturePixel(capture, 0, 1, b), picture.at(0, 0));
        EXPECT_EQ(ReadCapturePixel(capture, w - 1, h, b), picture.at(w - 1, h - 1));
        EXPECT_EQ(ReadCapturePixel(capture, 0, 2, b), picture.at(0, 1));
        EXPECT_EQ(ReadCapturePixel(capture, w - 1, 2, b), picture.at(w - 1, 1));
        EXPECT_EQ(ReadCapturePixel(capture, w, 2, b), picture.at(0, 0));
        EXPECT_EQ(ReadCapturePixel(capture, w + 1, 1, b), noPixel);
        EXPECT_EQ(ReadCapturePixel(capture, 0, -1, b), noPixel);
        EXPECT_EQ(ReadCapturePixel(capture, 0, 0, b), noPixel);
        EXPECT_EQ(ReadCapturePixel(capture, w, 1, b), noPixel);
        EXPECT_EQ(ReadCapturePixel(capture, 0, h + 1, b), noPixel);
        // A pixel size of 2 is refused even though the position is valid.
        EXPECT_EQ(ReadCapturePixel(capture, 0, 1, 2), noPixel);
    }
    EXPECT_EQ(ReadCapturePixel(ExactBuffer({}), 0, 1, 4), noPixel);
    // Four bytes follow the header, enough for one 32-bit pixel at the bottom left. Its fourth
    // byte is dropped, giving 0x00010101, and x = 1 would start at byte 58, the end.
    ExactBuffer lying(WithLength(Header(65535, 65535, 32, 0), 58, 1));
    EXPECT_EQ(ReadCapturePixel(lying, 0, 65535, 4), 0x00010101u);
    EXPECT_EQ(ReadCapturePixel(lying, 1, 65535, 4), noPixel);
    EXPECT_EQ(ReadCapturePixel(lying, 0, 1, 4), noPixel);
}

}  // namespace
}  // namespace vesk::recognition
