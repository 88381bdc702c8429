// Tests of the image and colour searches in BMP images: worked cases, padded rows, hostile headers,
// and randomized comparison with the plain procedures.
#include <gtest/gtest.h>

#include <random>

#include "recognition/core/BitmapBytes.h"
#include "recognition/core/ColorSearch.h"
#include "recognition/core/ImageSearch.h"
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

constexpr Color grey = 0x00808080;
constexpr Color target = 0x00123456;
constexpr std::optional<FoundPoint> noStart = std::nullopt;

::testing::AssertionResult SamePoint(FoundPoint got, FoundPoint want) {
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << "), want (" << want.x << ", "
                                         << want.y << ")";
}

Picture EightByFive(std::initializer_list<std::pair<int, int>> targets) {
    Picture p(8, 5, grey);
    for (auto [x, y] : targets) p.at(x, y) = target;
    return p;
}

TEST(RecognitionColorSearch, EightByFiveCases) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> at;
        std::optional<FoundPoint> start;
        FoundPoint found;
    };
    const Case cases[] = {
        {"single hit", {{2, 1}}, noStart, {2, 1}},
        {"last column", {{7, 1}}, noStart, {7, 1}},
        {"bottom row comes first", {{6, 2}, {1, 4}}, noStart, {1, 4}},
        {"after the first", {{6, 2}, {1, 4}}, FoundPoint{1, 4}, {6, 2}},
        {"after the last", {{6, 2}, {1, 4}}, FoundPoint{6, 2}, notFound},
        {"start in the top row is ignored", {{5, 0}, {1, 4}}, FoundPoint{5, 0}, {1, 4}},
        {"start in the left column is ignored", {{6, 2}, {1, 4}}, FoundPoint{0, 3}, {1, 4}},
        {"start (0, 0) is ignored", {{6, 2}, {1, 4}}, FoundPoint{0, 0}, {1, 4}},
        {"end of a row goes on in the row above", {{3, 4}, {0, 0}}, FoundPoint{7, 1}, {0, 0}},
        {"the start point itself is passed", {{7, 1}}, FoundPoint{7, 1}, notFound},
        {"x past the row wraps upward", {{1, 2}, {2, 2}}, FoundPoint{9, 3}, {2, 2}},
        {"start below the bitmap", {{1, 4}, {6, 2}}, FoundPoint{1, 5}, notFound},
        {"start far below the bitmap", {{1, 4}, {6, 2}}, FoundPoint{3, 100}, notFound},
        {"start far to the right", {{1, 4}}, FoundPoint{1000, 2}, notFound},
        {"no hit", {}, noStart, notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer bmp(Encode(EightByFive(c.at), 24));
        ASSERT_EQ(bmp.view().size(), 174u);
        for (std::int32_t tolerance : {0, -3, 1, 40}) {
            SCOPED_TRACE(tolerance);
            EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, target, tolerance, c.start), c.found));
        }
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, target | 0xFF000000u, 0, c.start), c.found));
    }
}

TEST(RecognitionColorSearch, ToleranceIsPerChannelAndInclusive) {
    Picture p(8, 5, grey);
    p.at(3, 2) = 0x00103050;   // off by 2, 4 and 6 in blue, green, red
    ExactBuffer bmp(Encode(p, 24));
    ExactBuffer bmp32(Encode(p, 32, Rows::padded, 0xAB));
    struct Case { std::int32_t tolerance; FoundPoint found; };
    const Case cases[] = {{6, {3, 2}}, {5, notFound}, {255, {0, 4}}, {1000, {0, 4}}, {0, notFound}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, target, c.tolerance, noStart), c.found));
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp32, target, c.tolerance, noStart), c.found));
    }
    // At 32 bits the fourth byte is never compared.
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp32, 0x00103050, 0, noStart), {3, 2}));
}

