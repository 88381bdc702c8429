// Test helper: runs standin-table.exe as a child process, drives it and reads back what it saw.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness/WineTest.h"

namespace vesk::test {

// One line of the table's log.
struct TableRecord {
    std::uint64_t timeMs = 0;  // GetTickCount64, the same clock in every process
    std::string kind;          // open, press, release, move, arm, disarm, close; cursor with --log-cursor
    std::string button;        // left, right, middle; - for the other kinds
    POINT view{};              // client coordinates of the view (0, 0 for kinds without a point)
    POINT screen{};            // screen coordinates; for open, move, arm, disarm and close the view's origin
    bool posted = false;       // press, release: a message posted to the view, not real input
};

class StandinTable {
public:
    struct Options {
        POINT at{150, 60};       // the frame's top-left corner
        bool desktop = false;    // also a stand-in desktop shell window "Progman" / "Program Manager"
        bool armed = false;      // the trigger shows from the start
        int scalePercent = 100;  // shown as Windows shows the game at this display scale
        std::wstring title;      // another table's title; empty: table 1 of the 1000-entry room
        bool plays = false;         // a click at the second mark while armed takes the round: the table disarms
        bool ignorePosted = false;  // with `plays`, posted clicks take no round: only real input does
        bool noPrint = false;       // the table paints nothing for PrintWindow
        bool logCursor = false;     // each new point of the cursor over the view is logged ("cursor")
    };

    // Starts the table from the test program's folder and waits for its windows; check Ready().
    explicit StandinTable(const Options& options);
    StandinTable() : StandinTable(Options{}) {}
    // Quits the table, ending the process if it does not go, and removes its log.
    ~StandinTable();
    StandinTable(const StandinTable&) = delete;
    StandinTable& operator=(const StandinTable&) = delete;

    bool Ready() const { return frame_ && view_; }
    HWND Frame() const { return frame_; }
    HWND View() const { return view_; }
    DWORD ProcessId() const { return process_->Id(); }

    // True once the table has handled the command and, where the trigger square is in sight, the screen
    // shows its new colour.
    bool Arm();
    bool Disarm();
    // Shows, or closes again, a pop-up of the table's own process over the second click mark.
    bool TogglePopup();
    // The table's thread stops answering for `ms`, from the moment it takes the command.
    bool Hang(DWORD ms);
    // True when the table ends with exit code 0 within `ms`.
    bool Quit(DWORD ms = 5000);

    std::vector<TableRecord> Records() const;
    RECT FrameRect() const;  // screen coordinates
    RECT ViewRect() const;   // the view's client area in screen coordinates
    // The screen point at the centre of the trigger square, where it stands now, stretched with the table.
    POINT TriggerOnScreen() const;

private:
    bool Command(WPARAM command, COLORREF shows);

    std::wstring logPath_;
    int scalePercent_ = 100;
    std::unique_ptr<ChildProcess> process_;
    HWND frame_ = nullptr;
    HWND view_ = nullptr;
};

// Already at the corner, so that the probe point lies on the trigger square without a pin.
inline StandinTable::Options Pinned(bool armed) { return {.at = {0, 0}, .desktop = false, .armed = armed}; }

// A fresh temporary file for a log, and the records of such a log, which the table or a cover writes.
std::wstring NewLogPath();
std::vector<TableRecord> ReadRecords(const std::wstring& logPath);

// Left clicks among the records: each press of the left button, with whether a release at the same view
// point followed it before the next press.
struct TableClick {
    TableRecord press;
    bool released = false;
};
std::vector<TableClick> LeftClicks(const std::vector<TableRecord>& records);
// The table's left clicks pressed at `sinceMs` (a GetTickCount64 time) or later.
std::vector<TableClick> ClicksSince(const StandinTable& table, std::uint64_t sinceMs);
// " (x,y) at +t ms;" for each click, its view point and its time after `sinceMs`: for failure messages.
std::string DescribeClicks(const std::vector<TableClick>& clicks, std::uint64_t sinceMs);

}  // namespace vesk::test
