// We declare per-monitor awareness, so Windows draws none of our windows for us: from Windows 10 1607
// GetDpiForWindow gives the DPI of the monitor the window is on, from 8.1 GetDpiForMonitor does the same for
// a monitor. On Windows 7 every monitor has the system DPI, which the screen's device context reports.
#include "app/WindowDpi.h"

#include "runtime/win/DpiFunctions.h"

namespace vesk {

namespace {

UINT DpiOfMonitor(HMONITOR monitor) {
    UINT dpi = 0, unused = 0;
    if (const auto function = NewerDpiFunctions().dpiForMonitor; function && monitor) {
        if (SUCCEEDED(function(monitor, mdtEffectiveDpi, &dpi, &unused)) && dpi) return dpi;
    }
    return SystemDpi();
}

}  // namespace

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : layoutDpi;
}

UINT DpiOfWindow(HWND window) {
    if (const auto function = NewerDpiFunctions().dpiForWindow; function && window) {
        if (const UINT dpi = function(window)) return dpi;
    }
    return DpiOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

UINT DpiOfPrimaryMonitor() { return DpiOfMonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

}  // namespace vesk
