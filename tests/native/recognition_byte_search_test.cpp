// Tests of the byte-string searches: worked cases, a randomized match against the plain loop, and
// screen-sized inputs that would take the shift-by-one loop minutes.
#include <gtest/gtest.h>

#include <random>

#include "recognition/core/ByteSearch.h"
#include "support/recognition_bmp_builder.h"
#include "support/recognition_reference.h"

namespace vesk::recognition {
namespace {

using fixtures::Bytes;
using fixtures::ExactBuffer;

// Starts and results count from 1, and -1 means no hit. The needle {21, 29} with tolerance 1 fits
// at 2, because 20 and 30 are each off by one. The exact search gets the same start but no
// tolerance, so a negative tolerance stops the fuzzy search while the exact one still finds its
// hit.
TEST(RecognitionByteSearch, WorkedCases) {
    struct Case { const char* name; Bytes hay, needle; std::int32_t start, tolerance, fuzzy, exact; };
    const Case cases[] = {
        {"tolerance 1 finds 20 30", {10, 20, 30, 40}, {21, 29}, 1, 1, 2, -1},
        {"tolerance 0 is exact", {10, 20, 30, 40}, {21, 29}, 1, 0, -1, -1},
        {"start after the hit", {10, 20, 30, 40}, {21, 29}, 3, 1, -1, -1},
        {"start 0 counts as 1", {10, 20, 30, 40}, {21, 29}, 0, 1, 2, -1},
        {"negative start counts as 1", {10, 20, 30, 40}, {20, 30}, -5, 0, 2, 2},
        {"start on the hit", {10, 20, 30, 40}, {20, 30}, 2, 0, 2, 2},
        {"start past the end", {10, 20, 30, 40}, {40}, 5, 0, -1, -1},
        {"empty needle", {10, 20, 30, 40}, {}, 1, 5, -1, -1},
        {"needle longer than haystack", {10, 20}, {10, 20, 30}, 1, 255, -1, -1},
        {"empty haystack", {}, {1}, 1, 255, -1, -1},
        {"difference equal to tolerance fits", {10, 20, 30}, {25}, 1, 5, 2, -1},
        {"one more does not", {10, 20, 30}, {26}, 1, 5, 3, -1},
        {"negative tolerance never fits", {10, 20, 30}, {20}, 1, -1, -1, 2},
        {"tolerance above 255 fits anything", {0, 255}, {255, 0}, 1, 1000, 1, -1},
        {"whole haystack", {1, 2, 3}, {1, 2, 3}, 1, 0, 1, 1},
        {"last place", {1, 2, 3, 4}, {3, 4}, 1, 0, 3, 3},
        {"first of several", {7, 1, 7, 1, 7}, {7, 1}, 2, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer hay(c.hay), needle(c.needle);
        EXPECT_EQ(FuzzyFindBytes(hay, needle, c.start, c.tolerance), c.fuzzy);
        EXPECT_EQ(FindBytesExact(hay, needle, c.start), c.exact);
    }
}

// Small alphabets make hits and long partial fits common; needles run past 64 and 128 bytes so the
// multi-word state and its carries are exercised.
Bytes RandomBytes(std::mt19937& rng, std::size_t n, int alphabet) {
    // A small alphabet gives consecutive values from 100, so 4 yields 100 to 103 and a tolerance
    // of 3 then fits everything. The alphabet must be at least 1, as it is used as a divisor.
    Bytes b(n);
    for (auto& v : b) v = std::uint8_t(alphabet == 256 ? rng() & 0xFF : 100 + rng() % alphabet);
    return b;
}

// Two times in three, when the haystack is long enough, the needle is cut from it so that real
// hits occur; otherwise it is random. m must be at least 1, because the near miss picks its byte
// with rng() % m.
Bytes NeedleFrom(std::mt19937& rng, const Bytes& hay, std::size_t m, int alphabet) {
    if (hay.size() >= m && rng() % 3 != 0) {
        // The + 1 lets the cut end on the last byte and keeps the divisor at 1 when the haystack
        // is exactly m long.
        std::size_t at = rng() % (hay.size() - m + 1);
        Bytes needle(hay.begin() + at, hay.begin() + at + m);
        if (rng() & 1) needle[rng() % m] ^= std::uint8_t(1 + rng() % 3);   // near miss, fits with tolerance
        return needle;
    }
    return RandomBytes(rng, m, alphabet);
}

// The public searches are compared with the reference using the raw start and tolerance, then both
// kernels directly, with their arguments converted first. The fixed seed makes the sequence of
// generator values repeatable.
TEST(RecognitionByteSearch, AgreesWithThePlainLoopOnRandomInputs) {
    std::mt19937 rng(11);
    const std::size_t needleLengths[] = {1, 2, 3, 5, 8, 16, 63, 64, 65, 100, 128, 129, 200};
    for (int round = 0; round < 4000; ++round) {
        const int alphabet = (rng() % 4 == 0) ? 256 : 1 + int(rng() % 4);
        const std::size_t m = (rng() % 3 == 0) ? needleLengths[rng() % std::size(needleLengths)] : 1 + rng() % 6;
        // n runs from 0 to 3 * m + 39, which covers empty haystacks and needles longer than the
        // haystack.
        const std::size_t n = rng() % (m * 3 + 40);
        const Bytes hayBytes = RandomBytes(rng, n, alphabet);
        const Bytes needleBytes = NeedleFrom(rng, hayBytes, m, alphabet);
        ExactBuffer hay(hayBytes), needle(needleBytes);
        // Gives -2 to 4, and one time in twenty 258 to 264, so both ends of the byte range are
        // crossed.
        const std::int32_t tolerance = std::int32_t(rng() % 7) - 2 + ((rng() % 20 == 0) ? 260 : 0);
        // Gives -2 to n + 2, so searches also begin before the first byte and past the last.
        const std::int32_t start = std::int32_t(rng() % (n + 5)) - 2;
        SCOPED_TRACE(::testing::Message() << "n " << n << " m " << m << " tol " << tolerance << " start " << start);
        ASSERT_EQ(FuzzyFindBytes(hay, needle, start, tolerance), reference::FuzzyFind(hay, needle, start, tolerance));
        ASSERT_EQ(FindBytesExact(hay, needle, start), reference::FindExact(hay, needle, start));
        // Both kernels of the engine, in one buffer and as runs with gaps between them.
        const int tol = std::clamp(tolerance, 0, 255);
        // The kernels count from 0: starts of 1 or less become 0, and a start of n + 2 becomes n +
        // 1, beyond the end, which they must answer with npos.
        const std::size_t from = std::size_t(std::max(start, 1) - 1);
        // Needed separately because the clamp turns a negative tolerance, which fits nothing, into
        // 0, which fits equal bytes.
        const std::int32_t expected = reference::FuzzyFind(hay, needle, start, tol);
        // A tail that does not fill a run is left out: 20 bytes in runs of 6 give 3 runs, 18
        // bytes. A gap of 0 puts the runs back to back.
        const std::size_t runBytes = 1 + rng() % 9, gap = rng() % 4, runs = n / runBytes;
        Bytes spread;
        for (std::size_t r = 0; r < runs; ++r) {
            spread.insert(spread.end(), hayBytes.begin() + r * runBytes, hayBytes.begin() + (r + 1) * runBytes);
            spread.insert(spread.end(), gap, std::uint8_t(rng()));
        }
        ExactBuffer spreadBuffer(spread);
        const ByteRuns asRuns{spreadBuffer.view().data(), runBytes, runBytes + gap, runs};
        // Positions in runs count the run bytes as if joined, so the reference searches the same
        // leading bytes without gaps. A hit may span several runs, and gap bytes must neither
        // match nor be counted.
        const std::int32_t expectedInRuns =
            reference::FuzzyFind(ByteView(hay).first(runs * runBytes), needle, start, tol);
        for (auto kernel : {detail::Kernel::scalar, detail::Kernel::simd}) {
            std::size_t at = detail::FindFitting(SingleRun(hay.view().data(), n), needle, from, tol, kernel);
            ASSERT_EQ(at == detail::npos ? -1 : std::int32_t(at + 1), expected);
            at = detail::FindFitting(asRuns, needle, from, tol, kernel);
            ASSERT_EQ(at == detail::npos ? -1 : std::int32_t(at + 1), expectedInRuns) << "runs of " << runBytes;
        }
    }
}

// Long inputs with few distinct bytes make candidate after candidate fail, so the searches give up
// their filter part-way and carry on with Shift-And; the answers must not change at that seam.
TEST(RecognitionByteSearch, LongRepetitiveInputsAgreeWithThePlainLoop) {
    std::mt19937 rng(23);
    for (int round = 0; round < 24; ++round) {
        const std::size_t n = 20000 + rng() % 5000;
        Bytes hayBytes(n);
        for (auto& v : hayBytes) {   // 100, 103 and now and then 106
            // The values are 3 apart, so tolerances 0 and 1 accept the same places, while 3 lets
            // neighbours such as 100 and 103 match but still separates 100 from 106.
            const unsigned r = rng() % 20;
            v = std::uint8_t(r < 10 ? 100 : r < 19 ? 103 : 106);
        }
        static constexpr std::size_t lengths[] = {6, 40, 64, 70, 150};
        const std::size_t m = lengths[round % 5];
        // The needle is copied from the last few hundred bytes, so a hit is certain to exist but
        // may come only after a long scan. With tolerance 3 an earlier place may fit, hence the
        // comparison with the reference rather than with this position.
        const std::size_t at = n - m - rng() % 300;
        Bytes needleBytes(hayBytes.begin() + at, hayBytes.begin() + at + m);
        ExactBuffer hay(hayBytes), needle(needleBytes);
        for (std::int32_t tolerance : {0, 1, 3}) {
            SCOPED_TRACE(::testing::Message() << "m " << m << " tol " << tolerance);
            const std::int32_t start = std::int32_t(rng() % 100);
            ASSERT_EQ(FuzzyFindBytes(hay, needle, start, tolerance), reference::FuzzyFind(hay, needle, start, tolerance));
            for (auto kernel : {detail::Kernel::scalar, detail::Kernel::simd}) {
                // The kernels search from index 0, so they are compared with a reference run from
                // start 1 and not from the random start above.
                std::size_t found = detail::FindFitting(SingleRun(hay.view().data(), n), needle, 0, tolerance, kernel);
                ASSERT_EQ(found == detail::npos ? -1 : std::int32_t(found + 1), reference::FuzzyFind(hay, needle, 1, tolerance));
            }
        }
    }
}

// Screen-sized uniform data is where the shift-by-one loop degrades to n * m; these finish at once.
TEST(RecognitionByteSearch, ScreenSizedUniformDataStaysFast) {
    const std::size_t n = 1920 * 1080 * 4;
    Bytes screen(n, 0x20);
    screen[n - 3] = 0x90;   // the one place where the needle's last byte fits
    ExactBuffer hay(screen);
    for (std::size_t m : {12u, 64u, 300u}) {
        SCOPED_TRACE(m);
        Bytes needleBytes(m, 0x20);
        needleBytes.back() = 0x90;
        ExactBuffer needle(needleBytes);
        // The needle's last byte must land on index n - 3, so it begins at n - 3 - (m - 1), plus 1
        // for counting from 1. For m = 12 that is 8294387.
        const std::int32_t expected = std::int32_t(n - 3 - m + 2);
        EXPECT_EQ(FindBytesExact(hay, needle, 1), expected);
        EXPECT_EQ(FuzzyFindBytes(hay, needle, 1, 3), expected);
        // 0x90 and 0x20 differ by 0x70. One less still rejects the background for the last byte;
        // exactly 0x70 accepts it, and the very first place fits.
        EXPECT_EQ(FuzzyFindBytes(hay, needle, 1, 0x6F), expected);
        EXPECT_EQ(FuzzyFindBytes(hay, needle, 1, 0x70), 1);
        needleBytes.back() = 0x91;
        ExactBuffer absent(needleBytes);
        EXPECT_EQ(FindBytesExact(hay, absent, 1), -1);
        // 0x91 is within 1 of 0x90, so this needle would fit at expected; starting one place later
        // leaves nothing to find.
        EXPECT_EQ(FuzzyFindBytes(hay, absent, expected + 1, 1), -1);
    }
    // Periodic data that makes the candidate filter of the exact search fail again and again.
    Bytes periodic(n);
    for (std::size_t i = 0; i < n; ++i) periodic[i] = std::uint8_t(i % 2);
    ExactBuffer wave(periodic);
    Bytes needleBytes(200);
    for (std::size_t i = 0; i < needleBytes.size(); ++i) needleBytes[i] = std::uint8_t(i % 2);
    needleBytes[151] = 0;   // "0 0" never occurs in the data
    ExactBuffer needle(needleBytes);
    EXPECT_EQ(FindBytesExact(wave, needle, 1), -1);
    // Zeros and ones differ by at most 1, so tolerance 1 hides the altered byte and the first
    // place fits.
    EXPECT_EQ(FuzzyFindBytes(wave, needle, 1, 1), 1);
    // n - 1000 is even, so the copy keeps the rhythm of the data and changes just the byte at
    // needle index 151. That makes this the one exact hit.
    std::copy(needleBytes.begin(), needleBytes.end(), periodic.end() - 1000);
    ExactBuffer waveWithHit(periodic);
    EXPECT_EQ(FindBytesExact(waveWithHit, needle, 1), std::int32_t(n - 1000 + 1));
}

}  // namespace
}  // namespace vesk::recognition