TEST(RecognitionColorSearch, RunsThatStartInsideAPixelAreNoHits) {
    // Stored bytes 10 01 02 | 03 20 20 ...: the run 01 02 03 of the colour 0x010203 (blue 01, red 03)
    // starts inside the first pixel. At 32 bits the fourth byte 03 closes the run.
    Picture p(8, 5, 0x00202020);
    p.at(0, 4) = 0x00100102;
    p.at(1, 4) = 0x00032020;
    p.at(6, 3) = 0x00010203;
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        ExactBuffer bmp(Encode(p, bits, Rows::padded, 0x03));
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00010203, 0, noStart), {6, 3}));
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00010203, 1, noStart), {6, 3}));
    }
}

// A 4 x 2 image whose bottom row is the bitmap's pixels (2, 1) to (5, 1).
TEST(RecognitionImageSearch, FourByTwoCases) {
    Picture bitmap(8, 5, grey);
    const Color row[4] = {0x00010203, 0x00040506, 0x00070809, 0x000A0B0C};
    for (int i = 0; i < 4; ++i) bitmap.at(2 + i, 1) = row[i];
    Picture image(4, 2, 0x00FFFFFF);
    for (int i = 0; i < 4; ++i) image.at(i, 1) = row[i];
    ExactBuffer bmp(Encode(bitmap, 24)), img(Encode(image, 24));
    ASSERT_EQ(GetBitmapInfo(img).bytesPerPixel, 3);

    for (std::int32_t tolerance : {0, -1, 1, 5}) {
        SCOPED_TRACE(tolerance);
        EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, tolerance, noStart), {2, 1}));
        EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, tolerance, FoundPoint{2, 1}), notFound));
        EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, tolerance, FoundPoint{1, 1}), {2, 1}));
        EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, tolerance, FoundPoint{0, 1}), {2, 1}));
        // A start point below the bitmap is raised to the first byte.
        EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, tolerance, FoundPoint{3, 9}), {2, 1}));
    }
    // A second copy higher up is found after the first.
    Picture twice = bitmap;
    for (int i = 0; i < 4; ++i) twice.at(1 + i, 0) = row[i];
    ExactBuffer bmp2(Encode(twice, 24));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp2, img, 0, FoundPoint{2, 1}), {1, 0}));

    // Off by 3 in one byte: found from tolerance 3 on.
    Picture near = image;
    near.at(2, 1) = 0x00070806;
    ExactBuffer nearImg(Encode(near, 24));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, nearImg, 3, noStart), {2, 1}));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, nearImg, 2, noStart), notFound));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, nearImg, 0, noStart), notFound));
}

TEST(RecognitionImageSearch, HitsBeginOnAnyByte) {
    // Pixel (2, 1) begins at position 79. The row 02 03 04 05 06 07 fits one byte in, at 80, and counts
    // for pixel 80 / 3 = 26, the pixel (2, 1); two bytes in gives 81 / 3 = 27, the next pixel.
    Picture bitmap(8, 5, 0x00EEEEEE);
    bitmap.at(2, 1) = 0x00010203;   // stored 01 02 03
    bitmap.at(3, 1) = 0x00040506;   // stored 04 05 06
    bitmap.at(4, 1) = 0x00070809;
    bitmap.at(5, 1) = 0x000A0B0C;
    ExactBuffer bmp(Encode(bitmap, 24));
    auto imageOf = [](Bytes row) {
        Bytes b = Header(std::uint32_t(row.size() / 3), 2, 24, 2 * row.size());
        b.insert(b.end(), row.begin(), row.end());
        b.insert(b.end(), row.size(), 0xFF);
        return b;
    };
    ExactBuffer oneIn(imageOf({2, 3, 4, 5, 6, 7})), twoIn(imageOf({3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, oneIn, 0, noStart), {2, 1}));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, twoIn, 0, noStart), {3, 1}));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, twoIn, 1, noStart), {2, 1}));   // 80 fits within 1

    // A hit may run on from the end of the bottom row into the next row.
    Picture wrap(8, 5, grey);
    wrap.at(7, 4) = 0x00112233;
    wrap.at(0, 3) = 0x00445566;
    Picture pair(2, 2, 0);
    pair.at(0, 1) = 0x00112233;
    pair.at(1, 1) = 0x00445566;
    ExactBuffer wrapBmp(Encode(wrap, 32)), pairImg(Encode(pair, 32));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(wrapBmp, pairImg, 0, noStart), {7, 4}));
}

