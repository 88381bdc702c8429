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
    const Point probeAt = TableOffset(view, probePoint);
    const Point first = TableOffset(view, firstClickPoint);
    const Point second = TableOffset(view, secondClickPoint);
    const POINT probe{probeAt.x, probeAt.y};
    sight.probeInView = PtInRect(&client, probe) != FALSE;
    const POINT points[] = {probe, {origin.x + first.x, origin.y + first.y}, {origin.x + second.x, origin.y + second.y}};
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
