// We declare per-monitor awareness, so Windows draws none of our windows for us: from Windows 10 1607
// GetDpiForWindow gives the DPI of the monitor the window is on, from 8.1 GetDpiForMonitor does the same for
// a monitor. On Windows 7 every monitor has the system DPI, which the screen's device context reports.
#include "app/WindowDpi.h"

namespace vesk {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

constexpr int mdtEffectiveDpi = 0;

GetDpiForWindowFn DpiForWindowFunction() {
    static const auto function = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return function;
}

// shcore.dll stays loaded for the program's life.
GetDpiForMonitorFn DpiForMonitorFunction() {
    static const auto function = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    return function;
}

UINT DpiOfMonitor(HMONITOR monitor) {
    UINT dpi = 0, unused = 0;
    if (const auto function = DpiForMonitorFunction(); function && monitor) {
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
    if (const auto function = DpiForWindowFunction(); function && window) {
        if (const UINT dpi = function(window)) return dpi;
    }
    return DpiOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

UINT DpiOfPrimaryMonitor() { return DpiOfMonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

}  // namespace vesk
