// Carries what the play handlers and checks report, from whichever thread made them, to the tray's window.
#pragma once
#include <windows.h>

namespace vesk {

// Posted to the tray's window: wParam a PlayReport, lParam its detail.
constexpr UINT playReportMessage = WM_APP + 1;
enum PlayReport : WPARAM {
    reportPinned = 1,   // lParam: 1 when the table was found
    reportStarted,      // lParam: the table view the start found (0 for none)
    reportStopped,      // lParam: 0
    reportChecked,      // lParam: the table view the check used
    reportRoundClicked  // lParam: seconds since local midnight
};

// From now on reports go to `trayWindow`; a null one drops them.
void ReportPlayTo(HWND trayWindow);

}  // namespace vesk
