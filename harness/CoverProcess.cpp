#include "harness/CoverProcess.h"

#include "harness/StandinProtocol.h"

namespace vesk::test {

CoverProcess::CoverProcess(RECT area) : logPath_(NewLogPath()) {
    // The program takes a size, not a second corner: {10, 20, 110, 70} becomes 10 20 100 50.
    const std::wstring arguments = L"--log \"" + logPath_ + L"\" --cover " + std::to_wstring(area.left) + L" " +
                                   std::to_wstring(area.top) + L" " + std::to_wstring(area.right - area.left) + L" " +
                                   std::to_wstring(area.bottom - area.top);
    process_ = std::make_unique<ChildProcess>(ProgramFolder() + L"\\standin-table.exe", arguments);
    if (!process_->Started()) return;
    window_ = WaitForWindow([&]() -> HWND {
        HWND cover = FindProcessWindow(process_->Id(), standin::coverClass);
        return cover && IsWindowVisible(cover) ? cover : nullptr;
    });
    // Painted before the test goes on, so that a look at the screen sees it.
    if (window_) PumpFor(150);
}

CoverProcess::~CoverProcess() {
    Close(3000);
    process_.reset();
    if (!logPath_.empty()) DeleteFileW(logPath_.c_str());
}

bool CoverProcess::Close(DWORD ms) {
    if (!process_ || !process_->Started()) return false;
    // Posted, so a cover that does not answer cannot hold the caller here.
    if (window_ && IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
    window_ = nullptr;
    return process_->Wait(ms).has_value();
}

std::size_t CoverProcess::Presses() const {
    std::size_t presses = 0;
    for (const TableRecord& record : Records()) presses += record.kind == "press";
    return presses;
}

}  // namespace vesk::test
