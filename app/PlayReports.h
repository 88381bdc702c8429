// Carries what the play handlers and checks report, from whichever thread made them, to the tray's window.
#pragma once
#include <windows.h>

namespace vesk {

// Posted to the tray's window: wParam a PlayReport, lParam its detail.
constexpr UINT playReportMessage = WM_APP + 1;
enum PlayReport : WPARAM {
    reportPinned = 1,   // lParam: 1 when the table was found
    reportStarted,      // lParam: the packed sight at the start
    reportStopped,      // lParam: 0
    reportChecked,      // lParam: the packed sight at the check
    reportRoundClicked  // lParam: seconds since local midnight
};

// From now on reports go to `trayWindow`, with `mainWindow` told apart from other windows over the table;
// a null `trayWindow` drops them.
void ReportPlayTo(HWND trayWindow, HWND mainWindow);

}  // namespace vesk
