// Only reading calls here (window rectangles, WindowFromPoint, MonitorFromPoint): looking never moves the
// cursor, injects input or changes a window.
#include "automation/win/TableSight.h"

#include "automation/core/Timeline.h"
#include "automation/win/TableScale.h"

namespace vesk::automation {

namespace {

bool OnScreen(POINT point) { return MonitorFromPoint(point, MONITOR_DEFAULTTONULL) != nullptr; }

}  // namespace

Sight LookAtTable(HWND view, HWND ownWindow) {
    Sight sight;
    if (!view || !IsWindow(view)) {
        sight.table = TableState::Missing;
        return sight;
    }
    if (!IsWindowVisible(view) || IsIconic(GetAncestor(view, GA_ROOT))) {
        sight.table = TableState::Hidden;
        return sight;
    }
    RECT client{};
    GetClientRect(view, &client);
    POINT origin{0, 0};
    ClientToScreen(view, &origin);
    OffsetRect(&client, origin.x, origin.y);
    // The same points the cycle reads and clicks, through the table's display scale.
    const std::array<Point, 3> at = TablePointsOnScreen(view);
    const POINT points[] = {{at[0].x, at[0].y}, {at[1].x, at[1].y}, {at[2].x, at[2].y}};
    sight.probeInView = PtInRect(&client, points[0]) != FALSE;
    const Spot spots[] = {Spot::Probe, Spot::FirstClick, Spot::SecondClick};
    bool onScreen[3];
    for (int i = 0; i < 3; ++i) {
        onScreen[i] = OnScreen(points[i]);
        sight.spotsOnScreen = sight.spotsOnScreen && onScreen[i];
    }
    for (int i = 0; i < 3; ++i) {
        // A probe off the view or a spot off the screen has its own notice; nothing there can cover the view.
        if ((spots[i] == Spot::Probe && !sight.probeInView) || !onScreen[i]) continue;
        HWND hit = WindowFromPoint(points[i]);
        if (hit == view || IsChild(view, hit)) continue;
        sight.covered = spots[i];
        sight.coveredByOwnWindow = ownWindow && hit && GetAncestor(hit, GA_ROOT) == ownWindow;
        break;
    }
    return sight;
}

}  // namespace vesk::automation
