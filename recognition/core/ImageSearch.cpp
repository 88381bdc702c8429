// Image search: the image's bottom row searched as bytes over the bitmap's pixel rows. Pure.
#include "recognition/core/ImageSearch.h"

#include <algorithm>

#include "recognition/core/BitmapBytes.h"
#include "recognition/core/ByteSearch.h"
#include "recognition/core/PixelIndex.h"

namespace vesk::recognition {

// Only the image's bottom row is compared, byte for byte against the pixel data seen as one string,
// so a hit may begin inside a pixel and may run on from the end of one row into the next. A hit at
// the 1-based position P counts for the pixel with index P / b: the pixel it begins in, or the next
// one when it begins on a pixel's last byte. Callers rely on these points as they are.
//
// Padded 24-bit bitmaps are searched with their row padding left out. Padding is no picture, and a
// user looking for an image expects the same answer whatever the screen width: with the padding
// skipped, a padded bitmap gives exactly the points the same picture stored without padding gives,
// hits running from one row into the next included, and no hit ever begins in or spans padding.
FoundPoint FindImageInBitmap(ByteView bitmap, ByteView image, std::int32_t tolerance, std::optional<FoundPoint> startPoint) {
    const BitmapInfo info = GetBitmapInfo(bitmap);
    if (info.bitsPerPixel == 0) return notFound;
    const BitmapInfo imageInfo = GetBitmapInfo(image);
    if (imageInfo.bitsPerPixel == 0) return notFound;

    const ByteRuns rows = BitmapPixelRows(bitmap, info.width, info.height, info.bytesPerPixel);
    // The bottom row without its padding, cut short where the image's bytes end.
    const std::size_t rowBytes =
        std::min<std::size_t>(std::size_t(imageInfo.width) * imageInfo.bytesPerPixel, image.size() - 54);
    const ByteView row = image.subspan(54, rowBytes);

    // A start point above the data (below the bitmap) is raised to the first byte, as positions are.
    std::int64_t from = 0;
    if (auto own = StartPointIndex(startPoint, info.width, info.height))
        from = std::max<std::int64_t>(0, (*own + 1) * info.bytesPerPixel);
    if (static_cast<std::uint64_t>(from) >= rows.size()) return notFound;

    const std::size_t at = detail::FindFitting(rows, row, static_cast<std::size_t>(from), std::clamp(tolerance, 0, 255));
    if (at == detail::npos) return notFound;
    // A hit that begins on the last pixel's last byte, or in bytes after the last pixel, counts for a
    // pixel the image does not have; hits come in storage order, so no later one lies inside either.
    const std::int64_t index = (static_cast<std::int64_t>(at) + 1) / info.bytesPerPixel;
    if (index >= std::int64_t{info.width} * info.height) return notFound;
    return PointOfIndex(index, info.width, info.height);
}

}  // namespace vesk::recognition
