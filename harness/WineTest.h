// Helpers for the Windows tests: child processes, waiting for windows, pumping messages.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vesk::test {

// The folder of the running test program; the build puts every program of the project next to it.
std::wstring ProgramFolder();

class ChildProcess {
public:
    // Starts `program` (a path) with `arguments`, in `currentFolder` when one is given; check Started().
    ChildProcess(const std::wstring& program, const std::wstring& arguments = L"",
                 const std::wstring& currentFolder = L"");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    // The exit code, or nothing when the process is still running after `ms`.
    std::optional<DWORD> Wait(DWORD ms);

private:
    PROCESS_INFORMATION info_{};
};

// The whole content of a file that other processes may be writing; empty when it cannot be opened.
std::string ReadWholeFile(const std::wstring& path);
// Removes `path` and, for a folder, everything in it, read-only or not.
void RemoveAll(const std::wstring& path);

// Polls `find` (pumping this thread's messages) until it answers a window or `ms` pass.
HWND WaitForWindow(const std::function<HWND()>& find, DWORD ms = 10000);
bool WaitUntil(const std::function<bool()>& condition, DWORD ms = 10000);
// Until the screen shows `color` at `at`, as a window painted a moment ago gets there.
bool WaitForScreenColor(POINT at, COLORREF color, DWORD ms = 3000);
// Dispatches this thread's messages for `ms`.
void PumpFor(DWORD ms);
// Dispatches this thread's messages until GetTickCount64() reaches `tickMs`.
void PumpUntil(std::uint64_t tickMs);
// The top-level window of process `processId` with this class (any title); null when none.
HWND FindProcessWindow(DWORD processId, const wchar_t* windowClass);
// Puts the cursor in the screen corner farthest from `window` and lets a moment pass: a menu opens where the
// cursor is, and a cursor resting on one of its items selects it (or opens its submenu) whenever the mouse is
// next looked at, which would move the selection under a test's keys.
void MoveCursorAwayFrom(HWND window);
// A window's text, up to 1023 characters.
std::wstring TextOf(HWND window);
// How far a measured time may stray from the time line: `ms`, times VESK_TIME_SLACK (a whole number, 1 when
// unset). scripts/test-32bit's emulated guest sets it, where every step takes several times as long; the
// points, order and count of what happens are checked as everywhere.
std::int64_t TimeSlack(std::int64_t ms);

}  // namespace vesk::test
