// Fuzz target: FuzzyFindBytes and the exact find, any start and tolerance, against the shift-by-one
// loop; also both inner-loop kernels, in one buffer and over rows with gaps between them.
// Input: start (int32), tolerance (int32), needle length (uint16), row shape (uint16), needle, haystack.
#include <algorithm>

#include "FuzzExpect.h"
#include "FuzzInput.h"
#include "recognition/core/ByteSearch.h"
#include "support/recognition_reference.h"

using namespace vesk::recognition;

namespace {

std::int32_t Position(std::size_t at) { return at == detail::npos ? -1 : std::int32_t(at + 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const auto start = in.Take<std::int32_t>(), tolerance = in.Take<std::int32_t>();
    const auto needleLength = in.Take<std::uint16_t>(), rowShape = in.Take<std::uint16_t>();
    const auto needle = fuzz::Exact(in.TakeBytes(needleLength));
    const ByteView hayBytes = in.Rest();
    const auto hay = fuzz::Exact(hayBytes);

    fuzz::ExpectSame("FuzzyFindBytes", FuzzyFindBytes(hay, needle, start, tolerance),
                     reference::FuzzyFind(hay, needle, start, tolerance));
    fuzz::ExpectSame("FindBytesExact", FindBytesExact(hay, needle, start), reference::FindExact(hay, needle, start));

    // The engine under the image search: rows of runBytes with a gap of padding after each.
    const int tol = std::clamp(tolerance, 0, 255);
    const std::size_t from = std::size_t(std::max(start, 1) - 1);
    const std::size_t runBytes = 1 + rowShape % 97, gap = rowShape / 97 % 4;
    const std::size_t runs = hayBytes.size() / runBytes;
    fixtures::Bytes spread;
    for (std::size_t r = 0; r < runs; ++r) {
        spread.insert(spread.end(), hayBytes.begin() + r * runBytes, hayBytes.begin() + (r + 1) * runBytes);
        spread.insert(spread.end(), gap, std::uint8_t(0xA5 ^ r));
    }
    const auto spreadBuffer = fuzz::Exact(spread);
    const ByteRuns asRuns{spreadBuffer.view().data(), runBytes, runBytes + gap, runs};
    const std::int32_t whole = reference::FuzzyFind(hay, needle, start, tol);
    const std::int32_t inRuns = reference::FuzzyFind(ByteView(hay).first(runs * runBytes), needle, start, tol);
    for (auto kernel : {detail::Kernel::scalar, detail::Kernel::simd}) {
        fuzz::ExpectSame("FindFitting, one buffer",
                         Position(detail::FindFitting(SingleRun(hay.view().data(), hay.view().size()), needle, from, tol, kernel)),
                         whole);
        fuzz::ExpectSame("FindFitting, rows", Position(detail::FindFitting(asRuns, needle, from, tol, kernel)), inRuns);
    }
    return 0;
}
