/*
 * Reads the host's /proc through Wine's Z: drive to find a host process and tell how much CPU time
 * it has used. A process is found either by the start of its command line, where the youngest
 * wins, or by its program's file name together with an environment entry, where the match must be
 * the only one. Its time then comes from the stat file in clock ticks or, summed over its threads,
 * from schedstat in nanoseconds. Nothing is kept between calls, and where /proc cannot be listed
 * the lookups come back empty.
 */
#include "tools/bench/HostCpu.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "harness/WineTest.h"

namespace vesk::bench {
namespace {

struct HostStat {
    unsigned long long user = 0, system = 0, started = 0;  // fields 14, 15 and 22, in ticks of 10 ms
};

std::optional<HostStat> ReadHostStat(const std::wstring& folder) {
    const std::string stat = test::ReadWholeFile(folder + L"\\stat");
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last closing one.
    const std::size_t afterName = stat.rfind(')');
    if (afterName == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(afterName + 2));
    std::string field;
    HostStat host;
    // Skipping the parenthesis and the space leaves field 3 first, so i is the field's number in
    // the stat line. A line that ends early leaves the remaining values at 0.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 14) host.user = std::stoull(field);
        if (i == 15) host.system = std::stoull(field);
        if (i == 22) host.started = std::stoull(field);
    }
    return host;
}

// Calls `each` with the name of every entry of `folder` (a Windows path) that is a number.
template <class Each>
void ForEachNumbered(const std::wstring& folder, Each each) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    // A folder that cannot be listed, such as that of a process already gone, simply gives no
    // calls.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        // Leaves out "." and ".." and entries of /proc such as "self", so that callers may pass
        // the name to stoul.
        if (!name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos) each(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

// Wine's ntdll exports this function and the one of Windows does not.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::optional<unsigned long> HostProcessId(const std::wstring& program) {
    // Each wide character is cut to one byte, so this works for ASCII names only.
    const std::string wanted(program.begin(), program.end());
    std::optional<unsigned long> pid;
    unsigned long long youngest = 0;
    ForEachNumbered(L"Z:\\proc", [&](const std::wstring& name) {
        const std::wstring folder = L"Z:\\proc\\" + name;
        if (test::ReadWholeFile(folder + L"\\cmdline").compare(0, wanted.size(), wanted) != 0) return;
        const std::optional<HostStat> stat = ReadHostStat(folder);
        // A larger start time means a younger process; on a tie the one listed later is taken.
        if (stat && (!pid || stat->started >= youngest)) {
            youngest = stat->started;
            pid = std::stoul(name);
        }
    });
    return pid;
}

std::optional<unsigned long> HostProcessWith(const std::wstring& fileName, const std::string& entry) {
    const std::string name(fileName.begin(), fileName.end());
    std::optional<unsigned long> found;
    int count = 0;
    ForEachNumbered(L"Z:\\proc", [&](const std::wstring& pid) {
        const std::wstring folder = L"Z:\\proc\\" + pid;
        const std::string commandLine = test::ReadWholeFile(folder + L"\\cmdline");
        // The command line's strings are separated by NUL, so this is the program alone, without
        // its arguments.
        const std::string program = commandLine.substr(0, commandLine.find('\0'));
        // Compares the end of the path, so "wineserver" does not match a program named
        // "wineserver64".
        if (program.size() < name.size() || program.compare(program.size() - name.size(), name.size(), name) != 0) return;
        // The NUL put in front gives the first entry the same borders as the others; with a NUL on
        // both sides "A=1" matches neither "XA=1" nor "A=12".
        const std::string environment = '\0' + test::ReadWholeFile(folder + L"\\environ");
        if (environment.find('\0' + entry + '\0') == std::string::npos) return;
        found = std::stoul(pid);
        ++count;
    });
    // Two candidates give none, because the wrong process's time would look like a valid figure.
    return count == 1 ? found : std::nullopt;
}

std::optional<std::uint64_t> HostCpuMs(const std::wstring& program) {
    const std::optional<unsigned long> pid = HostProcessId(program);
    if (!pid) return std::nullopt;
    const std::optional<HostStat> stat = ReadHostStat(L"Z:\\proc\\" + std::to_wstring(*pid));
    if (!stat) return std::nullopt;
    return (stat->user + stat->system) * 10;
}

std::optional<double> HostThreadsCpuMs(unsigned long pid) {
    const std::wstring tasks = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\task";
    unsigned long long ns = 0;
    bool any = false;
    ForEachNumbered(tasks, [&](const std::wstring& name) {
        const std::string schedstat = test::ReadWholeFile(tasks + L"\\" + name + L"\\schedstat");
        // A thread may end between the listing and this read; it is passed over.
        if (schedstat.empty()) return;
        // The first number is the time spent running; strtoull stops at the space after it.
        ns += std::strtoull(schedstat.c_str(), nullptr, 10);
        any = true;
    });
    // Keeps "nothing could be read" apart from a true sum of 0.
    if (!any) return std::nullopt;
    return static_cast<double>(ns) / 1e6;
}

}  // namespace vesk::bench
