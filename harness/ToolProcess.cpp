#include "harness/ToolProcess.h"

#include <gtest/gtest.h>

namespace vesk::test {

namespace {

// The program in the test's folder keeps its record of play there: each test's tool starts a day of its own,
// so that no count of an earlier test's rounds shows in what this one reads.
std::wstring ProgramWithoutRecord() {
    RemoveAll(ProgramFolder() + L"\\记录");
    return ProgramFolder() + L"\\VeskAutoPlay.exe";
}

}  // namespace

ToolProcess::ToolProcess(bool intoCorner) : ToolProcess(ProgramWithoutRecord(), intoCorner) {}

ToolProcess::ToolProcess(const std::wstring& program, bool intoCorner) : process_(program) {
    if (!process_.Started()) return;
    window_ = WaitForWindow([&]() -> HWND {
        HWND window = FindProcessWindow(process_.Id(), L"VeskAutoPlayForm");
        return window && IsWindowVisible(window) ? window : nullptr;
    });
    if (!window_ || !intoCorner) return;
    RECT rect;
    GetWindowRect(window_, &rect);
    SetWindowPos(window_, nullptr, GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left),
                 GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::uint64_t ToolProcess::Press(const wchar_t* caption) {
    HWND button = FindWindowExW(window_, nullptr, L"Button", caption);
    EXPECT_NE(button, nullptr) << "no button captioned as asked";
    const std::uint64_t now = GetTickCount64();
    PostMessageW(button, BM_CLICK, 0, 0);
    return now;
}

bool ToolProcess::Answers(DWORD ms) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &result) != 0;
}

}  // namespace vesk::test
