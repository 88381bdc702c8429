// Limits of input for every reader of bitmap bytes and byte strings: empty, cut short, oversized and
// self-contradicting bytes give the failure value, read nothing outside the buffer and allocate only
// in proportion to the input.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <vector>

#include "recognition/core/Recognition.h"
#include "support/recognition_bmp_builder.h"

#if defined(__SANITIZE_ADDRESS__)
#define VESK_ALLOCATION_METER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ALLOCATION_METER 1
#endif
#endif

#ifdef VESK_ALLOCATION_METER
// Part of the sanitizer runtime's allocator interface; declared here because GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace vesk::recognition {
namespace {

using fixtures::Bytes;
using fixtures::Encode;
using fixtures::ExactBuffer;
using fixtures::Header;
using fixtures::Picture;
using fixtures::Rows;

// The sanitizer's allocation hook sees every malloc and operator new, from the core's vectors too,
// without replacing the allocator the sanitizer checks reads against.
thread_local bool metering = false;
thread_local std::size_t meteredBytes = 0;

#ifdef VESK_ALLOCATION_METER
void OnMalloc(const volatile void*, std::size_t size) {
    if (metering) meteredBytes += size;
}
void OnFree(const volatile void*) {}
bool MeterInstalled() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
#else
bool MeterInstalled() { return false; }
#endif

template <class Call>
std::size_t BytesAllocatedBy(Call&& call) {
    meteredBytes = 0;
    metering = true;
    call();
    metering = false;
    return meteredBytes;
}

// Working buffers may grow with what the caller handed in (the long-needle search keeps 32 bytes of
// table per needle byte), never with what a header claims.
std::size_t AllowedFor(std::size_t inputBytes) { return 4096 + 40 * inputBytes; }

// Every pixel different and none equal to the builder's padding bytes.
Picture Numbered(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = Color(0x400000 | (y + 1) << 8 | (x + 1));
    return p;
}

std::int64_t Field16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

Bytes WithLength(Bytes b, std::size_t n, std::uint8_t fill = 0x33) {
    b.resize(n, fill);
    return b;
}

const std::optional<FoundPoint> noStart;

struct Input { const char* name; Bytes bytes; };

// Every kind of bytes the readers may be handed, usable or not.
std::vector<Input> AllInputs() {
    const Bytes capture32 = Encode(Numbered(13, 6), 32), capture24 = Encode(Numbered(13, 6), 24);
    Bytes lying = capture24;   // header fields the readers must not consult, all wrong
    fixtures::Put32(lying, 2, 7);
    fixtures::Put32(lying, 10, 1078);
    fixtures::Put16(lying, 28, 8);
    fixtures::Put32(lying, 30, 1);
    fixtures::Put32(lying, 34, 0xFFFFFFFF);
    Bytes topDown = capture32;
    fixtures::Put32(topDown, 22, std::uint32_t(-6));
    return {
        {"empty", {}},
        {"one byte", {'B'}},
        {"header cut at 53", WithLength(capture32, 53)},
        {"header only", Header(13, 6, 32, 0)},
        {"57 bytes", WithLength(capture32, 57)},
        {"1x1 capture, 58 bytes", Encode(Numbered(1, 1), 32)},
        {"zero width", WithLength(Header(0, 6, 32, 0), 4096)},
        {"zero height", WithLength(Header(13, 0, 32, 0), 4096)},
        {"32-bit capture", capture32},
        {"32-bit capture less one byte", WithLength(capture32, capture32.size() - 1)},
        {"32-bit capture cut in half", WithLength(capture32, 54 + 13 * 4 * 3)},
        {"24-bit capture", capture24},
        {"24-bit capture without its last padding", WithLength(capture24, capture24.size() - 1)},
        {"24-bit capture cut inside its top row", WithLength(capture24, capture24.size() - 20)},
        {"65535x65535, 59 bytes", WithLength(Header(65535, 65535, 32, 0), 59)},
        {"65535x65535, 4 KiB", WithLength(Header(65535, 65535, 24, 0), 4096)},
        {"65535x1, 300 bytes", WithLength(Header(65535, 1, 24, 0), 300)},
        {"1x65535, 300 bytes", WithLength(Header(1, 65535, 24, 0), 300)},
        {"wrong bit count, compression, offset and sizes", lying},
        {"top-down height", topDown},
        {"width field 65537", WithLength(Header(65537, 2, 32, 0), 62)},
    };
}

constexpr std::int32_t coordinates[] = {INT_MIN, -1, 0, 1, 2, 5, 6, 12, 13, 14, 65534, 65535, 65536, INT_MAX};
constexpr std::int32_t tolerances[] = {INT_MIN, -1, 0, 1, 255, 256, INT_MAX};
const std::optional<FoundPoint> startPoints[] = {
    noStart, FoundPoint{0, 0}, FoundPoint{1, 1}, FoundPoint{-1, 5}, FoundPoint{5, -1}, FoundPoint{12, 5},
    FoundPoint{1, 6}, FoundPoint{1, 65535}, FoundPoint{65535, 1}, FoundPoint{INT_MAX, INT_MAX}, FoundPoint{INT_MIN, INT_MIN}};

// Bytes no usable bitmap is made of give the failure value from every reader, whatever the arguments.
TEST(RecognitionLimits, UnusableBytesGiveTheFailureValueEverywhere) {
    const ExactBuffer goodBitmap(Encode(Numbered(13, 6), 32)), goodImage(Encode(Numbered(2, 1), 32));
    for (const Input& in : AllInputs()) {
        ExactBuffer bytes(in.bytes);
        if (GetBitmapInfo(bytes).bitsPerPixel != 0) continue;
        SCOPED_TRACE(in.name);
        EXPECT_EQ(GetBitmapInfo(bytes), BitmapInfo{});
        for (std::int32_t tolerance : tolerances)
            for (const auto& start : startPoints) {
                EXPECT_EQ(FindColorInBitmap(bytes, 0x00010140, tolerance, start), notFound);
                EXPECT_EQ(FindColorInBitmap(bytes, 0x00333333, tolerance, start), notFound);
                EXPECT_EQ(FindImageInBitmap(bytes, goodImage, tolerance, start), notFound);
                EXPECT_EQ(FindImageInBitmap(goodBitmap, bytes, tolerance, start), notFound);
            }
        // Three pixel bytes are enough for the bottom-left pixel, whatever else is missing: the capture
        // read takes it from 57 bytes on, the bitmap read (which wants 58 bytes) from 58.
        const std::size_t n = in.bytes.size();
        const std::int64_t w = n >= 24 ? Field16(in.bytes, 18) : 0, h = n >= 24 ? Field16(in.bytes, 22) : 0;
        for (std::int32_t x : coordinates)
            for (std::int32_t y : coordinates) {
                const bool bottomLeft = w * h > 0 && x == 0 && y == h;
                EXPECT_EQ(GetBitmapPixelColor(bytes, x, y) != noPixel, bottomLeft && n >= 58) << x << ", " << y;
                for (std::int32_t b : {3, 4})
                    EXPECT_EQ(ReadCapturePixel(bytes, x, y, b) != noPixel, bottomLeft && n >= 57) << x << ", " << y;
            }
    }
    EXPECT_EQ(GetBitmapInfo(ByteView{}), BitmapInfo{});
    EXPECT_EQ(GetBitmapPixelColor(ByteView{}, 0, 1), noPixel);
    EXPECT_EQ(ReadCapturePixel(ByteView{}, 0, 1, 4), noPixel);
    EXPECT_EQ(FindColorInBitmap(ByteView{}, 0, 0, noStart), notFound);
    EXPECT_EQ(FindImageInBitmap(ByteView{}, goodImage, 0, noStart), notFound);
    EXPECT_EQ(FuzzyFindBytes(ByteView{}, ByteView{}, 1, 0), -1);
    EXPECT_EQ(FindBytesExact(goodBitmap, ByteView{}, 1), -1);
}

// A header may claim far more pixels than the bytes hold. What the bytes hold is read; everything
// else is the failure value, never a read past the end.
TEST(RecognitionLimits, HeadersClaimingMoreThanTheBytesHold) {
    {
        SCOPED_TRACE("65535x65535 on 59 bytes: one 3-byte pixel and two bytes");
        Bytes bytes = WithLength(Header(65535, 65535, 32, 0), 59);
        bytes[54] = 0x11, bytes[55] = 0x22, bytes[56] = 0x33;
        ExactBuffer huge(bytes);
        EXPECT_EQ(GetBitmapInfo(huge), (BitmapInfo{65535, 65535, 24, 59, 3}));
        EXPECT_EQ(GetBitmapPixelColor(huge, 0, 65535), 0x00112233u);   // the bottom-left pixel
        EXPECT_EQ(GetBitmapPixelColor(huge, 1, 65535), noPixel);
        EXPECT_EQ(GetBitmapPixelColor(huge, 0, 1), noPixel);
        EXPECT_EQ(GetBitmapPixelColor(huge, 65535, 65534), noPixel);
        EXPECT_EQ(ReadCapturePixel(huge, 0, 65535, 4), 0x00112233u);
        EXPECT_EQ(ReadCapturePixel(huge, 1, 65535, 3), noPixel);
        EXPECT_EQ(ReadCapturePixel(huge, 0, 65534, 3), noPixel);
        EXPECT_EQ(FindColorInBitmap(huge, 0x00112233, 0, noStart), (FoundPoint{0, 65534}));
        EXPECT_EQ(FindColorInBitmap(huge, 0x00112233, 0, FoundPoint{1, 65534}), notFound);
        EXPECT_EQ(FindColorInBitmap(huge, 0x00333333, 255, FoundPoint{65535, 1}), notFound);
        // The image's own header claims a 65535-pixel row; its bytes hold 46, more than the 5 searched.
        ExactBuffer wideImage(WithLength(Header(65535, 2, 32, 0), 100));
        EXPECT_EQ(FindImageInBitmap(huge, wideImage, 255, noStart), notFound);
    }
    {
        SCOPED_TRACE("8x5 24-bit capture cut after 32 of its 40 pixels");
        const Picture picture = Numbered(8, 5);
        ExactBuffer cut(WithLength(Encode(picture, 24), 54 + 3 * 32));
        EXPECT_EQ(GetBitmapInfo(cut), (BitmapInfo{8, 5, 24, 150, 3}));
        EXPECT_EQ(GetBitmapPixelColor(cut, 7, 2), picture.at(7, 1));
        EXPECT_EQ(GetBitmapPixelColor(cut, 0, 1), noPixel);   // the top row is gone
        EXPECT_EQ(GetBitmapPixelColor(cut, 7, 1), noPixel);
        EXPECT_EQ(ReadCapturePixel(cut, 7, 2, 3), picture.at(7, 1));
        EXPECT_EQ(ReadCapturePixel(cut, 3, 1, 3), noPixel);
        EXPECT_EQ(FindColorInBitmap(cut, picture.at(7, 1), 0, noStart), (FoundPoint{7, 1}));
        EXPECT_EQ(FindColorInBitmap(cut, picture.at(3, 0), 0, noStart), notFound);
        EXPECT_EQ(FindColorInBitmap(cut, picture.at(3, 0), 1, FoundPoint{7, 1}), notFound);
        Picture topRow(8, 1), secondRow(8, 1);
        for (int x = 0; x < 8; ++x) topRow.at(x, 0) = picture.at(x, 0), secondRow.at(x, 0) = picture.at(x, 1);
        EXPECT_EQ(FindImageInBitmap(cut, ExactBuffer(Encode(topRow, 24)), 0, noStart), notFound);
        EXPECT_EQ(FindImageInBitmap(cut, ExactBuffer(Encode(secondRow, 24)), 0, noStart), (FoundPoint{0, 1}));
    }
    {
        SCOPED_TRACE("13x6 padded 24-bit capture cut inside its top row");
        const Picture picture = Numbered(13, 6);
        const Bytes full = Encode(picture, 24);   // rows of 39 bytes padded to 40
        ExactBuffer cut(WithLength(full, full.size() - 20));
        // Too short to hold every row at its padded stride, so the bitmap read takes the rows as unpadded.
        EXPECT_EQ(GetBitmapPixelColor(cut, 12, 1), noPixel);
        // A capture is always read at the padded stride: six whole pixels of the top row are left.
        EXPECT_EQ(ReadCapturePixel(cut, 5, 1, 3), picture.at(5, 0));
        EXPECT_EQ(ReadCapturePixel(cut, 6, 1, 3), noPixel);
        EXPECT_EQ(ReadCapturePixel(cut, 12, 2, 3), picture.at(12, 1));
        EXPECT_EQ(FindColorInBitmap(cut, picture.at(12, 0), 0, noStart), notFound);
    }
}

// The readers take width and height from the low halves of two fields and nothing else from the
// header: contradicting fields change no answer, and a top-down height reads as a large one.
TEST(RecognitionLimits, OtherHeaderFieldsAreNotConsulted) {
    const Picture picture = Numbered(13, 6);
    const Bytes clean = Encode(picture, 24);
    Bytes lying = clean;
    fixtures::Put32(lying, 2, 7);
    fixtures::Put32(lying, 10, 1078);
    fixtures::Put16(lying, 28, 8);
    fixtures::Put32(lying, 30, 1);
    fixtures::Put32(lying, 34, 0xFFFFFFFF);
    ExactBuffer a(clean), b(lying), image(Encode(Numbered(3, 1), 24));
    for (std::int32_t x : coordinates)
        for (std::int32_t y : coordinates) {
            ASSERT_EQ(GetBitmapPixelColor(a, x, y), GetBitmapPixelColor(b, x, y)) << x << ", " << y;
            ASSERT_EQ(ReadCapturePixel(a, x, y, 3), ReadCapturePixel(b, x, y, 3)) << x << ", " << y;
        }
    for (std::int32_t tolerance : tolerances)
        for (const auto& start : startPoints) {
            ASSERT_EQ(FindColorInBitmap(a, picture.at(4, 2), tolerance, start),
                      FindColorInBitmap(b, picture.at(4, 2), tolerance, start));
            ASSERT_EQ(FindImageInBitmap(a, image, tolerance, start), FindImageInBitmap(b, image, tolerance, start));
        }

    Bytes topDownBytes = Encode(picture, 32);
    fixtures::Put32(topDownBytes, 22, std::uint32_t(-6));   // reads as 65530 rows
    ExactBuffer topDown(topDownBytes);
    EXPECT_EQ(GetBitmapInfo(topDown), (BitmapInfo{13, 65530, 24, 366, 3}));
    EXPECT_EQ(GetBitmapPixelColor(topDown, 0, 65530), picture.at(0, 5));
    EXPECT_EQ(GetBitmapPixelColor(topDown, 0, 1), noPixel);
    EXPECT_EQ(ReadCapturePixel(topDown, 0, 65530, 4), picture.at(0, 5));
    EXPECT_EQ(ReadCapturePixel(topDown, 0, 1, 4), noPixel);
}

// Every reader on every kind of input with extreme arguments: the exactly-sized buffers let the
// sanitizer catch any read outside, and the meter catches working buffers sized by a header's claims.
TEST(RecognitionLimits, NoReaderAllocatesBeyondWhatItsInputJustifies) {
    if (!MeterInstalled()) GTEST_SKIP() << "allocation metering needs the sanitizer runtime";
    std::vector<Input> inputs = AllInputs();
    // Long needles take the multi-word search, whose table grows with the needle.
    Picture wide(1366, 3);
    for (int x = 0; x < 1366; ++x) wide.at(x, 1) = Color(x * 0x010203);
    inputs.push_back({"1366x3 padded 24-bit screen strip", Encode(wide, 24)});
    Picture wideImage(300, 1);
    for (int x = 0; x < 300; ++x) wideImage.at(x, 0) = wide.at(x + 500, 1);
    const ExactBuffer smallImage(Encode(Numbered(2, 1), 32)), longImage(Encode(wideImage, 24));
    const ExactBuffer capture(Encode(Numbered(13, 6), 32));
    const ExactBuffer threeBytes({0x33, 0x33, 0x33});
    constexpr std::int32_t positions[] = {INT_MIN, -1, 0, 1, 2, 60, 4096, INT_MAX};

    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        ExactBuffer bytes(in.bytes);
        const std::size_t n = in.bytes.size();
        auto expectBounded = [&](std::size_t otherBytes, auto&& call) {
            const std::size_t used = BytesAllocatedBy(call);
            ASSERT_LE(used, AllowedFor(n + otherBytes));
        };
        expectBounded(0, [&] { GetBitmapInfo(bytes); });
        for (std::int32_t x : coordinates)
            for (std::int32_t y : coordinates) {
                expectBounded(0, [&] { GetBitmapPixelColor(bytes, x, y); });
                for (std::int32_t b : {-1, 0, 3, 4, 8}) expectBounded(0, [&] { ReadCapturePixel(bytes, x, y, b); });
            }
        for (std::int32_t tolerance : tolerances)
            for (const auto& start : startPoints) {
                expectBounded(0, [&] { FindColorInBitmap(bytes, 0x00010140, tolerance, start); });
                expectBounded(0, [&] { FindColorInBitmap(bytes, 0x00333333, tolerance, start); });
                expectBounded(smallImage.view().size(), [&] { FindImageInBitmap(bytes, smallImage, tolerance, start); });
                expectBounded(longImage.view().size(), [&] { FindImageInBitmap(bytes, longImage, tolerance, start); });
                expectBounded(capture.view().size(), [&] { FindImageInBitmap(capture, bytes, tolerance, start); });
            }
        for (std::int32_t position : positions)
            for (std::int32_t tolerance : tolerances) {
                expectBounded(3, [&] { FuzzyFindBytes(bytes, threeBytes, position, tolerance); });
                expectBounded(capture.view().size(), [&] { FuzzyFindBytes(capture, bytes, position, tolerance); });
                expectBounded(capture.view().size(), [&] { FuzzyFindBytes(bytes, capture, position, tolerance); });
                expectBounded(capture.view().size(), [&] { FindBytesExact(capture, bytes, position); });
            }
    }
}

}  // namespace
}  // namespace vesk::recognition