TEST(RecognitionImageSearch, NarrowTwentyFourBitImagesCarryTheirPadding) {
    // 2 pixels at 24 bits fill 8 stored bytes, which the length reads as 2 pixels of 4 bytes: the row
    // looked for is A, B and the two padding bytes.
    const Color a = 0x00112233, b = 0x00445566;
    Picture image(2, 1);
    image.at(0, 0) = a;
    image.at(1, 0) = b;
    ExactBuffer img(Encode(image, 24, Rows::padded, 0, 0x00));
    ASSERT_EQ(GetBitmapInfo(img).bytesPerPixel, 4);
    Picture bitmap(8, 5, grey);
    bitmap.at(2, 1) = a;
    bitmap.at(3, 1) = b;
    bitmap.at(4, 1) = 0x000000FF;   // white would not do: the padding needs blue and green 0 next
    ExactBuffer bmp(Encode(bitmap, 24));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 0, noStart), {2, 1}));
    bitmap.at(4, 1) = 0x00FFFFFF;
    ExactBuffer bmpWhite(Encode(bitmap, 24));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmpWhite, img, 0, noStart), notFound));
}

TEST(RecognitionImageSearch, UnusableInputsFindNothing) {
    ExactBuffer bmp(Encode(EightByFive({{2, 1}}), 24));
    ExactBuffer wide(Encode(Picture(50, 2, grey), 24));   // bottom row longer than all pixel data
    ExactBuffer tiny(Encode(Picture(1, 1, grey), 32));    // 58 bytes: no usable bitmap
    ExactBuffer empty(Bytes{});
    struct Case { const char* name; ByteView bitmap, image; };
    const Case cases[] = {{"row longer than data", bmp, wide}, {"58-byte image", bmp, tiny},
                          {"58-byte bitmap", tiny, tiny}, {"empty image", bmp, empty}, {"empty bitmap", empty, bmp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SamePoint(FindImageInBitmap(c.bitmap, c.image, 0, noStart), notFound));
        EXPECT_TRUE(SamePoint(FindImageInBitmap(c.bitmap, c.image, 5, noStart), notFound));
    }
    EXPECT_TRUE(SamePoint(FindColorInBitmap(tiny, grey, 0, noStart), notFound));
    EXPECT_TRUE(SamePoint(FindColorInBitmap(empty, grey, 5, noStart), notFound));
}

TEST(RecognitionBitmapSearch, LyingHeadersReadNothingOutside) {
    // 65535 x 65535 claimed over 10 pixel bytes: 3 bytes a pixel by length, only 3 whole pixels present.
    Bytes bytes = Header(65535, 65535, 32, 10);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ExactBuffer bmp(bytes);
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00010203, 0, noStart), {0, 65534}));
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00070809, 1, noStart), {2, 65534}));
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x0008090A, 0, noStart), notFound));   // 08 09 0A starts mid-pixel
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00010203, 0, FoundPoint{1, 1}), notFound));
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00060504, 0, FoundPoint{65535, 65534}), notFound));

    Bytes imageBytes = Header(65535, 65535, 24, 5);
    imageBytes.insert(imageBytes.end(), {6, 7, 8, 9, 10});   // the row is cut to the bytes there are
    ExactBuffer img(imageBytes);
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 0, noStart), {2, 65534}));   // position 6, pixel 6 / 3
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 2, noStart), {1, 65534}));   // 04..08 fits: 4 / 3
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 0, FoundPoint{1, 65534}), notFound));   // from position 7
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 0, FoundPoint{1, 1}), notFound));
}

