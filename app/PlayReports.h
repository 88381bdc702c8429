// Carries what the play handlers and checks report, from whichever thread made them, to the tray's window.
#pragma once
#include <windows.h>

#include "automation/core/PlayStatus.h"
#include "automation/win/Play.h"

namespace vesk {

// Posted to the tray's window: wParam a PlayReport, lParam its detail.
constexpr UINT playReportMessage = WM_APP + 1;
enum PlayReport : WPARAM {
    reportPinned = 1,   // lParam: the table view the pin found (0 for none)
    reportStarted,      // lParam: the table view the start found (0 for none)
    reportStopped,      // lParam: 0
    reportChecked,      // lParam: the table view the check used
    reportRoundClicked,  // lParam: seconds since local midnight
    reportClickSkipped,  // lParam: a SkippedClick the tray's window takes over and deletes
    reportPlayerBusy,    // lParam: 1 while a check holds back for the player, 0 when that is over
    reportTableChanged,  // lParam: a TableReport the tray's window takes over and deletes
    reportNeedPin,       // lParam: 0
    reportNotice         // lParam: a Notice the tray's window shows, takes over and deletes
};

struct TableReport {
    Text title;
    automation::TableEvent event;
};

struct SkippedClick {
    automation::Spot spot;
    automation::PressVerdict why;
    Text inTheWay;
};

// From now on reports go to `trayWindow`; a null one drops them.
void ReportPlayTo(HWND trayWindow);
// A notice of something beside play (the record), shown by the tray like play's own.
void ReportNotice(const automation::Notice& notice);
// The observer that posts them; never destroyed, as a worker may still report while the process ends.
automation::PlayObserver& PlayReporter();

}  // namespace vesk
