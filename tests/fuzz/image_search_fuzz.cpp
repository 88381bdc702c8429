// Fuzz target: FindImageInBitmap, any bitmap, image, tolerance and start point, against the literal
// procedure (on the rows without their padding where the bitmap is padded, and with (-1, -1) where the
// procedure answers a point outside the image); every answer must be a point of the image or (-1, -1).
// Input: tolerance (int32), start point given (uint8, bit 0), its x and y (int32), image length
// (uint16), the image, then the bitmap.
#include "FuzzExpect.h"
#include "FuzzInput.h"
#include "PaddedRows.h"
#include "recognition/core/ImageSearch.h"
#include "support/recognition_reference.h"

using namespace vesk::recognition;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const auto tolerance = in.Take<std::int32_t>();
    const bool given = in.Take<std::uint8_t>() & 1;
    const auto x = in.Take<std::int32_t>(), y = in.Take<std::int32_t>();
    const std::optional<FoundPoint> start = given ? std::optional(FoundPoint{x, y}) : std::nullopt;
    const auto image = fuzz::Exact(in.TakeBytes(in.Take<std::uint16_t>()));
    const auto bitmap = fuzz::Exact(in.Rest());

    const FoundPoint got = FindImageInBitmap(bitmap, image, tolerance, start);
    fuzz::ExpectInside("FindImageInBitmap", got, bitmap);
    const auto twin = fuzz::ReferenceBytes(bitmap);
    const FoundPoint want = reference::InsideOnly(reference::FindImage(twin, image, tolerance, start), twin);
    fuzz::ExpectSame("FindImageInBitmap", got, want);
    return 0;
}
