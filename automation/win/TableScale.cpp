// How Windows shows the table. From Windows 8.1 on, a window drawn at a DPI other than its monitor's (96 for
// a program that does not declare DPI awareness, the log-on DPI of the primary monitor for a system-aware
// one) is stretched by the system to the monitor's DPI. GetDpiForWindow (Windows 10 1607) gives the DPI the
// window is drawn at, GetDpiForMonitor(MonitorFromWindow(...), MDT_EFFECTIVE_DPI) (8.1) the DPI of the
// monitor that holds most of it, which the stretch goes to: their quotient is the stretch. Between 8.1 and
// 1607, PhysicalToLogicalPointForPerMonitorDPI maps our physical points into the window's own coordinates,
// and the window's extent in both gives the same quotient.
// Windows 7 has none of these functions and the scale is taken as 1: right at 125 %, where it draws unaware
// programs unstretched by default, not followed at 150 % and above, where it may stretch them. Wine 8
// stretches no program at all, yet answers for another program's unaware window as Windows would (96 DPI on
// a 144-DPI display, points mapped by 1.5): there the scale is 1 too, as it is when the table is not found.
#include "automation/win/TableScale.h"

#include <atomic>

#include "runtime/win/DpiFunctions.h"

namespace vesk::automation {

namespace {

// The functions that tell the stretch, or none where the system stretches nothing: Wine draws every window
// as it was drawn, and Windows before 8.1 cannot say.
const DpiFunctions& StretchFunctions() {
    static const DpiFunctions functions = [] {
        const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
        if (wine || !NewerDpiFunctions().dpiForMonitor) return DpiFunctions{};
        return NewerDpiFunctions();
    }();
    return functions;
}

// Windows 8.1 to 10 1511. Both corners inside the window: the conversion is asked of points the window holds.
Scale ScaleFromExtents(HWND view, PhysicalToLogicalPointFn toLogical) {
    RECT window;
    if (!toLogical || !GetWindowRect(view, &window)) return unscaled;
    POINT first{window.left, window.top};
    POINT last{window.right - 1, window.bottom - 1};
    const LONG physicalSpan = last.x - first.x;
    if (!toLogical(view, &first) || !toLogical(view, &last)) return unscaled;
    const LONG logicalSpan = last.x - first.x;
    if (physicalSpan <= 0 || logicalSpan <= 0) return unscaled;
    // As a DPI over 96, the nearest whole one: each corner's conversion rounds by up to a pixel.
    return ScaleFromDpi(static_cast<std::uint32_t>(MulDiv(96, physicalSpan, logicalSpan)), 96);
}

Scale WindowsTableScale(HWND view) {
    const DpiFunctions& f = StretchFunctions();
    if (!f.dpiForMonitor || !view || !IsWindow(view)) return unscaled;
    if (!f.dpiForWindow) return ScaleFromExtents(view, f.physicalToLogical);
    UINT monitorDpi = 0, unused = 0;
    if (FAILED(f.dpiForMonitor(MonitorFromWindow(view, MONITOR_DEFAULTTONEAREST), mdtEffectiveDpi, &monitorDpi,
                               &unused))) {
        return unscaled;
    }
    return ScaleFromDpi(monitorDpi, f.dpiForWindow(view));
}

std::atomic<TableScaleQuery> query{WindowsTableScale};

}  // namespace

Scale TableScale(HWND view) { return query.load()(view); }

Point TableOffset(HWND view, Point layout) { return LayoutToScreen({0, 0}, layout, TableScale(view)); }

TableScaleQuery SetTableScaleQuery(TableScaleQuery replacement) {
    return query.exchange(replacement ? replacement : WindowsTableScale);
}

}  // namespace vesk::automation
