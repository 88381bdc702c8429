// Test helper: a topmost window of another process (standin-table.exe --cover) over a part of the screen,
// and the presses it received.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/StandinTable.h"
#include "harness/WineTest.h"

namespace vesk::test {

class CoverProcess {
public:
    explicit CoverProcess(RECT area);
    // Closes the cover if it is still there and removes its log.
    ~CoverProcess();
    CoverProcess(const CoverProcess&) = delete;
    CoverProcess& operator=(const CoverProcess&) = delete;

    bool Ready() const { return window_ != nullptr; }
    HWND Window() const { return window_; }
    // Closes the window and waits for the process; true once it has gone.
    bool Close(DWORD ms = 5000);
    std::vector<TableRecord> Records() const { return ReadRecords(logPath_); }
    std::size_t Presses() const;

private:
    std::wstring logPath_;
    std::unique_ptr<ChildProcess> process_;
    HWND window_ = nullptr;
};

}  // namespace vesk::test
