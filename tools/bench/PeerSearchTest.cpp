// The peer's answers, turned into our frame and order, against ours and against the place the picture was
// made with: a slip in the flip, the order or an edge would make the benchmark compare different answers.
#include <gtest/gtest.h>

#include <random>

#include "recognition/core/Recognition.h"
#include "tests/native/support/recognition_bmp_builder.h"
#include "tools/bench/PeerSearch.h"

namespace vesk::bench {
namespace {

using recognition::Color;
using recognition::FindColorInBitmap;
using recognition::FindImageInBitmap;
using recognition::FoundPoint;
using recognition::notFound;
using recognition::fixtures::Bytes;
using recognition::fixtures::Encode;
using recognition::fixtures::Picture;

constexpr Color sought = 0x00620067;  // blue 0x62, green 0, red 0x67
constexpr Color background = 0x00204060;

struct Dot {
    int x, y;
    Color color;
};

TEST(PeerColor, FirstHitInOurOrder) {
    struct Case {
        const char* name;
        int width, height, tolerance;
        std::vector<Dot> dots;
        FoundPoint expected;
    };
    const Case cases[] = {
        {"one hit", 7, 5, 10, {{3, 2, sought}}, {3, 2}},
        // OpenCV lists (5, 0) first; ours reads from the bottom row up.
        {"lowest row before the top row", 7, 5, 10, {{5, 0, sought}, {1, 3, sought}}, {1, 3}},
        {"leftmost of the lowest row", 7, 5, 10, {{6, 4, sought}, {2, 4, sought}, {0, 1, sought}}, {2, 4}},
        {"last column of a padded row", 7, 5, 10, {{6, 2, sought}}, {6, 2}},
        {"top-left corner only", 7, 5, 10, {{0, 0, sought}}, {0, 0}},
        {"unpadded rows", 8, 4, 10, {{7, 3, sought}, {0, 3, sought}, {4, 0, sought}}, {0, 3}},
        {"red at the tolerance; blue and green one beyond it lower down", 7, 5, 10,
         {{4, 1, sought + 10}, {2, 3, sought + 0x0B0000}, {5, 4, sought + 0x0B00}}, {4, 1}},
        {"tolerance 0 is exact", 7, 5, 0, {{1, 1, sought}, {3, 3, sought + 1}}, {1, 1}},
        {"tolerance below 0 is exact too", 7, 5, -3, {{2, 2, sought}, {3, 3, sought + 1}}, {2, 2}},
        {"no hit", 7, 5, 10, {{2, 2, sought + 11}}, notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.width, c.height, background);
        for (const Dot& d : c.dots) picture.at(d.x, d.y) = d.color & 0x00FFFFFF;
        const Bytes bitmap = Encode(picture, 24);
        EXPECT_EQ(FindColorInBitmap(bitmap, sought, c.tolerance, {}), c.expected);
        EXPECT_EQ(peer::InRangeFirst(peer::TopDown(bitmap), sought, c.tolerance), c.expected);
    }
}

// Random colours, so that a needle cut from the picture fits only where it was cut.
Picture RandomPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Picture picture(width, height);
    for (Color& c : picture.pixels) c = random() & 0x00FFFFFF;
    return picture;
}

Picture Cut(const Picture& from, int x, int y, int width, int height) {
    Picture part(width, height);
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx) part.at(dx, dy) = from.at(x + dx, y + dy);
    return part;
}

TEST(PeerImage, PlaceUnderTheBottomLeftPixel) {
    const Picture screen = RandomPicture(9, 6, 5);  // 27-byte rows, padded to 28
    struct Case {
        const char* name;
        Picture needle;
        FoundPoint expected;
    };
    Picture altered = Cut(screen, 2, 2, 4, 2);
    altered.at(3, 0) ^= 1;  // one byte of the top row: ours compares only the bottom row, the peer both
    Picture alteredBottom = Cut(screen, 2, 2, 4, 2);
    alteredBottom.at(0, 1) ^= 0x010000;
    const Case cases[] = {
        {"middle", Cut(screen, 3, 2, 4, 2), {3, 3}},
        {"top-left corner", Cut(screen, 0, 0, 4, 2), {0, 1}},
        {"bottom-right corner", Cut(screen, 5, 4, 4, 2), {5, 5}},
        {"last columns of a padded row", Cut(screen, 5, 1, 4, 2), {5, 2}},
        {"one byte of the bottom row changed", alteredBottom, notFound},
        {"wider than the screen", RandomPicture(10, 2, 6), notFound},
        {"taller than the screen", RandomPicture(4, 7, 7), notFound},
    };
    const Bytes screenBytes = Encode(screen, 24);
    const cv::Mat screenMat = peer::TopDown(screenBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes needle = Encode(c.needle, 24);
        EXPECT_EQ(FindImageInBitmap(screenBytes, needle, 0, {}), c.expected);
        EXPECT_EQ(peer::MatchTemplateExact(screenMat, peer::TopDown(needle)), c.expected);
    }
    // Where only the needle's top row differs the two engines part, as they should: the peer compares every
    // row, ours the bottom one. The benchmark's needles are cut whole, so they never meet this.
    EXPECT_EQ(FindImageInBitmap(screenBytes, Encode(altered, 24), 0, {}), (FoundPoint{2, 3}));
    EXPECT_EQ(peer::MatchTemplateExact(screenMat, peer::TopDown(Encode(altered, 24))), notFound);
}

TEST(PeerImage, CandidatePlacesCountsEveryFit) {
    Picture screen = RandomPicture(12, 8, 9);
    const Picture needle = Cut(screen, 1, 1, 4, 2);
    const cv::Mat needleMat = peer::TopDown(Encode(needle, 24));
    EXPECT_EQ(peer::CandidatePlaces(peer::TopDown(Encode(screen, 24)), needleMat), 1);
    // A second copy lower down: minMaxLoc would name the top one, ours the lower, so a check must see two.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 4; ++dx) screen.at(7 + dx, 5 + dy) = needle.at(dx, dy);
    const Bytes twice = Encode(screen, 24);
    EXPECT_EQ(peer::CandidatePlaces(peer::TopDown(twice), needleMat), 2);
    EXPECT_EQ(FindImageInBitmap(twice, Encode(needle, 24), 0, {}), (FoundPoint{7, 6}));
    EXPECT_EQ(peer::MatchTemplateExact(peer::TopDown(twice), needleMat), (FoundPoint{1, 2}));
    EXPECT_EQ(peer::CandidatePlaces(peer::TopDown(twice), peer::TopDown(Encode(RandomPicture(13, 2, 3), 24))), 0);
}

TEST(PeerScreen, OnlyTwentyFourBitImagesBecomeMatrices) {
    const Picture picture = RandomPicture(5, 3, 11);
    const cv::Mat screen = peer::TopDown(Encode(picture, 24));
    ASSERT_EQ(screen.rows, 3);
    ASSERT_EQ(screen.cols, 5);
    const cv::Vec3b topRight = screen.at<cv::Vec3b>(0, 4);
    const Color expected = picture.at(4, 0);
    EXPECT_EQ(topRight[0], (expected >> 16) & 0xFF);  // blue
    EXPECT_EQ(topRight[1], (expected >> 8) & 0xFF);
    EXPECT_EQ(topRight[2], expected & 0xFF);
    EXPECT_TRUE(peer::TopDown(Encode(picture, 32)).empty());
    EXPECT_TRUE(peer::TopDown(Bytes(40, 0)).empty());
}

}  // namespace
}  // namespace vesk::bench
