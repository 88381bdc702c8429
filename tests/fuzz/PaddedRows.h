// The one place where the readers knowingly differ from the literal procedures: 24-bit row padding.
// The literal loops count padding bytes as pixels; the readers skip them. The fuzz targets hold a
// padded bitmap's answers against the literal procedure run on the same rows stored without padding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "FuzzExpect.h"
#include "recognition/core/RecognitionTypes.h"
#include "support/recognition_bmp_builder.h"
#include "support/recognition_reference.h"

namespace vesk::recognition::fuzz {

struct RowLayout {
    std::uint64_t rowBytes, stride;
};

inline std::uint32_t Field16(ByteView bitmap, std::size_t at) { return bitmap[at] | std::uint32_t(bitmap[at + 1]) << 8; }

inline RowLayout CaptureRows(std::uint64_t width, std::uint64_t bytesPerPixel) {
    const std::uint64_t rowBytes = width * bytesPerPixel;
    return {rowBytes, (rowBytes + 3) & ~std::uint64_t{3}};
}

// A bitmap read at 3 bytes a pixel counts as padded when its width needs padding and its length
// holds every row at the padded stride (the last row may lack its padding).
inline std::optional<RowLayout> PaddedRows(ByteView bitmap, std::uint64_t width, std::uint64_t height,
                                           std::uint64_t bytesPerPixel) {
    if (bytesPerPixel != 3 || width % 4 == 0 || height == 0 || bitmap.size() < 54) return std::nullopt;
    const RowLayout rows = CaptureRows(width, 3);
    if (bitmap.size() - 54 < rows.stride * (height - 1) + rows.rowBytes) return std::nullopt;
    return rows;
}

// The same header, then each row without its padding, as far as the bytes go; bytes after the last
// row are left out.
inline fixtures::Bytes WithoutPadding(ByteView bitmap, std::uint64_t height, RowLayout rows) {
    fixtures::Bytes out(bitmap.begin(), bitmap.begin() + 54);
    for (std::uint64_t r = 0; r < height; ++r) {
        const std::uint64_t begin = 54 + r * rows.stride;
        if (begin >= bitmap.size()) break;
        const std::uint64_t end = std::min<std::uint64_t>(begin + rows.rowBytes, bitmap.size());
        out.insert(out.end(), bitmap.begin() + begin, bitmap.begin() + end);
    }
    return out;
}

// The bytes the literal procedure answers for in place of `bitmap`: a padded bitmap's rows without their
// padding (which must read as a 24-bit image too), or the bitmap as it is.
inline fixtures::Bytes ReferenceBytes(ByteView bitmap) {
    const reference::Info info = reference::ReadInfo(bitmap);
    const auto rows = info.usable ? PaddedRows(bitmap, info.w, info.h, info.b) : std::nullopt;
    if (!rows) return fixtures::Bytes(bitmap.begin(), bitmap.end());
    fixtures::Bytes twin = WithoutPadding(bitmap, info.h, *rows);
    Expect(reference::ReadInfo(twin).usable && reference::ReadInfo(twin).b == 3, "the unpadded twin reads alike");
    return twin;
}

}  // namespace vesk::recognition::fuzz