// Bytes after the last pixel are no picture: whatever they hold, a search answers a point of the image
// or (-1, -1), never the point above the top row that their index would stand for.
TEST(RecognitionBitmapSearch, BytesAfterTheLastPixelAreNeverAHit) {
    Picture picture(2, 2, grey);
    const Bytes plain = Encode(picture, 32);
    const Bytes targetPixel = {0x12, 0x34, 0x56, 0x00};   // target as a 32-bit pixel: blue, green, red
    Bytes trailing = plain;
    trailing.insert(trailing.end(), targetPixel.begin(), targetPixel.end());
    picture.at(1, 0) = target;   // last in storage order
    Bytes alsoInside = Encode(picture, 32);
    alsoInside.insert(alsoInside.end(), targetPixel.begin(), targetPixel.end());
    // The bitmap with a whole pixel and three bytes after its pixels, and a 2 x 1 image whose row begins
    // on the last pixel's last byte: the hit counts for the pixel after the last.
    Bytes straddling = plain;
    straddling.insert(straddling.end(), {0x12, 0x34, 0x56, 0x00, 0x77, 0x77, 0x77});
    Bytes row = Header(2, 1, 32, 8);
    row.insert(row.end(), {0x00, 0x12, 0x34, 0x56, 0x00, 0x77, 0x77, 0x77});

    struct Case { const char* name; const Bytes& bitmap; FoundPoint exact, tolerant; };
    const Case colorCases[] = {{"only after the pixels", trailing, notFound, notFound},
                               {"inside as well", alsoInside, {1, 0}, {1, 0}},
                               {"a pixel and three bytes after them", straddling, notFound, notFound}};
    for (const Case& c : colorCases) {
        SCOPED_TRACE(c.name);
        ExactBuffer bmp(c.bitmap);
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, target, 0, noStart), c.exact));
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, target, 3, noStart), c.tolerant));
        EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, target, 0, FoundPoint{1, 1}), c.exact));
    }
    ExactBuffer bmp(straddling), image(row);
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, image, 0, noStart), notFound));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, image, 2, noStart), notFound));
}

Picture Numbered(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = Color(0x400000 | (y + 1) << 8 | (x & 0xFF)) ^ Color((x >> 8) << 20);
    return p;
}

TEST(RecognitionBitmapSearch, PaddedRowsGiveTheRightPointsBeyondTheFirstRow) {
    for (auto [w, h] : {std::pair{5, 4}, {7, 3}, {1366, 4}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const Picture picture = Numbered(w, h);
        ExactBuffer padded(Encode(picture, 24, Rows::padded, 0, 0x00));
        ASSERT_EQ(GetBitmapInfo(padded).bytesPerPixel, 3);
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {w / 2, 1}, {w - 1, h - 2}, {1, h - 1}}) {
            SCOPED_TRACE(::testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_TRUE(SamePoint(FindColorInBitmap(padded, picture.at(x, y), 0, noStart), {x, y}));
            Picture marked = picture;
            marked.at(x, y) = 0x00A0A0A0;
            ExactBuffer markedBmp(Encode(marked, 24, Rows::padded, 0, 0x00));
            EXPECT_TRUE(SamePoint(FindColorInBitmap(markedBmp, 0x00A1A09F, 1, noStart), {x, y}));
            // Three pixels from (x, y) on in storage order, possibly running into the row above, as an
            // image's bottom row.
            const int index = (h - 1 - y) * w + x;
            if (index + 3 > w * h) continue;
            Picture image(3, 1);
            for (int i = 0; i < 3; ++i) image.at(i, 0) = picture.at((index + i) % w, h - 1 - (index + i) / w);
            ExactBuffer img(Encode(image, 24, Rows::unpadded));
            EXPECT_TRUE(SamePoint(FindImageInBitmap(padded, img, 0, noStart), {x, y}));
        }
        // Start points step through real rows too.
        const Color c = picture.at(w - 1, 1);
        EXPECT_TRUE(SamePoint(FindColorInBitmap(padded, c, 0, FoundPoint{w - 2, 1}), {w - 1, 1}));
        EXPECT_TRUE(SamePoint(FindColorInBitmap(padded, c, 0, FoundPoint{w - 1, 1}), notFound));
    }
}

