// Where the main window goes when it covers the table's points: the screens players have, and the edges.
#include <gtest/gtest.h>

#include "automation/core/MainWindowPlace.h"

namespace vesk::automation {
namespace {

// Checks which spot PlaceMainWindow picks so that the main window covers none of the points the
// play reads or clicks. A look holds the window, the table, the work area and those points. A
// window that covers no point stays; otherwise the place right of the table is tried, then corners
// of the work area, and minimising is the last resort. The loop compares each answer with its row
// and then checks a move again by its geometry, so a wrong expected place in the table is caught
// too.
constexpr std::int32_t width = 379, height = 473;

// The main window centred as it opens, on a screen of the given size.
Rect Centred(std::int32_t screenWidth, std::int32_t screenHeight) {
    // Integer division drops the odd half pixel: on 1366x768 the window opens at (493, 147), and
    // the 147 returns in the expected place beside the table.
    const std::int32_t left = (screenWidth - width) / 2, top = (screenHeight - height) / 2;
    return {left, top, left + width, top + height};
}
Rect WindowAt(std::int32_t left, std::int32_t top) { return {left, top, left + width, top + height}; }

// The table pinned at the corner: its view fills a 720 x 700 frame; at 150 % both are stretched.
const Rect table100{0, 0, 720, 700};
const std::array<Point, 3> spots100{probePoint, firstClickPoint, secondClickPoint};
const Rect table150{0, 0, 1080, 1050};
// These are the points of spots100 times 1.5, written out so that this test does not lean on the
// scaling code.
const std::array<Point, 3> spots150{Point{504, 957}, Point{924, 924}, Point{924, 579}};

Placement MoveTo(std::int32_t x, std::int32_t y) { return {PlaceKind::Move, {x, y}}; }
// The loop compares the coordinates for this and for minimising too, so a result that moves
// nothing must leave its point at the default.
const Placement stay{};
const Placement minimise{PlaceKind::Minimise, {}};

TEST(MainWindowPlace, ClearsEveryPointOrMinimises) {
    struct Case {
        const char* name;
        PlaceLook look;
        Placement expected;
    };
    // On 1024x768 the place beside the table would end at 720 + 379 = 1099, past the screen, so
    // the window goes to 1024 - 379 = 645 at the top. In the bottom-left row the window starts at
    // 480 - 473 = 7, which just clears the point at y 0.
    const Case cases[] = {
        {"1920x1080 at 100 %: centred clears every point, nothing moves",
         {Centred(1920, 1080), table100, {0, 0, 1920, 1080}, spots100}, stay},
        {"1366x768: beside the table, at the same height",
         {Centred(1366, 768), table100, {0, 0, 1366, 768}, spots100}, MoveTo(720, 147)},
        {"1440x900 and 1600x900 likewise",
         {Centred(1440, 900), table100, {0, 0, 1440, 900}, spots100}, MoveTo(720, 213)},
        {"1024x768: no room beside, the top-right corner clears",
         {Centred(1024, 768), table100, {0, 0, 1024, 768}, spots100}, MoveTo(645, 0)},
        {"1920x1080 at 150 %: the stretched spots are covered, beside the stretched table",
         {Centred(1920, 1080), table150, {0, 0, 1920, 1080}, spots150}, MoveTo(1080, 303)},
        {"low on the screen: pulled up into the work area beside the table",
         {WindowAt(500, 600), table100, {0, 0, 1366, 768}, spots100}, MoveTo(720, 295)},
        {"a taskbar at the top: never above the work area",
         {WindowAt(500, 10), table100, {0, 40, 1366, 768}, spots100}, MoveTo(720, 40)},
        {"top-right covers a point, bottom-right clears",
         {Centred(1024, 768), table100, {0, 0, 1024, 768}, {probePoint, firstClickPoint, Point{700, 100}}},
         MoveTo(645, 295)},
        {"only the bottom-left corner clears",
         {WindowAt(100, 0), {0, 0, 640, 480}, {0, 0, 640, 480}, {Point{336, 0}, Point{616, 300}, Point{616, 10}}},
         MoveTo(0, 7)},
        {"a work area lower than the window: minimised",
         {WindowAt(300, 0), table100, {0, 0, 1024, 400}, spots100}, minimise},
        {"every corner of a small work area covers its middle: minimised",
         {WindowAt(0, 0), {0, 0, 600, 600}, {0, 0, 600, 600}, {Point{300, 300}, Point{599, 599}, Point{0, 0}}},
         minimise},
        {"a point on the window's right or bottom edge is outside it",
         {WindowAt(616 - width, 616 - height), table100, {0, 0, 1366, 768}, spots100}, stay},
        {"a point on its left and top edge is inside",
         {WindowAt(616, 386), table100, {0, 0, 1366, 768}, spots100}, MoveTo(720, 295)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placed = PlaceMainWindow(c.look);
        EXPECT_EQ(placed.kind, c.expected.kind);
        EXPECT_EQ(placed.at.x, c.expected.at.x);
        EXPECT_EQ(placed.at.y, c.expected.at.y);
        // Staying and minimising carry no new position, so there is no rectangle to check.
        if (placed.kind != PlaceKind::Move) continue;
        // Wherever it goes: whole on the work area, over no point.
        const Rect now{placed.at.x, placed.at.y, placed.at.x + width, placed.at.y + height};
        // Right and bottom edges are exclusive, so touching the work area's edge is allowed: 645 +
        // 379 is exactly 1024.
        EXPECT_GE(now.left, c.look.workArea.left);
        EXPECT_GE(now.top, c.look.workArea.top);
        EXPECT_LE(now.right, c.look.workArea.right);
        EXPECT_LE(now.bottom, c.look.workArea.bottom);
        for (Point p : c.look.spots) EXPECT_FALSE(Holds(now, p)) << p.x << ", " << p.y;
    }
}

}  // namespace
}  // namespace vesk::automation
