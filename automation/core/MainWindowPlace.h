// Where our main window goes so that it covers none of the points the cycle reads and clicks. Pure.
#pragma once
#include <array>
#include <cstdint>

#include "automation/core/Timeline.h"

namespace vesk::automation {

// Screen rectangle, right and bottom exclusive, as Windows gives them.
struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

bool Holds(const Rect& rect, Point point);

// What the tool sees when it clears its window: the window itself, the table's top-level window, the work
// area of the table's monitor, and the probe and both click spots on the screen, through the table's scale.
struct PlaceLook {
    Rect mainWindow;
    Rect table;
    Rect workArea;
    std::array<Point, 3> spots{};
};

enum class PlaceKind : std::uint8_t { Stay, Move, Minimise };
struct Placement {
    PlaceKind kind = PlaceKind::Stay;
    Point at{};  // the window's new top-left corner, for Move
    friend bool operator==(const Placement&, const Placement&) = default;
};

// Stay when the window covers no point. Otherwise right of the table at the same height (pulled into the
// work area), else the first corner of the work area, clockwise from the top right, that clears every point,
// else minimise. A place is taken only if the whole window fits in the work area.
Placement PlaceMainWindow(const PlaceLook& look);

}  // namespace vesk::automation
