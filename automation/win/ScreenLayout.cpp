// Reading calls only. The primary monitor is the one that holds the screen point (0, 0).
#include "automation/win/ScreenLayout.h"

namespace vesk::automation {

// Queries Windows afresh on each call and gives all three results in screen coordinates, so they
// can be compared directly.
ScreenLayout LookAtScreens(HWND desktop) {
    ScreenLayout layout;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // Sizes become exclusive right and bottom edges; left can be negative: -1920 with width 3840
    // gives right 1920.
    layout.virtualScreen = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    MONITORINFO primary{sizeof primary};
    if (GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary)) {
        layout.primary = {primary.rcMonitor.left, primary.rcMonitor.top, primary.rcMonitor.right,
                          primary.rcMonitor.bottom};
    } else {
        // The primary monitor starts at (0, 0), so its size alone gives the rectangle.
        layout.primary = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    POINT origin{0, 0};
    // Without a desktop window the origin stays (0, 0).
    if (desktop) ClientToScreen(desktop, &origin);
    layout.desktopOrigin = {origin.x, origin.y};
    return layout;
}

}  // namespace vesk::automation
