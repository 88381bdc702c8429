// Tests of the colour arithmetic: grey, 5-6-5 quantising, channel distances and spreads.
#include <gtest/gtest.h>

#include "recognition/core/ColorMath.h"

namespace vesk::recognition {
namespace {

// Brightness is the sum of the three channels divided by 3, and grey repeats it in each channel.
// 0x123456 gives (18 + 52 + 86) / 3 = 52, or 0x34.
TEST(RecognitionColor, GreyAndBrightness) {
    struct Case { Color in; Color grey; std::int32_t brightness; };
    const Case cases[] = {
        {0x00FF00FF, 0x00AAAAAA, 170},
        {0x00030201, 0x00020202, 2},   // 6 / 3
        {0x00000000, 0x00000000, 0},
        {0x00FFFFFF, 0x00FFFFFF, 255},
        {0x00000005, 0x00010101, 1},   // 5 / 3 truncates
        {0xFF123456, 0x00343434, 52},  // top byte ignored, result has none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.in);
        EXPECT_EQ(ToGrayColor(c.in), c.grey);
        EXPECT_EQ(Brightness(c.in), c.brightness);
    }
}

// Each channel is rounded to its nearest level and scaled back to 0 to 255, with 31 steps for red
// and blue and 63 for green. For 0x80, red takes level 16 of 31, giving 132 (0x84), while green
// takes level 32 of 63, giving 130 (0x82).
TEST(RecognitionColor, HighColorRoundsToNearestLevel) {
    struct Case { Color in, out; };
    const Case cases[] = {
        {0x00FFFFFF, 0x00FFFFFF}, {0x00000000, 0x00000000}, {0x00808080, 0x00848284},
        {0x00050505, 0x00080408}, {0x00040404, 0x00000400}, {0x00123456, 0x00103552},
        {0xFF123456, 0x00103552},
    };
    for (const Case& c : cases) EXPECT_EQ(ToHighColor(c.in), c.out) << std::hex << c.in;
}

TEST(RecognitionColor, HighColorLevelsAreTheDocumentedOnes) {
    std::vector<int> redLevels, greenLevels;
    for (int v = 0; v < 256; ++v) {
        int red = int(ToHighColor(Color(v)) & 0xFF);
        int green = int((ToHighColor(Color(v) << 8) >> 8) & 0xFF);
        // Comparing with the last entry is enough to collect distinct levels as long as the output
        // never falls while v rises; a level that came back later would raise the count.
        if (redLevels.empty() || redLevels.back() != red) redLevels.push_back(red);
        if (greenLevels.empty() || greenLevels.back() != green) greenLevels.push_back(green);
    }
    // The sizes are asserted because the checks below index up to 30 and 63.
    ASSERT_EQ(redLevels.size(), 32u);
    ASSERT_EQ(greenLevels.size(), 64u);
    EXPECT_EQ((std::vector<int>(redLevels.begin(), redLevels.begin() + 5)), (std::vector<int>{0, 8, 16, 25, 33}));
    // Level 30 of 31 is 30 * 255 / 31 = 246.8, rounded to 247.
    EXPECT_EQ(redLevels[30], 247);
    EXPECT_EQ((std::vector<int>(greenLevels.begin(), greenLevels.begin() + 4)), (std::vector<int>{0, 4, 8, 12}));
    EXPECT_EQ(greenLevels[62], 251);
    EXPECT_EQ(greenLevels[63], 255);
    // Blue follows the red levels.
    EXPECT_EQ(ToHighColor(0x00800000), 0x00840000u);
}

// Modes 1, 2 and 3 give the red, green or blue difference and 4 their sum. Other modes give red if
// it exceeds green, else green if it exceeds blue, else blue. This is not the maximum: differences
// of 10, 5 and 50 give 10.
TEST(RecognitionColor, DifferenceModes) {
    struct Case { Color a, b; std::int32_t mode, result; };
    const Case cases[] = {
        {0x0032050A, 0, 0, 10},    // red 10 beats green 5; blue 50 is never looked at
        {0x0032050A, 0, 4, 65},
        {0x0032050A, 0, 3, 50},
        {0x0032050A, 0, 1, 10},
        {0x0032050A, 0, 2, 5},
        {0x00320A0A, 0, 0, 50},    // red ties green, so it goes on to blue
        {0x00051400, 0, 0, 20},    // green beats blue
        {0x00140500, 0, 0, 20},    // green below blue: blue
        {0x0032050A, 0, 7, 10},    // any other mode is the chain
        {0x0032050A, 0, -1, 10},
        {0x00000000, 0x00FFFFFF, 4, 765},
        {0x0A000000, 0xFF000000, 4, 0},   // top bytes ignored
        {0x00000010, 0x00000020, 1, 16},  // order does not matter
        {0x00000020, 0x00000010, 1, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorDifference(c.a, c.b, c.mode), c.result) << std::hex << c.a << " " << c.b << " mode " << c.mode;
}

// Channels 1, 2 and 3 are red, green and blue from the lowest byte up; other numbers give 0, even
// 4 with a top byte set.
TEST(RecognitionColor, ChannelsAndSpread) {
    EXPECT_EQ(GetColorChannel(0x00123456, 1), 0x56);
    EXPECT_EQ(GetColorChannel(0x00123456, 2), 0x34);
    EXPECT_EQ(GetColorChannel(0x00123456, 3), 0x12);
    EXPECT_EQ(GetColorChannel(0xFF123456, 4), 0);
    EXPECT_EQ(GetColorChannel(0x00123456, 0), 0);
    EXPECT_EQ(GetColorChannel(0xAB123456, 3), 0x12);

    struct Case { Color c; std::int32_t spread; };
    // The spread is the largest channel minus the smallest, whatever their order: 0x123456 gives
    // 86 - 18 = 68.
    const Case cases[] = {{0x00123456, 68}, {0x00777777, 0}, {0xFF777777, 0}, {0x00FF0000, 255},
                          {0x000000FF, 255}, {0x0000FF00, 255}, {0x00102030, 32}, {0x00301020, 32}};
    for (const Case& c : cases) EXPECT_EQ(ChannelSpread(c.c), c.spread) << std::hex << c.c;
}

}  // namespace
}  // namespace vesk::recognition
