// The table's scale is the stretch Windows gives its window (runtime/win/WindowStretch.cpp says on which
// Windows it is known and how); unscaled where Windows stretches nothing or cannot say, and when the table is
// not found.
#include "automation/win/TableScale.h"

#include <atomic>

#include "automation/core/Timeline.h"
#include "runtime/win/WindowStretch.h"

namespace vesk::automation {

namespace {

Scale WindowsTableScale(HWND view) {
    const WindowDpis dpis = WindowStretch(view);
    return ScaleFromDpi(dpis.shown, dpis.drawn);
}

std::atomic<TableScaleQuery> query{WindowsTableScale};

}  // namespace

Scale TableScale(HWND view) { return query.load()(view); }

Point TableOffset(HWND view, Point layout) { return LayoutToScreen({0, 0}, layout, TableScale(view)); }

std::array<Point, 3> TablePointsOnScreen(HWND view) {
    POINT origin{0, 0};
    if (view && IsWindow(view)) ClientToScreen(view, &origin);
    const Point first = TableOffset(view, firstClickPoint);
    const Point second = TableOffset(view, secondClickPoint);
    return {TableOffset(view, probePoint), Point{origin.x + first.x, origin.y + first.y},
            Point{origin.x + second.x, origin.y + second.y}};
}

TableScaleQuery SetTableScaleQuery(TableScaleQuery replacement) {
    return query.exchange(replacement ? replacement : WindowsTableScale);
}

}  // namespace vesk::automation
