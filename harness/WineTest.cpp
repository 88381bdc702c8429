// Test helpers shared by the Windows test programs.
#include "harness/WineTest.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace vesk::test {

// Returned without a trailing separator, so callers append L"\\name" themselves: C:\t\a.exe gives
// C:\t. A path with no separator, including the empty one left when the lookup fails, gives the
// current folder.
std::wstring ProgramFolder() {
    std::vector<wchar_t> path(MAX_PATH * 4);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring folder(path.data(), length);
    const auto slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments,
                           const std::wstring& currentFolder) {
    // The quotes keep a program path with spaces as one argument. The string is a local of its own
    // because CreateProcessW may write into the command line it is given.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Wine has been seen to refuse a start once, at random, in a long suite: said, and tried once more, so
    // that the test goes on to what it checks.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup, &info_)) {
            return;
        }
        // A null hProcess is how the destructor and Wait know that nothing was started.
        info_ = {};
        std::fprintf(stderr, "[ harness  ] CreateProcess of %ls failed with error %lu%s\n", program.c_str(),
                     GetLastError(), attempt == 0 ? "; trying once more" : "");
        Sleep(200);
    }
}

ChildProcess::~ChildProcess() {
    if (!info_.hProcess) return;
    // A wait of zero only asks whether the process still runs. TerminateProcess returns before the
    // process is gone, hence the second, bounded wait.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

// Empty both when the process never started and when it still runs after `ms`. The handle stays
// open, so a caller may wait again.
std::optional<DWORD> ChildProcess::Wait(DWORD ms) {
    if (!info_.hProcess || WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

std::string ReadWholeFile(const std::wstring& path) {
    // All three share modes are granted, so a file that another process still holds open for
    // writing can be read. A file that cannot be opened reads the same as an empty one.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// Waits while the calling thread's own windows go on handling messages. The queue is drained
// before the clock is read, so even 0 ms dispatches what is pending, and `end - now` below cannot
// wrap.
void PumpFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

std::int64_t TimeSlack(std::int64_t ms) {
    // Read once per process. Unset, unreadable or below 2 counts as 1, so waits are only ever
    // lengthened: with 4, 150 ms becomes 600.
    static const std::int64_t factor = []() -> std::int64_t {
        wchar_t text[16] = L"";
        if (!GetEnvironmentVariableW(L"VESK_TIME_SLACK", text, 16)) return 1;
        const long given = std::wcstol(text, nullptr, 10);
        return given > 1 ? given : 1;
    }();
    return ms * factor;
}

// The condition is tested before the clock: 0 ms still tests it once, and a last test follows the
// final pump. It runs on the calling thread, about every 20 ms.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        PumpFor(20);
    }
}

bool WaitForScreenColor(POINT at, COLORREF color, DWORD ms) {
    return WaitUntil(
        [&] {
            HDC screen = GetDC(nullptr);
            const COLORREF seen = GetPixel(screen, at.x, at.y);
            ReleaseDC(nullptr, screen);
            return seen == color;
        },
        ms);
}

// `tickMs` is on the GetTickCount64 clock, as ToolProcess::Press returns it. A time already past
// returns at once; without the comparison the unsigned difference would wrap.
void PumpUntil(std::uint64_t tickMs) {
    const std::uint64_t now = GetTickCount64();
    if (tickMs > now) PumpFor(static_cast<DWORD>(tickMs - now));
}

HWND WaitForWindow(const std::function<HWND()>& find, DWORD ms) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = find()) != nullptr; }, ms);
    return found;
}

namespace {

struct WindowSearch {
    DWORD processId;
    const wchar_t* windowClass;
    HWND found;
};

// FALSE ends the enumeration at the first match and makes EnumWindows itself return FALSE, so
// FindProcessWindow goes by `found` instead. Hidden windows match too; callers that need a visible
// one check for that.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (owner != search->processId || lstrcmpW(name, search->windowClass) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD processId, const wchar_t* windowClass) {
    WindowSearch search{processId, windowClass, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void MoveCursorAwayFrom(HWND window) {
    RECT shown{};
    GetWindowRect(window, &shown);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Goes to the screen corner across from the window. left + right is twice the window's centre,
    // so comparing it with the full width tells the half: on 1920 pixels, 100 to 500 sums to 600
    // and picks x 1919, while 1500 to 1900 sums to 3400 and picks 0. A cursor left over a menu
    // could move its highlight and upset the key counts of ToolTray::MenuKeys.
    SetCursorPos(shown.left + shown.right < width ? width - 1 : 0, shown.top + shown.bottom < height ? height - 1 : 0);
    PumpFor(150);
}

std::wstring TextOf(HWND window) {
    // Longer text is cut to 1023 characters.
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

void RemoveAll(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // DeleteFileW refuses a read-only file, so the attributes are reset first.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following these two entries would recurse into the same folder without end, and into
            // its parent.
            if (name != L"." && name != L"..") RemoveAll(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Only an empty folder can be removed, so its contents go first and the search handle is
    // closed before this.
    RemoveDirectoryW(path.c_str());
}

}  // namespace vesk::test
