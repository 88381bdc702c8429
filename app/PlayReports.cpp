// A report costs the cycle one PostMessage: the look at the table (a few milliseconds of window queries
// under Wine) is made where the report is read, on the main thread, so a check's pauses and clicks keep
// their time. One queue carries every report, so the tray reads them in the order they were made.
#include "app/PlayReports.h"

#include <atomic>

#include "automation/win/Play.h"

namespace vesk {

namespace {

std::atomic<HWND> reportTo{nullptr};

void Post(PlayReport report, LPARAM detail) {
    if (HWND window = reportTo.load()) PostMessageW(window, playReportMessage, report, detail);
}

class Reporter final : public automation::PlayObserver {
public:
    void Pinned(HWND view) override { Post(reportPinned, view ? 1 : 0); }
    void Started(HWND view) override { Post(reportStarted, reinterpret_cast<LPARAM>(view)); }
    void Stopped() override { Post(reportStopped, 0); }
    void Checked(HWND view) override { Post(reportChecked, reinterpret_cast<LPARAM>(view)); }
    void RoundClicked() override {
        SYSTEMTIME now;
        GetLocalTime(&now);
        Post(reportRoundClicked, now.wHour * 3600 + now.wMinute * 60 + now.wSecond);
    }
};

}  // namespace

void ReportPlayTo(HWND trayWindow) {
    // Never destroyed: a worker may still report while the process ends.
    static Reporter* const reporter = new Reporter;
    reportTo.store(trayWindow);
    automation::SetPlayObserver(reporter);
}

}  // namespace vesk
