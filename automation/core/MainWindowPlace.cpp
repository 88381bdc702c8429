// The place beside the table comes first because the table is pinned at the screen's top-left corner: the
// rest of the screen's width is the one strip that no point of the table can fall into. The corners are
// for screens too narrow for that strip; the window keeps its size, since its controls cannot shrink.
#include "automation/core/MainWindowPlace.h"

#include <algorithm>

namespace vesk::automation {

namespace {

bool CoversAny(const Rect& window, const std::array<Point, 3>& spots) {
    return std::any_of(spots.begin(), spots.end(), [&](Point p) { return Holds(window, p); });
}

bool FitsIn(const Rect& window, const Rect& area) {
    return window.left >= area.left && window.top >= area.top && window.right <= area.right &&
           window.bottom <= area.bottom;
}

Rect At(Point corner, std::int32_t width, std::int32_t height) {
    return {corner.x, corner.y, corner.x + width, corner.y + height};
}

}  // namespace

bool Holds(const Rect& rect, Point point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

Placement PlaceMainWindow(const PlaceLook& look) {
    if (!CoversAny(look.mainWindow, look.spots)) return {};
    const std::int32_t width = look.mainWindow.Width();
    const std::int32_t height = look.mainWindow.Height();
    const Rect& area = look.workArea;
    const std::int32_t lowestTop = area.bottom - height;
    const Point beside{look.table.right, std::max(area.top, std::min(look.mainWindow.top, lowestTop))};
    const Point corners[] = {{area.right - width, area.top},
                             {area.right - width, area.bottom - height},
                             {area.left, area.bottom - height},
                             {area.left, area.top}};
    std::array<Point, 5> candidates{beside};
    std::copy(std::begin(corners), std::end(corners), candidates.begin() + 1);
    for (Point at : candidates) {
        const Rect place = At(at, width, height);
        if (FitsIn(place, area) && !CoversAny(place, look.spots)) return {PlaceKind::Move, at};
    }
    return {PlaceKind::Minimise, {}};
}

}  // namespace vesk::automation
