// idle-cpu and cycle-timing: the tool as users run it, as a process of its own, watched from outside. CPU
// time comes from GetProcessTimes on its process (under Wine from the host's /proc); click times from the
// stand-in table's log (GetTickCount64, the same clock in every process).
#include "tools/bench/ToolCases.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "automation/core/Timeline.h"
#include "tools/standin-table/Protocol.h"

namespace vesk::bench {
namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// A child process that is ended, if it is still there, when this goes.
class Child {
public:
    Child(const std::wstring& program, const std::wstring& arguments) {
        std::wstring line = L"\"" + program + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info_))
            info_ = {};
    }
    ~Child() {
        if (!info_.hProcess) return;
        if (WaitForSingleObject(info_.hProcess, 5000) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_{};
};

struct Search {
    DWORD processId;
    const wchar_t* windowClass;
    HWND found;
};

// A named callback: 32-bit Windows calls it stdcall, which a lambda cannot be converted to.
BOOL CALLBACK TakeProcessWindow(HWND window, LPARAM parameter) {
    auto* s = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    if (owner == s->processId && std::wstring(name) == s->windowClass && IsWindowVisible(window)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindProcessWindow(DWORD processId, const wchar_t* windowClass) {
    Search search{processId, windowClass, nullptr};
    EnumWindows(TakeProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(DWORD processId, const wchar_t* windowClass) {
    for (int i = 0; i < 200; ++i) {
        if (HWND window = FindProcessWindow(processId, windowClass)) return window;
        Sleep(50);
    }
    return nullptr;
}

std::string ReadSmallFile(const std::wstring& path) {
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

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Wine answers GetProcessTimes for other processes with zeros, so under Wine the tool's CPU time is read
// where the host keeps it: /proc/<pid>/stat (user and system time in fields 14 and 15, 100 ticks a second)
// of the host process whose command line is the program's path, the youngest if several are.
std::optional<std::uint64_t> HostCpuMs(const std::wstring& program) {
    std::string wanted(program.begin(), program.end());
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::uint64_t> cpu;
    unsigned long long youngest = 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        const std::wstring folder = L"Z:\\proc\\" + name;
        const std::string commandLine = ReadSmallFile(folder + L"\\cmdline");
        if (commandLine.compare(0, wanted.size(), wanted) != 0) continue;
        const std::string stat = ReadSmallFile(folder + L"\\stat");
        const std::size_t afterName = stat.rfind(')');
        if (afterName == std::string::npos) continue;
        std::istringstream fields(stat.substr(afterName + 2));
        std::string field;
        unsigned long long user = 0, system = 0, started = 0;
        for (int i = 3; i <= 22 && fields >> field; ++i) {
            if (i == 14) user = std::stoull(field);
            if (i == 15) system = std::stoull(field);
            if (i == 22) started = std::stoull(field);
        }
        if (!cpu || started >= youngest) {
            youngest = started;
            cpu = (user + system) * 10;
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return cpu;
}

std::uint64_t CpuMs(HANDLE process, const std::wstring& program) {
    if (UnderWine()) return HostCpuMs(program).value_or(0);
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](FILETIME t) { return std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000;
}

std::wstring NewLogPath() {
    wchar_t folder[MAX_PATH + 1] = {}, path[MAX_PATH + 1] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"vbt", 0, path)) return L"";
    return path;
}

// The table (already at the screen's corner, so the probe point lies on its trigger square without a pin)
// and the tool, its window moved into the bottom-right corner, clear of the click spots and the probe.
class Scene {
public:
    explicit Scene(bool armed)
        : logPath_(NewLogPath()),
          table_(ProgramFolder() + L"\\standin-table.exe",
                 L"--log \"" + logPath_ + L"\" --at 0 0" + (armed ? L" --armed" : L"")),
          toolPath_(ProgramFolder() + L"\\VeskAutoPlay.exe"),
          tool_(toolPath_, L"") {
        if (!table_.Started() || !tool_.Started()) return;
        frame_ = WaitForWindow(table_.Id(), standin::frameClass);
        window_ = WaitForWindow(tool_.Id(), L"VeskAutoPlayForm");
        if (!frame_ || !window_) return;
        RECT rect;
        GetWindowRect(window_, &rect);
        SetWindowPos(window_, nullptr, GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left),
                     GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(1000);  // let both finish painting and settle
    }
    ~Scene() {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (frame_) {
            DWORD_PTR handled = 0;
            SendMessageTimeoutW(frame_, RegisterWindowMessageW(standin::commandMessageName), standin::commandQuit, 0,
                                SMTO_ABORTIFHUNG, 2000, &handled);
        }
    }
    bool Ready() const { return frame_ && window_; }
    std::uint64_t ToolCpuMs() const { return CpuMs(tool_.Handle(), toolPath_); }

    // Posted, not sent: a cycle on the tool's main thread keeps it from answering for seconds.
    std::uint64_t PressStart() {
        HWND button = FindWindowExW(window_, nullptr, L"Button", L"开始挂机");
        const std::uint64_t now = GetTickCount64();
        PostMessageW(button, BM_CLICK, 0, 0);
        return now;
    }

    // Times of the table's left-button presses from `since` on.
    std::vector<std::uint64_t> LeftPresses(std::uint64_t since) const {
        std::vector<std::uint64_t> presses;
        HANDLE file = CreateFileW(logPath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return presses;
        std::string text;
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
        CloseHandle(file);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::uint64_t time = 0;
            std::string kind, button;
            if (fields >> time >> kind >> button && kind == "press" && button == "left" && time >= since)
                presses.push_back(time);
        }
        return presses;
    }

private:
    std::wstring logPath_;
    Child table_;
    std::wstring toolPath_;
    Child tool_;
    HWND frame_ = nullptr;
    HWND window_ = nullptr;
};

std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

bool IdleCpuCase(unsigned phaseMs) {
    Scene scene(false);
    if (!scene.Ready()) return false;
    const std::uint64_t beforeIdle = scene.ToolCpuMs();
    Sleep(phaseMs);
    const std::uint64_t afterIdle = scene.ToolCpuMs();
    scene.PressStart();
    Sleep(phaseMs);
    const std::uint64_t afterPlaying = scene.ToolCpuMs();

    const double idle = static_cast<double>(afterIdle - beforeIdle), playing = static_cast<double>(afterPlaying - afterIdle);
    // The budget: half a percent of one core over the playing phase.
    const double budget = phaseMs * 0.005;
    Note("idle-cpu: not playing " + Fixed(idle, 0) + " ms CPU in " + Fixed(phaseMs / 1000.0, 0) + " s (" +
         Fixed(100 * idle / phaseMs, 3) + " % of one core), playing with no trigger " + Fixed(playing, 0) + " ms (" +
         Fixed(100 * playing / phaseMs, 3) + " %)");
    Report({"idle-cpu", playing, "budget", budget, 1});
    return true;
}

bool CycleTimingCase(int cycles) {
    using namespace automation;
    Scene scene(true);
    if (!scene.Ready()) return false;
    const std::uint64_t start = scene.PressStart();
    // The worker's cycle is the first; the timer's come one after the other, each 11 s and the time of its calls.
    const std::size_t wanted = 2 * static_cast<std::size_t>(cycles);
    const std::uint64_t giveUp = start + checkPeriod + (cycles - 1) * (restPause + 4 * stepPause) + 20000;
    std::vector<std::uint64_t> presses;
    while (GetTickCount64() < giveUp) {
        presses = scene.LeftPresses(start);
        if (presses.size() >= wanted) break;
        Sleep(500);
    }
    if (presses.size() < wanted) {
        Note("cycle-timing: " + std::to_string(presses.size()) + " clicks seen of " + std::to_string(wanted));
        return false;
    }
    presses.resize(wanted);

    // Due times: the worker's cycle starts at the press, the first tick's at the press + checkPeriod, and each
    // later cycle where the one before ends, restPause after its last click. Within a cycle the clicks are due
    // 2 and 4 steps after its start.
    std::vector<double> delays;
    std::string list;
    std::uint64_t cycleStart = start;
    for (int c = 0; c < cycles; ++c) {
        if (c == 1) cycleStart = start + checkPeriod;
        if (c >= 2) cycleStart = presses[2 * c - 1] + restPause;
        for (int k = 0; k < 2; ++k) {
            const std::uint64_t due = cycleStart + (2 + 2 * k) * stepPause;
            const double delay = static_cast<double>(static_cast<std::int64_t>(presses[2 * c + k] - due));
            delays.push_back(delay < 0 ? -delay : delay);
            list.append(" ").append(Fixed(delay, 0));
        }
    }
    // How far the undelayed time line (11 s a cycle, nothing for the calls) lies behind the last click.
    const std::int64_t drift = static_cast<std::int64_t>(presses.back()) -
                               static_cast<std::int64_t>(start + checkPeriod + (cycles - 2) * 11000 + 4 * stepPause);
    Note("cycle-timing: " + std::to_string(cycles) + " cycles, click delays in ms:" + list +
         "; the last click came " + std::to_string(drift) + " ms after a time line of exact 11 s cycles");
    const double median = Median(delays), worst = *std::max_element(delays.begin(), delays.end());
    Report({"cycle-timing", median, "budget", 20, 1});
    Report({"cycle-timing-worst", worst, "budget", 60, 1});
    return true;
}

}  // namespace vesk::bench
