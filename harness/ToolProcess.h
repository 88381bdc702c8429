// VeskAutoPlay.exe as a child process of a test, a soak or a benchmark, driven through its buttons.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "harness/WineTest.h"

namespace vesk::test {

// Starts the program from the test's own folder and, once its window shows, moves the window into the
// screen's bottom-right corner: clear of the pinned table's click spots, the probe point and the pin drag
// on any screen at least 1024 pixels wide. `intoCorner` false leaves it where it opens, centred.
class ToolProcess {
public:
    explicit ToolProcess(bool intoCorner = true);
    // The program at `program` (a copy elsewhere, for a folder of its own).
    explicit ToolProcess(const std::wstring& program, bool intoCorner = true);
    // A bare literal would otherwise be taken for the bool.
    explicit ToolProcess(const wchar_t* program) = delete;
    bool Ready() const { return window_ != nullptr; }
    HWND Window() const { return window_; }
    HANDLE Process() const { return process_.Handle(); }

    // Posted, not sent: the pin and the main thread's cycles keep the tool from answering for seconds.
    // Returns the time of the press; a missing button is a test failure.
    std::uint64_t Press(const wchar_t* caption);
    std::uint64_t PressPin() { return Press(L"窗口固定"); }
    std::uint64_t PressStart() { return Press(L"开始挂机"); }
    std::uint64_t PressStop() { return Press(L"结束挂机"); }

    void Close() { PostMessageW(window_, WM_CLOSE, 0, 0); }
    // Whether the main thread handles messages within `ms`.
    bool Answers(DWORD ms);
    std::optional<DWORD> Wait(DWORD ms) { return process_.Wait(ms); }

private:
    ChildProcess process_;  // ended by its destructor if it is left running
    HWND window_ = nullptr;
};

}  // namespace vesk::test
