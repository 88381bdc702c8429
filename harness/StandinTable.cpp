// The table is driven through the same registered message as `standin-table.exe --arm`, but sent from here
// so that the test goes on only after the table has changed.
#include "harness/StandinTable.h"

#include <sstream>

#include "harness/StandinProtocol.h"

namespace vesk::test {

std::wstring NewLogPath() {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t path[MAX_PATH + 1] = {};
    // With 0 as its number GetTempFileNameW picks an unused name and creates the empty file, which
    // reserves the name for this caller.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"stt", 0, path)) return L"";
    return path;
}

StandinTable::StandinTable(const Options& options) : logPath_(NewLogPath()), scalePercent_(options.scalePercent) {
    // The quotes keep a temporary folder with spaces in its name one argument.
    std::wstring arguments = L"--log \"" + logPath_ + L"\" --at " + std::to_wstring(options.at.x) + L" " +
                             std::to_wstring(options.at.y);
    if (options.desktop) arguments += L" --desktop";
    if (options.armed) arguments += L" --armed";
    if (options.scalePercent != 100) arguments += L" --scale " + std::to_wstring(options.scalePercent);
    if (!options.title.empty()) arguments += L" --title \"" + options.title + L"\"";
    if (options.plays) arguments += L" --plays";
    if (options.ignorePosted) arguments += L" --ignore-posted";
    if (options.noPrint) arguments += L" --no-print";
    if (options.logCursor) arguments += L" --log-cursor";
    process_ = std::make_unique<ChildProcess>(ProgramFolder() + L"\\standin-table.exe", arguments);
    // frame_ and view_ stay null when the process does not start, which Ready() reports.
    if (!process_->Started()) return;
    // The frame is shown after its view is made, so a visible frame has its view.
    frame_ = WaitForWindow([&]() -> HWND {
        HWND frame = FindProcessWindow(process_->Id(), standin::frameClass);
        return frame && IsWindowVisible(frame) ? frame : nullptr;
    });
    if (frame_) view_ = FindWindowExW(frame_, nullptr, standin::viewClass, nullptr);
}

StandinTable::~StandinTable() {
    // A wait of 0 just asks whether the process has already ended, so a table the test has quit
    // itself is not told again.
    if (process_->Started() && !process_->Wait(0)) Quit(3000);
    process_.reset();  // ends the table if it is still there
    if (!logPath_.empty()) DeleteFileW(logPath_.c_str());
}

bool StandinTable::Arm() { return Command(standin::commandArm, standin::armedColor); }
bool StandinTable::Disarm() { return Command(standin::commandDisarm, standin::disarmedColor); }

bool StandinTable::TogglePopup() {
    DWORD_PTR handled = 0;
    // Both results count: the call fails on a timeout or a hung table, and handled stays 0 when
    // the frame does not take the command.
    return frame_ && SendMessageTimeoutW(frame_, RegisterWindowMessageW(standin::commandMessageName),
                                         standin::commandPopup, 0, SMTO_ABORTIFHUNG, 5000, &handled) &&
           handled;
}

// True means that the message was queued, not that the table has begun to hang.
bool StandinTable::Hang(DWORD ms) {
    return frame_ &&
           PostMessageW(frame_, RegisterWindowMessageW(standin::commandMessageName), standin::commandHang, ms);
}

// The frame answers after SetArmed has changed the state and repainted the view. The screen is
// then awaited as well, so that a pixel read next finds the new colour.
bool StandinTable::Command(WPARAM command, COLORREF shows) {
    if (!frame_) return false;
    DWORD_PTR handled = 0;
    if (!SendMessageTimeoutW(frame_, RegisterWindowMessageW(standin::commandMessageName), command, 0,
                             SMTO_ABORTIFHUNG, 5000, &handled) ||
        !handled) {
        return false;
    }
    const POINT trigger = TriggerOnScreen();
    // With another window over the trigger its colour cannot be read from the screen, so the
    // table's answer has to do.
    if (WindowFromPoint(trigger) != view_) return true;
    return WaitForScreenColor(trigger, shows);
}

bool StandinTable::Quit(DWORD ms) {
    if (!process_->Started()) return false;
    if (frame_) {
        // The answer is not looked at, since the exit code decides. A table that is slow to answer
        // can add up to 2000 ms to the wait of `ms` below.
        DWORD_PTR handled = 0;
        SendMessageTimeoutW(frame_, RegisterWindowMessageW(standin::commandMessageName), standin::commandQuit, 0,
                            SMTO_ABORTIFHUNG, 2000, &handled);
    }
    const std::optional<DWORD> code = process_->Wait(ms);
    return code && *code == 0;
}

std::vector<TableRecord> ReadRecords(const std::wstring& logPath) {
    std::vector<TableRecord> records;
    std::istringstream lines(ReadWholeFile(logPath));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        TableRecord record;
        // A line whose first seven fields do not parse is skipped. The carriage return the log
        // writes is whitespace to >>, so it does not stick to the source.
        if (fields >> record.timeMs >> record.kind >> record.button >> record.view.x >> record.view.y >>
            record.screen.x >> record.screen.y) {
            std::string source;  // absent on the lines of the other kinds
            record.posted = fields >> source && source == "posted";
            records.push_back(record);
        }
    }
    return records;
}

