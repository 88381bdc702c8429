// The pin's release point for each way a second monitor can stand beside the primary one: the table must land
// where the probe looks, at (1, 1) of the primary monitor, and the drag stays as it always was when nothing
// lies left of or above the primary.
#include <gtest/gtest.h>

#include "automation/core/PinDrop.h"

namespace vesk::automation {
namespace {

TEST(DropInDesktop, ReleasesAtTheCornerOfThePrimaryMonitorWhateverLiesBesideIt) {
    const Rect primary{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        Rect virtualScreen;
        Point desktopOrigin;  // the shell's desktop window spans the virtual screen
        Point inDesktop;      // what the drag is given
    };
    const Case cases[] = {
        {"one monitor", primary, {0, 0}, {1, 1}},
        {"a second one to the right", {0, 0, 3840, 1080}, {0, 0}, {1, 1}},
        {"a second one below", {0, 0, 1920, 2160}, {0, 0}, {1, 1}},
        {"a second one to the left", {-1920, 0, 1920, 1080}, {-1920, 0}, {1921, 1}},
        {"a second one above", {0, -1080, 1920, 1080}, {0, -1080}, {1, 1081}},
        // A smaller one to the left, its top above the primary's.
        {"left and higher", {-1280, -200, 1920, 1080}, {-1280, -200}, {1281, 201}},
        // No desktop shell window: the drag goes in plain screen coordinates.
        {"to the left, no shell window", {-1920, 0, 1920, 1080}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point at = DropInDesktop({c.virtualScreen, primary, c.desktopOrigin}, dropPoint);
        EXPECT_EQ(at.x, c.inDesktop.x);
        EXPECT_EQ(at.y, c.inDesktop.y);
        // On the screen, which is where the probe reads: always the primary's (1, 1).
        EXPECT_EQ(c.desktopOrigin.x + at.x, 1);
        EXPECT_EQ(c.desktopOrigin.y + at.y, 1);
    }
    // With nothing left of or above the primary the given point is kept as it is, whatever the shell's window:
    // today's drag, unchanged.
    const Point kept = DropInDesktop({{0, 0, 3840, 1080}, primary, {5, 7}}, dropPoint);
    EXPECT_EQ(kept.x, 1);
    EXPECT_EQ(kept.y, 1);
}

}  // namespace
}  // namespace vesk::automation