// Padding bytes are no pixels: a colour made of pad and pixel bytes is not found, nor is an image row
// that only fits across the padding.
TEST(RecognitionBitmapSearch, PaddingIsNeverPartOfAHit) {
    // Rows of 15 pixel bytes and one padding byte 00; the bottom row ends in 07 08 09.
    Picture picture(5, 2, 0x00313131);
    picture.at(4, 1) = 0x00070809;
    ExactBuffer bmp(Encode(picture, 24, Rows::padded, 0, 0x00));
    // 00 31 31, the padding byte and the start of the next row, would be a pixel if rows were 15 bytes.
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00003131, 0, noStart), notFound));
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00003131, 1, noStart), notFound));
    EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00313131, 0, FoundPoint{3, 1}), {0, 0}));

    auto rowImage = [](Bytes row) {   // 2 x 1 at 24 bits stored without padding: 3 bytes a pixel
        Bytes b = Header(2, 1, 24, row.size());
        b.insert(b.end(), row.begin(), row.end());
        return b;
    };
    ExactBuffer acrossPadding(rowImage({0x07, 0x08, 0x09, 0x00, 0x31, 0x31}));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, acrossPadding, 0, noStart), notFound));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, acrossPadding, 1, noStart), notFound));
    // With the padding left out the bottom row runs straight on into the next one.
    ExactBuffer joined(rowImage({0x07, 0x08, 0x09, 0x31, 0x31, 0x31}));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, joined, 0, noStart), {4, 1}));
    EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, joined, 1, noStart), {4, 1}));
}

struct RandomBitmap {
    Picture picture;
    int bits;
    Bytes bytes;
};

Color PaletteColor(std::mt19937& rng) {
    static const Color palette[] = {0x00101010, 0x00111012, 0x00202020, 0x00102010, 0x00FFFFFF};
    return palette[rng() % std::size(palette)];
}

RandomBitmap MakeRandom(std::mt19937& rng, int maxWidth, Rows rows) {
    const int w = 1 + int(rng() % maxWidth), h = 1 + int(rng() % 5);
    Picture p(w, h);
    for (Color& c : p.pixels) c = PaletteColor(rng);
    const int bits = (rng() % 2) ? 32 : 24;
    Bytes bytes = Encode(p, bits, rows, std::uint8_t(0x10 + rng() % 2), std::uint8_t(0x10 + rng() % 2));
    return {p, bits, bytes};
}

std::optional<FoundPoint> RandomStart(std::mt19937& rng, const Picture& p) {
    if (rng() % 4 == 0) return std::nullopt;
    return FoundPoint{int(rng() % (p.width + 3)) - 1, int(rng() % (p.height + 3)) - 1};
}

Bytes RandomImage(std::mt19937& rng, const RandomBitmap& b) {
    const int wi = 1 + int(rng() % 6), hi = 1 + int(rng() % 2);
    Picture image(wi, hi, PaletteColor(rng));
    const int from = int(rng() % (b.picture.width * b.picture.height));
    for (int i = 0; i < wi; ++i) {   // the bottom row copied from storage order, running on upward
        int at = (from + i) % (b.picture.width * b.picture.height);
        image.at(i, hi - 1) = b.picture.at(at % b.picture.width, b.picture.height - 1 - at / b.picture.width);
    }
    if (rng() % 3 == 0) image.at(int(rng() % wi), hi - 1) ^= 0x00010001;
    const int bits = rng() % 5 == 0 ? 56 - b.bits : b.bits;
    return Encode(image, bits, (rng() & 1) ? Rows::padded : Rows::unpadded, 0x10, 0x10);
}

std::int32_t RandomTolerance(std::mt19937& rng) {
    return std::int32_t(rng() % 6) - 2 + (rng() % 25 == 0 ? 300 : 0);
}

// Bitmaps stored without padding (24-bit widths that need none, 24-bit rows stored unpadded, 32-bit)
// must give exactly what the plain procedures give.
TEST(RecognitionBitmapSearch, AgreesWithThePlainProceduresOnUnpaddedBitmaps) {
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        RandomBitmap b = MakeRandom(rng, 24, Rows::unpadded);
        if (b.bits == 32 && rng() % 3 == 0) b.bytes.resize(b.bytes.size() + rng() % 7, 0x10);
        ExactBuffer bmp(b.bytes), img(RandomImage(rng, b));
        const std::int32_t tolerance = RandomTolerance(rng);
        const std::optional<FoundPoint> start = RandomStart(rng, b.picture);
        const Color color = rng() % 4 == 0 ? Color(rng()) : PaletteColor(rng) ^ (rng() & 0x01000103);
        SCOPED_TRACE(::testing::Message() << b.picture.width << "x" << b.picture.height << "@" << b.bits << " tol "
                                          << tolerance << " start " << (start ? start->x : -9) << ","
                                          << (start ? start->y : -9));
        ASSERT_TRUE(SamePoint(FindColorInBitmap(bmp, color, tolerance, start),
                              reference::InsideOnly(reference::FindColor(bmp, color, tolerance, start), bmp)));
        ASSERT_TRUE(SamePoint(FindImageInBitmap(bmp, img, tolerance, start),
                              reference::InsideOnly(reference::FindImage(bmp, img, tolerance, start), bmp)));
    }
}