std::vector<TableRecord> StandinTable::Records() const { return ReadRecords(logPath_); }

RECT StandinTable::FrameRect() const {
    RECT rect{};
    GetWindowRect(frame_, &rect);
    return rect;
}

RECT StandinTable::ViewRect() const {
    RECT rect{};
    GetClientRect(view_, &rect);
    // The rectangle goes in as two points, its opposite corners, and both are moved to screen
    // coordinates.
    MapWindowPoints(view_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT StandinTable::TriggerOnScreen() const {
    // At 150 percent the centre (336, 638) becomes (504, 957); with the view's origin at (150, 60)
    // the result is (654, 1017).
    POINT point{MulDiv(standin::triggerCentre.x, scalePercent_, 100),
                MulDiv(standin::triggerCentre.y, scalePercent_, 100)};
    ClientToScreen(view_, &point);
    return point;
}

// A release can complete the latest press and no earlier one. Presses at (616, 616) and (616, 386)
// followed by a release at (616, 386) give two clicks, the first unreleased. A drag that ends at
// another view point stays unreleased too, and the pop-up's presses are left out by their kind.
std::vector<TableClick> LeftClicks(const std::vector<TableRecord>& records) {
    std::vector<TableClick> clicks;
    for (const TableRecord& record : records) {
        if (record.button != "left") continue;
        if (record.kind == "press") {
            clicks.push_back({record, false});
        } else if (record.kind == "release" && !clicks.empty() && !clicks.back().released &&
                   record.view.x == clicks.back().press.view.x && record.view.y == clicks.back().press.view.y) {
            clicks.back().released = true;
        }
    }
    return clicks;
}

std::vector<TableClick> ClicksSince(const StandinTable& table, std::uint64_t sinceMs) {
    std::vector<TableClick> clicks;
    for (const TableClick& click : LeftClicks(table.Records())) {
        // Filtered after pairing, by the press: for a start of 1000, a press at 990 released at
        // 1010 is dropped whole.
        if (click.press.timeMs >= sinceMs) clicks.push_back(click);
    }
    return clicks;
}

std::string DescribeClicks(const std::vector<TableClick>& clicks, std::uint64_t sinceMs) {
    std::string text;
    for (const TableClick& c : clicks) {
        text += " (" + std::to_string(c.press.view.x) + "," + std::to_string(c.press.view.y) + ") at +" +
                std::to_string(static_cast<std::int64_t>(c.press.timeMs - sinceMs)) + " ms;";
    }
    return text;
}

}  // namespace vesk::test
