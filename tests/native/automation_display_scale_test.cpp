// Table layout points to physical screen points at every display scale Windows offers.
#include <gtest/gtest.h>

#include "automation/core/DisplayScale.h"

namespace vesk::automation {
namespace {

// Checks the arithmetic that carries lengths and points from the table's layout to physical
// pixels. A Scale is the fraction physical over layout, so 120 over 96 stretches by 1.25.
// LayoutToScreen scales each coordinate, rounds it to the nearest pixel with halves going away
// from zero, and then adds the table's origin, which is already in screen pixels. ScaleLength is
// held to the same rounding for a single length, and ScaleFromDpi builds the fraction from a
// monitor's and a window's DPI.
constexpr Scale at125{120, 96}, at150{144, 96}, at175{168, 96}, at200{192, 96};

TEST(DisplayScale, MapsTableLayoutPointsToPhysicalScreenPoints) {
    struct Case {
        const char* name;
        Point origin;  // where the table's layout (0, 0) stands on the screen
        Point layout;
        Scale scale;
        Point screen;
    };
    // At 150 % the point (616, 386) becomes (924, 579), and the origin (200, 150) brings it to
    // (1124, 729). The last row fixes the order of the steps: -2 at 125 % is -2.5, rounds to -3
    // and lands on 97, while rounding the sum 97.5 would give 98.
    const Case cases[] = {
        {"100 %: the probe of the pinned table stays where it was", {0, 0}, probePoint, unscaled, {336, 638}},
        {"100 %: a click of a table elsewhere", {200, 150}, secondClickPoint, unscaled, {816, 536}},
        {"125 %: probe, y lands on a half pixel", {0, 0}, probePoint, at125, {420, 798}},
        {"125 %: first click", {0, 0}, firstClickPoint, at125, {770, 770}},
        {"125 %: second click, y on a half pixel", {0, 0}, secondClickPoint, at125, {770, 483}},
        {"125 %: grab, x on a half pixel", {0, 0}, grabPoint, at125, {358, 15}},
        {"150 %: probe", {0, 0}, probePoint, at150, {504, 957}},
        {"150 %: first click", {0, 0}, firstClickPoint, at150, {924, 924}},
        {"150 %: second click of a table elsewhere", {200, 150}, secondClickPoint, at150, {1124, 729}},
        {"150 %: grab", {0, 0}, grabPoint, at150, {429, 18}},
        {"175 %: probe, y on a half pixel", {0, 0}, probePoint, at175, {588, 1117}},
        {"175 %: second click, y on a half pixel", {0, 0}, secondClickPoint, at175, {1078, 676}},
        {"175 %: grab, x on a half pixel", {0, 0}, grabPoint, at175, {501, 21}},
        {"200 %: probe", {0, 0}, probePoint, at200, {672, 1276}},
        {"200 %: first click", {0, 0}, firstClickPoint, at200, {1232, 1232}},
        {"200 %: grab", {0, 0}, grabPoint, at200, {572, 24}},
        {"125 %: a table on a monitor left of and above the primary", {-1920, -300}, secondClickPoint, at125,
         {-1150, 183}},
        {"200 %: a table on a monitor left of the primary", {-2560, 0}, firstClickPoint, at200, {-1328, 1232}},
        {"150 %: a layout point left of the origin rounds away from zero", {0, 0}, {-3, 3}, at150, {-5, 5}},
        {"125 %: negative half pixels", {100, 100}, {-2, -6}, at125, {97, 92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point screen = LayoutToScreen(c.origin, c.layout, c.scale);
        EXPECT_EQ(screen.x, c.screen.x);
        EXPECT_EQ(screen.y, c.screen.y);
    }
}

TEST(DisplayScale, LengthsOfWholeMultiplesAndOddScales) {
    struct Case {
        std::int32_t length;
        Scale scale;
        std::int32_t physical;
    };
    // In the last row 1073741823 times 192 overflows 32 bits although the result, 2147483646,
    // still fits, so the multiplication needs a wider type than the length has.
    const Case cases[] = {
        {379, at150, 569},  // 568.5
        {473, at150, 710},  // 709.5
        {88, at125, 110},   {40, at175, 70},  {-16, at150, -24}, {0, at200, 0},
        {7, {5, 3}, 12},    // 11.67: nearest, not truncated
        {2147483647 / 2, at200, 2147483646},  // the product needs more than 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.scale.physical) + "/" +
                     std::to_string(c.scale.layout));
        EXPECT_EQ(ScaleLength(c.length, c.scale), c.physical);
    }
}

TEST(DisplayScale, ScaleFromDpiFallsBackToUnscaledOnAnythingUnreadable) {
    struct Case {
        const char* name;
        std::uint32_t monitorDpi, windowDpi;
        Scale scale;
    };
    // The monitor's DPI goes on top and the window's below, so 96 over 144 shrinks a layout length
    // of 150 to 100. A window DPI of 0 would otherwise become the divisor.
    const Case cases[] = {
        {"an unaware window on a 150 % monitor", 144, 96, {144, 96}},
        {"an unaware window on a 100 % monitor", 96, 96, unscaled},
        {"a window drawn at its monitor's DPI, as Wine reports every window", 144, 144, unscaled},
        {"a system-aware window drawn at 150 % shown on a 100 % monitor", 96, 144, {96, 144}},
        {"monitor DPI not read", 0, 96, unscaled},
        {"window DPI not read", 144, 0, unscaled},
        {"a reading no display has", 100000, 96, unscaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaleFromDpi(c.monitorDpi, c.windowDpi), c.scale);
    }
    EXPECT_TRUE(IsUnscaled(unscaled));
    // Equal sides mean no scaling whatever their size, so 144 over 144 counts as well.
    EXPECT_TRUE(IsUnscaled({144, 144}));
    EXPECT_FALSE(IsUnscaled(at125));
}

}  // namespace
}  // namespace vesk::automation
