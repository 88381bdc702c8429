// Fuzz target: GetBitmapPixelColor and the capture read behind GetWindowPixelColor, any coordinates
// and any bytes, against the literal one-pixel read.
// Input: x (int32), y (int32), the capture's bytes per pixel (int8), then the bitmap.
#include "FuzzExpect.h"
#include "FuzzInput.h"
#include "PaddedRows.h"
#include "recognition/core/BitmapBytes.h"
#include "support/recognition_reference.h"

using namespace vesk::recognition;

namespace {

// Both readers answer "no pixel" for positions past the image's last pixel (row 0, and column W of
// row 1), where the literal read would land on whatever follows the pixel rows.
bool InImage(ByteView bitmap, std::int32_t x, std::int32_t y) {
    const std::int64_t w = fuzz::Field16(bitmap, 18), h = fuzz::Field16(bitmap, 22);
    if (x < 0 || y < 0 || x > w || y > h) return false;
    return (h - y) * w + x < w * h;
}

Color Literal(ByteView bitmap, std::int32_t x, std::int32_t y, std::int64_t bytesPerPixel) {
    return reference::PixelAt(bitmap, x, y, bytesPerPixel).value_or(noPixel);
}

Color ExpectedBitmapPixel(ByteView bitmap, std::int32_t x, std::int32_t y) {
    if (bitmap.size() < 58 || !InImage(bitmap, x, y)) return noPixel;
    const std::uint64_t w = fuzz::Field16(bitmap, 18), h = fuzz::Field16(bitmap, 22);
    const std::int64_t b = bitmap.size() >= 54 + 4 * w * h ? 4 : 3;
    if (auto rows = fuzz::PaddedRows(bitmap, w, h, b)) {
        const fixtures::Bytes twin = fuzz::WithoutPadding(bitmap, h, *rows);
        fuzz::Expect(reference::PixelAt(twin, x, y, 3).has_value(), "a padded bitmap holds all its pixels");
        return Literal(twin, x, y, 3);
    }
    return Literal(bitmap, x, y, b);
}

// A capture's rows are always padded to 4 bytes, whatever its length says.
Color ExpectedCapturePixel(ByteView capture, std::int32_t x, std::int32_t y, std::int32_t bytesPerPixel) {
    if (capture.size() < 54 || (bytesPerPixel != 3 && bytesPerPixel != 4) || !InImage(capture, x, y)) return noPixel;
    const std::uint64_t w = fuzz::Field16(capture, 18), h = fuzz::Field16(capture, 22);
    const fuzz::RowLayout rows = fuzz::CaptureRows(w, bytesPerPixel);
    if (rows.stride == rows.rowBytes) return Literal(capture, x, y, bytesPerPixel);
    return Literal(fuzz::WithoutPadding(capture, h, rows), x, y, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const auto x = in.Take<std::int32_t>(), y = in.Take<std::int32_t>();
    const std::int32_t captureBytesPerPixel = in.Take<std::int8_t>();
    const auto bitmap = fuzz::Exact(in.Rest());
    fuzz::ExpectSame("GetBitmapPixelColor", GetBitmapPixelColor(bitmap, x, y), ExpectedBitmapPixel(bitmap, x, y));
    fuzz::ExpectSame("ReadCapturePixel", ReadCapturePixel(bitmap, x, y, captureBytesPerPixel),
                     ExpectedCapturePixel(bitmap, x, y, captureBytesPerPixel));
    return 0;
}
