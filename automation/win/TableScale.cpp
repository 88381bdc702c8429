// How Windows shows the table. From Windows 8.1 on, a window that does not declare DPI awareness is drawn at
// 96 DPI and stretched by the system to its monitor's DPI; a system-aware one is drawn at the DPI of the
// primary monitor at log-on and stretched on the others. GetDpiForWindow (Windows 10 1607) answers the DPI a
// window is drawn at, and GetDpiForMonitor(MonitorFromWindow(...), MDT_EFFECTIVE_DPI) (8.1) the DPI of the
// monitor that holds most of it, which is what the stretch goes to: their quotient is the stretch. Between
// 8.1 and 1607 the window's DPI comes from the physical and logical extents of its rectangle:
// PhysicalToLogicalPointForPerMonitorDPI answers its corners in the window's own coordinates, whatever our
// awareness. Windows 7 stretches nothing for a program that declares awareness as ours does, and has none of
// these functions: there the table's scale is 1, as it is when the table is not found.
#include "automation/win/TableScale.h"

#include <atomic>

namespace vesk::automation {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using PhysicalToLogicalFn = BOOL(WINAPI*)(HWND, POINT*);

constexpr int mdtEffectiveDpi = 0;

struct DpiFunctions {
    GetDpiForWindowFn dpiForWindow = nullptr;
    GetDpiForMonitorFn dpiForMonitor = nullptr;
    PhysicalToLogicalFn physicalToLogical = nullptr;
};

// Looked up once, never imported: the program must start on Windows 7. shcore.dll stays loaded for the
// program's life.
const DpiFunctions& Functions() {
    static const DpiFunctions functions = [] {
        DpiFunctions found;
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            found.dpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
                reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")));
            found.physicalToLogical = reinterpret_cast<PhysicalToLogicalFn>(
                reinterpret_cast<void*>(GetProcAddress(user, "PhysicalToLogicalPointForPerMonitorDPI")));
        }
        if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
            found.dpiForMonitor = reinterpret_cast<GetDpiForMonitorFn>(
                reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        }
        return found;
    }();
    return functions;
}

Scale WindowsTableScale(HWND view) {
    if (!view || !IsWindow(view)) return unscaled;
    const DpiFunctions& f = Functions();
    if (!f.dpiForMonitor) return unscaled;
    UINT monitorDpi = 0, unused = 0;
    if (FAILED(f.dpiForMonitor(MonitorFromWindow(view, MONITOR_DEFAULTTONEAREST), mdtEffectiveDpi, &monitorDpi,
                               &unused))) {
        return unscaled;
    }
    if (f.dpiForWindow) return ScaleFromDpi(monitorDpi, f.dpiForWindow(view));
    if (!f.physicalToLogical) return unscaled;
    // Our own coordinates are physical: we declare per-monitor awareness.
    RECT window;
    if (!GetWindowRect(view, &window)) return unscaled;
    POINT topLeft{window.left, window.top};
    POINT bottomRight{window.right, window.bottom};
    const LONG physicalWidth = bottomRight.x - topLeft.x;
    if (!f.physicalToLogical(view, &topLeft) || !f.physicalToLogical(view, &bottomRight)) return unscaled;
    const LONG logicalWidth = bottomRight.x - topLeft.x;
    if (physicalWidth <= 0 || logicalWidth <= 0 || physicalWidth == logicalWidth) return unscaled;
    return ScaleFromDpi(static_cast<std::uint32_t>(MulDiv(96, physicalWidth, logicalWidth)), 96);
}

std::atomic<TableScaleQuery> query{WindowsTableScale};

}  // namespace

Scale TableScale(HWND view) { return query.load()(view); }

Point TableOffset(HWND view, Point layout) { return LayoutToScreen({0, 0}, layout, TableScale(view)); }

TableScaleQuery SetTableScaleQuery(TableScaleQuery replacement) {
    return query.exchange(replacement ? replacement : WindowsTableScale);
}

}  // namespace vesk::automation