// Padded 24-bit bitmaps give what the same picture stored without padding gives.
TEST(RecognitionBitmapSearch, PaddedBitmapsAgreeWithTheirUnpaddedTwins) {
    std::mt19937 rng(9);
    for (int round = 0; round < 3000; ++round) {
        RandomBitmap b = MakeRandom(rng, 40, Rows::padded);
        if (b.bits != 24 || b.picture.width % 4 == 0 || b.picture.width <= 3) continue;
        ExactBuffer bmp(b.bytes), twin(Encode(b.picture, 24, Rows::unpadded)), img(RandomImage(rng, b));
        const std::int32_t tolerance = RandomTolerance(rng);
        const std::optional<FoundPoint> start = RandomStart(rng, b.picture);
        const Color color = PaletteColor(rng) ^ (rng() & 0x00010003);
        SCOPED_TRACE(::testing::Message() << b.picture.width << "x" << b.picture.height << " tol " << tolerance);
        ASSERT_TRUE(SamePoint(FindColorInBitmap(bmp, color, tolerance, start),
                              reference::InsideOnly(reference::FindColor(twin, color, tolerance, start), twin)));
        ASSERT_TRUE(SamePoint(FindImageInBitmap(bmp, img, tolerance, start),
                              reference::InsideOnly(reference::FindImage(twin, img, tolerance, start), twin)));
    }
}

TEST(RecognitionBitmapSearch, PixelKernelsAgree) {
    std::mt19937 rng(3);
    for (int round = 0; round < 2000; ++round) {
        RandomBitmap b = MakeRandom(rng, 70, (rng() & 1) ? Rows::padded : Rows::unpadded);
        ExactBuffer bmp(b.bytes);
        const int bpp = b.bits / 8;
        const ByteRuns rows = BitmapPixelRows(bmp, b.picture.width, b.picture.height, bpp);
        const std::size_t perRun = (rows.runBytes - 3) / bpp + 1;
        const std::size_t from = rng() % (perRun * rows.runs);
        const Color color = PaletteColor(rng) ^ (rng() & 0x00030103);
        const int tolerance = int(rng() % 4);
        ASSERT_EQ(detail::FindPixel(rows, bpp, perRun, from, color, tolerance, detail::Kernel::scalar),
                  detail::FindPixel(rows, bpp, perRun, from, color, tolerance, detail::Kernel::simd));
    }
}

TEST(RecognitionBitmapSearch, FullScreenWithoutAHit) {
    for (int bits : {32, 24}) {
        for (int w : {1920, 1366}) {
            SCOPED_TRACE(::testing::Message() << w << "@" << bits);
            Picture screen(w, 1080, 0x00203040);
            screen.at(w - 1, 0) = 0x00203041;
            ExactBuffer bmp(Encode(screen, bits));
            EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00203042, 0, noStart), notFound));
            EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00203043, 1, noStart), notFound));
            EXPECT_TRUE(SamePoint(FindColorInBitmap(bmp, 0x00203042, 1, noStart), {w - 1, 0}));
            Picture image(40, 2, 0x00203040);
            image.at(39, 1) = 0x00203041;
            ExactBuffer img(Encode(image, bits));
            EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 0, noStart), {w - 40, 0}));
            EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 0, FoundPoint{w - 40, 1}), {w - 40, 0}));
            // Within 1 the background fits the image everywhere: the next pixel after the start.
            EXPECT_TRUE(SamePoint(FindImageInBitmap(bmp, img, 1, FoundPoint{w - 40, 1}), {w - 39, 1}));
        }
    }
}

}  // namespace
}  // namespace vesk::recognition
