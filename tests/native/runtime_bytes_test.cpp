// Byte-buffer and value services: 1-based positions, clamping, little-endian reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/Bytes.h"
#include "runtime/core/Values.h"

namespace vesk {
namespace {

// Position 1 is 'a' and position 5 is 'e' wherever the tests below give a start into it.
const Bytes abcde{'a', 'b', 'c', 'd', 'e'};

TEST(RuntimeBytes, BlankAndLength) {
    EXPECT_EQ(BlankBytes(3), (Bytes{0, 0, 0}));
    EXPECT_TRUE(BlankBytes(0).empty());
    EXPECT_TRUE(BlankBytes(-5).empty());
    EXPECT_EQ(BytesLength(abcde), 5);
    EXPECT_EQ(BytesLength({}), 0);
}

TEST(RuntimeBytes, MidClampsToTheBuffer) {
    struct Case {
        std::int64_t start, count;
        Bytes expected;
    };
    // A start below 1 becomes 1 without shortening the count: start 0 with count 2 still gives two
    // bytes, 'a' and 'b'. A count past the end is cut, and start 6, one past the last byte, gives
    // an empty result.
    const Case cases[] = {
        {2, 3, {'b', 'c', 'd'}}, {1, 5, abcde},  {0, 2, {'a', 'b'}}, {-7, 1, {'a'}}, {4, 99, {'d', 'e'}},
        {5, 1, {'e'}},           {6, 1, {}},     {2, 0, {}},         {2, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
        EXPECT_EQ(BytesMid(abcde, c.start, c.count), c.expected);
    }
}

TEST(RuntimeBytes, RightClampsTheCount) {
    EXPECT_EQ(BytesRight(abcde, 2), (Bytes{'d', 'e'}));
    EXPECT_EQ(BytesRight(abcde, 9), abcde);
    EXPECT_TRUE(BytesRight(abcde, 0).empty());
    EXPECT_TRUE(BytesRight(abcde, -3).empty());
}

TEST(RuntimeBytes, FindIsOneBasedAndStartsAtOrAfterStart) {
    const Bytes hay{1, 2, 3, 1, 2, 3};
    struct Case {
        Bytes needle;
        std::int64_t start, expected;
    };
    // The start itself may hold the match, so {1, 2} from 4 gives 4, while from 5 only 2, 3 remain
    // and the answer is -1. Starts below 1 search from 1. An empty needle, or one of 7 bytes
    // against these 6, is never found.
    const Case cases[] = {
        {{1, 2}, 1, 1}, {{1, 2}, 2, 4}, {{1, 2}, 4, 4}, {{1, 2}, 5, -1}, {{3}, 0, 3},     {{3}, -4, 3},
        {{9}, 1, -1},   {{}, 1, -1},    {{2, 3, 1, 2, 3}, 1, 2},         {{1, 2, 3, 1, 2, 3, 1}, 1, -1},
        {{3}, 6, 6},    {{3}, 7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start);
        EXPECT_EQ(FindBytes(View(hay), View(c.needle), c.start), c.expected);
    }
}

TEST(RuntimeBytes, ConcatAndToBytes) {
    const Bytes a{1, 2}, b{}, c{3};
    EXPECT_EQ(ConcatBytes({View(a), View(b), View(c)}), (Bytes{1, 2, 3}));
    EXPECT_EQ(ToBytes(0x04030201), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(ToBytes(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(RuntimeBytes, ReadValueLittleEndianWithMissingBytesAsZero) {
    // As Byte the first 0xFE stays unsigned, 254; as Int16 the pair FE FF is signed, -2. The
    // optional last argument is a 1-based start: from 2, the bytes FF FF FF 01 make 0x01FFFFFF.
    const Bytes b{0xFE, 0xFF, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(ReadInteger(b, ValueType::Byte), 0xFE);
    EXPECT_EQ(ReadInteger(b, ValueType::Int16), -2);
    EXPECT_EQ(ReadInteger(b, ValueType::Int32), -2);
    EXPECT_EQ(ReadInteger(b, ValueType::Int32, 2), 0x01FFFFFF);
    EXPECT_EQ(ReadInteger(b, ValueType::Int64), 0x01FFFFFFFELL);  // bytes 6 to 8 are missing: zeros
    EXPECT_EQ(ReadInteger(b, ValueType::Int32, 5), 1);
    EXPECT_EQ(ReadInteger(b, ValueType::Int32, 99), 0);
    EXPECT_EQ(ReadInteger({}, ValueType::Int64), 0);

    const Bytes one{0x00, 0x00, 0x80, 0x3F};  // 1.0f
    EXPECT_EQ(ReadValue(one, ValueType::Float), 1.0);
    const Bytes half{0, 0, 0, 0, 0, 0, 0xE0, 0x3F};  // 0.5
    EXPECT_EQ(ReadValue(half, ValueType::Double), 0.5);
    // Low byte first this is 0x7FC00000, a quiet NaN. An integer read of it has to give 0, the
    // same answer TruncToInt64 gives for NaN.
    const Bytes nan{0, 0, 0xC0, 0x7F};
    EXPECT_EQ(ReadInteger(nan, ValueType::Float), 0);
}

TEST(RuntimeValues, RoundHalfAwayFromZero) {
    struct Case {
        double x;
        int places;
        double expected;
    };
    // As a double 1.005 lies just below the decimal half, and multiplying it by 100 gives
    // 100.49999999999999, so plain scaling and rounding would answer 1.00. EXPECT_DOUBLE_EQ takes
    // 0.0 and -0.0 as equal, so the -0.4 case does not check the sign of zero.
    const Case cases[] = {{2.5, 0, 3},     {-2.5, 0, -3},  {2.4999, 0, 2}, {1.005, 2, 1.01}, {0.5, 0, 1},
                          {-0.4, 0, -0.0}, {1234.5, 0, 1235}, {2.675, 2, 2.68}, {7, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(Round(c.x, c.places), c.expected);
    }
}

TEST(RuntimeValues, IntegerDivisionAndRemainder) {
    EXPECT_EQ(IntDiv(7, 2), 3);
    // -3.5 is cut toward zero, not floored to -4. The remainder follows the dividend's sign to
    // match: -7 = 3 * -2 - 1.
    EXPECT_EQ(IntDiv(-7, 2), -3);
    EXPECT_EQ(IntDiv(7.9, 1), 7);
    EXPECT_DOUBLE_EQ(FloatRem(7, 3), 1);
    EXPECT_DOUBLE_EQ(FloatRem(-7, 3), -1);
    EXPECT_DOUBLE_EQ(FloatRem(7.5, 2), 1.5);
    EXPECT_EQ(Abs(-3.5), 3.5);
    // A plain C++ cast of a double outside the 64-bit range is undefined, so the limits and the
    // NaN answer must be chosen explicitly.
    EXPECT_EQ(TruncToInt64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(TruncToInt64(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TruncToInt64(std::nan("")), 0);
}

TEST(RuntimeValues, ShiftsTakeTheCountModulo32) {
    EXPECT_EQ(ShiftLeft(1, 4), 16);
    // 36 modulo 32 is 4. C++ leaves a shift of a 32-bit value by 32 or more undefined, so the
    // count must be reduced first.
    EXPECT_EQ(ShiftLeft(1, 36), 16);
    EXPECT_EQ(ShiftLeft(1, 31), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ShiftRight(-16, 2), -4);
    EXPECT_EQ(ShiftRight(-16, 34), -4);
    EXPECT_EQ(ShiftRight(16, 32), 16);
}

TEST(RuntimeValues, RgbTakesTheLowByteOfEachChannel) {
    EXPECT_EQ(Rgb(0x67, 0x00, 0x62), 0x00620067u);
    // Red goes to the lowest byte: 0x1FF keeps 0xFF, -1 gives 0xFF for green, and 0x100 leaves 0
    // for blue.
    EXPECT_EQ(Rgb(0x1FF, -1, 0x100), 0x0000FFFFu);
}

}  // namespace
}  // namespace vesk
