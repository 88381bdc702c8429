// The cycle's thread looks at the table itself, at the moment of the check, and only posts the result: the
// main thread may be asleep inside its own cycle for eleven seconds, and nothing here may wait for it.
#include "app/PlayReports.h"

#include <atomic>

#include "automation/core/PlayStatus.h"
#include "automation/win/Play.h"
#include "automation/win/TableSight.h"

namespace vesk {

namespace {

std::atomic<HWND> reportTo{nullptr};
std::atomic<HWND> ownWindow{nullptr};

void Post(PlayReport report, LPARAM detail) {
    if (HWND window = reportTo.load()) PostMessageW(window, playReportMessage, report, detail);
}

LPARAM SightOf(HWND view) {
    return static_cast<LPARAM>(automation::PackSight(automation::LookAtTable(view, ownWindow.load())));
}

class Reporter final : public automation::PlayObserver {
public:
    void Pinned(HWND view) override { Post(reportPinned, view ? 1 : 0); }
    void Started(HWND view) override { Post(reportStarted, SightOf(view)); }
    void Stopped() override { Post(reportStopped, 0); }
    void Checked(HWND view) override { Post(reportChecked, SightOf(view)); }
    void RoundClicked() override {
        SYSTEMTIME now;
        GetLocalTime(&now);
        Post(reportRoundClicked, now.wHour * 3600 + now.wMinute * 60 + now.wSecond);
    }
};

}  // namespace

void ReportPlayTo(HWND trayWindow, HWND mainWindow) {
    // Never destroyed: a worker may still report while the process ends.
    static Reporter* const reporter = new Reporter;
    ownWindow.store(mainWindow);
    reportTo.store(trayWindow);
    automation::SetPlayObserver(reporter);
}

}  // namespace vesk
