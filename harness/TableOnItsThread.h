// Test helper: a stand-in table made in this process, on a thread of its own with its message loop, as a
// game's table is served by the game's thread. Wine's PrintWindow reaches only windows of the calling process,
// so this is the table whose own picture can be read under Wine. Needs the stand-in's window sources in the
// target (harness_standin_sources).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness/EventLog.h"
#include "harness/StandinProtocol.h"
#include "harness/StandinTable.h"
#include "harness/TableWindow.h"
#include "runtime/core/Bytes.h"
#include "runtime/win/TextConvert.h"

namespace vesk::test {

class TableOnItsThread {
public:
    TableOnItsThread(POINT at, bool armed, std::wstring title, standin::TableOptions options = {})
        : logPath_(NewLogPath()), title_(std::move(title)) {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([=, this]() mutable {
            standin::EventLog log(logPath_);
            options.armed = armed;
            auto table = standin::Table::Create(GetModuleHandleW(nullptr), at, title_, options, log);
            frame_ = table ? table->Frame() : nullptr;
            view_ = frame_ ? FindWindowExW(frame_, nullptr, standin::viewClass, nullptr) : nullptr;
            SetEvent(ready);
            if (!table) return;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        });
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
        command_ = RegisterWindowMessageW(standin::commandMessageName);
    }
    ~TableOnItsThread() {
        if (frame_ && IsWindow(frame_)) PostMessageW(frame_, command_, standin::commandQuit, 0);
        if (thread_.joinable()) thread_.join();
        DeleteFileW(logPath_.c_str());
    }
    TableOnItsThread(const TableOnItsThread&) = delete;
    TableOnItsThread& operator=(const TableOnItsThread&) = delete;

    bool Ready() const { return frame_ && view_; }
    HWND Frame() const { return frame_; }
    HWND View() const { return view_; }
    Text Title() const { return GbkFromWide(title_); }
    // Sent, so the table has shown its new state when this returns.
    void Arm(bool armed) { SendMessageW(frame_, command_, armed ? standin::commandArm : standin::commandDisarm, 0); }
    std::vector<TableRecord> Records() const { return ReadRecords(logPath_); }
    std::vector<TableClick> ClicksSince(std::uint64_t since) const {
        std::vector<TableClick> clicks;
        for (const TableClick& c : LeftClicks(Records())) {
            if (c.press.timeMs >= since) clicks.push_back(c);
        }
        return clicks;
    }

private:
    std::wstring logPath_;
    std::wstring title_;
    std::thread thread_;
    HWND frame_ = nullptr;
    HWND view_ = nullptr;
    UINT command_ = 0;
};

}  // namespace vesk::test
