// From Windows 8.1 on, a window drawn at a DPI other than its monitor's (96 for a program that does not
// declare DPI awareness, the log-on DPI of the primary monitor for a system-aware one) is stretched by the
// system to the monitor's DPI. GetDpiForWindow (Windows 10 1607) gives the DPI the window is drawn at,
// GetDpiForMonitor(MonitorFromWindow(...), MDT_EFFECTIVE_DPI) (8.1) the DPI of the monitor that holds most of
// it, which the stretch goes to. Between 8.1 and 1607, PhysicalToLogicalPointForPerMonitorDPI maps our
// physical points into the window's own coordinates, and the window's extent in both gives the same quotient.
// Vista to 8.0 stretch an unaware window when desktop composition is on and the scale is 150 % or more (at
// 125 % only when the user asks for it; 7 and 8.0 run composition by default): PhysicalToLogicalPoint maps
// our points into that window's coordinates, and the extents give the stretch the same way; where nothing
// is stretched it maps a point to itself. It does nothing from 8.1 on, which is why it only answers where
// GetDpiForMonitor is missing. Wine 8 stretches no program at all, yet answers for another program's unaware
// window as Windows would (96 DPI on a 144-DPI display, points mapped by 1.5): there nothing is stretched.
#include "runtime/win/WindowStretch.h"

#include <atomic>

namespace vesk {

namespace {

const DpiFunctions& SystemFunctions() {
    static const DpiFunctions functions = [] {
        const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
        return wine ? DpiFunctions{} : NewerDpiFunctions();
    }();
    return functions;
}

std::atomic<const DpiFunctions*> replacedFunctions{nullptr};

// Both corners inside the window: the conversion is asked of points the window holds.
WindowDpis FromExtents(HWND window, PhysicalToLogicalPointFn toLogical) {
    RECT outer;
    if (!toLogical || !GetWindowRect(window, &outer)) return {};
    POINT first{outer.left, outer.top};
    POINT last{outer.right - 1, outer.bottom - 1};
    const LONG physicalSpan = last.x - first.x;
    if (!toLogical(window, &first) || !toLogical(window, &last)) return {};
    const LONG logicalSpan = last.x - first.x;
    if (physicalSpan <= 0 || logicalSpan <= 0) return {};
    // As a DPI over 96, the nearest whole one: each corner's conversion rounds by up to a pixel.
    return {static_cast<UINT>(MulDiv(96, physicalSpan, logicalSpan)), 96};
}

}  // namespace

WindowDpis WindowStretch(HWND window) {
    const DpiFunctions* replaced = replacedFunctions.load();
    const DpiFunctions& f = replaced ? *replaced : SystemFunctions();
    if (!window || !IsWindow(window)) return {};
    if (!f.dpiForMonitor) return FromExtents(window, f.physicalToLogicalBefore81);  // Vista to 8.0
    if (!f.dpiForWindow) return FromExtents(window, f.physicalToLogical);          // 8.1 to 10 1511
    UINT monitorDpi = 0, unused = 0;
    if (FAILED(f.dpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), mdtEffectiveDpi, &monitorDpi,
                               &unused))) {
        return {};
    }
    return {monitorDpi, f.dpiForWindow(window)};
}

const DpiFunctions* SetStretchDpiFunctions(const DpiFunctions* functions) {
    return replacedFunctions.exchange(functions);
}

}  // namespace vesk
