#include "harness/TableThread.h"

#include "harness/EventLog.h"
#include "harness/StandinProtocol.h"
#include "runtime/win/TextConvert.h"

namespace vesk::test {

TableOnItsThread::TableOnItsThread(POINT at, bool armed, std::wstring title, standin::TableOptions options)
    : logPath_(NewLogPath()), title_(std::move(title)) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([=, this]() mutable {
        // Declared before the table, so it is destroyed after it: the table still logs while its
        // windows close.
        standin::EventLog log(logPath_);
        options.armed = armed;
        // Created on this thread because Windows delivers a window's messages to the thread that
        // made it.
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

TableOnItsThread::~TableOnItsThread() {
    // Destroying the frame posts the quit message that ends the loop, without which the join would
    // not return.
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, command_, standin::commandQuit, 0);
    if (thread_.joinable()) thread_.join();
    DeleteFileW(logPath_.c_str());
}

Text TableOnItsThread::Title() const { return GbkFromWide(title_); }

void TableOnItsThread::Hang(DWORD ms) { PostMessageW(frame_, command_, standin::commandHang, ms); }

void TableOnItsThread::Arm(bool armed) {
    SendMessageW(frame_, command_, armed ? standin::commandArm : standin::commandDisarm, 0);
}

std::vector<TableRecord> TableOnItsThread::Records() const { return ReadRecords(logPath_); }

std::vector<TableClick> TableOnItsThread::ClicksSince(std::uint64_t since) const {
    std::vector<TableClick> clicks;
    for (const TableClick& c : LeftClicks(Records())) {
        if (c.press.timeMs >= since) clicks.push_back(c);
    }
    return clicks;
}

}  // namespace vesk::test
