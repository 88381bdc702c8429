// A report costs the cycle one PostMessage: the look at the table (a few milliseconds of window queries
// under Wine) is made where the report is read, on the main thread, so a check's pauses and clicks keep
// their time. One queue carries every report, so the tray reads them in the order they were made.
#include "app/PlayReports.h"

#include <atomic>

#include "automation/win/Play.h"

namespace vesk {

namespace {

std::atomic<HWND> reportTo{nullptr};

bool Post(PlayReport report, LPARAM detail) {
    HWND window = reportTo.load();
    return window && PostMessageW(window, playReportMessage, report, detail);
}

class Reporter final : public automation::PlayObserver {
public:
    void Pinned(HWND view) override { Post(reportPinned, reinterpret_cast<LPARAM>(view)); }
    void Started(HWND view) override { Post(reportStarted, reinterpret_cast<LPARAM>(view)); }
    void Stopped() override { Post(reportStopped, 0); }
    void Checked(HWND view) override { Post(reportChecked, reinterpret_cast<LPARAM>(view)); }
    void RoundClicked() override {
        SYSTEMTIME now;
        GetLocalTime(&now);
        Post(reportRoundClicked, now.wHour * 3600 + now.wMinute * 60 + now.wSecond);
    }
    void ClickSkipped(automation::Spot spot, automation::PressVerdict why, const Text& inTheWay) override {
        // The name travels with the report: the window in the way may be gone by the time the tray reads it.
        auto* skipped = new SkippedClick{spot, why, inTheWay};
        if (!Post(reportClickSkipped, reinterpret_cast<LPARAM>(skipped))) delete skipped;
    }
    void PlayerBusy(bool busy) override { Post(reportPlayerBusy, busy ? 1 : 0); }
    void TableChanged(const Text& title, automation::TableEvent event) override {
        auto* report = new TableReport{title, event};
        if (!Post(reportTableChanged, reinterpret_cast<LPARAM>(report))) delete report;
    }
    void NeedPin() override { Post(reportNeedPin, 0); }
};

}  // namespace

void ReportPlayTo(HWND trayWindow) { reportTo.store(trayWindow); }

void ReportNotice(const automation::Notice& notice) {
    auto* copy = new automation::Notice(notice);
    if (!Post(reportNotice, reinterpret_cast<LPARAM>(copy))) delete copy;
}

automation::PlayObserver& PlayReporter() {
    static Reporter* const reporter = new Reporter;
    return *reporter;
}

}  // namespace vesk
