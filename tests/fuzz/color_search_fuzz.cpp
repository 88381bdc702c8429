// Fuzz target: FindColorInBitmap, any bitmap, colour, tolerance and start point, against the literal
// procedure (on the rows without their padding where the bitmap is padded, and with (-1, -1) where the
// procedure answers a point outside the image); every answer must be a point of the image or (-1, -1).
// Input: colour (uint32), tolerance (int32), start point given (uint8, bit 0), its x and y (int32),
// then the bitmap.
#include "FuzzExpect.h"
#include "FuzzInput.h"
#include "PaddedRows.h"
#include "recognition/core/ColorSearch.h"
#include "support/recognition_reference.h"

using namespace vesk::recognition;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const auto color = in.Take<Color>();
    const auto tolerance = in.Take<std::int32_t>();
    const bool given = in.Take<std::uint8_t>() & 1;
    const auto x = in.Take<std::int32_t>(), y = in.Take<std::int32_t>();
    const std::optional<FoundPoint> start = given ? std::optional(FoundPoint{x, y}) : std::nullopt;
    const auto bitmap = fuzz::Exact(in.Rest());

    const FoundPoint got = FindColorInBitmap(bitmap, color, tolerance, start);
    fuzz::ExpectInside("FindColorInBitmap", got, bitmap);
    const auto twin = fuzz::ReferenceBytes(bitmap);
    const FoundPoint want = reference::InsideOnly(reference::FindColor(twin, color, tolerance, start), twin);
    fuzz::ExpectSame("FindColorInBitmap", got, want);
    return 0;
}
