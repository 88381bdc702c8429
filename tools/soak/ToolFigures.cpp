// Wine answers GetProcessHandleCount and GetGuiResources for another process with 0 and leaves PrivateUsage
// at 0, so each figure is taken where this platform really keeps it: the handle count from the system's
// process list, the commit charge from PagefileUsage when PrivateUsage is missing, and the GDI objects by
// counting the used entries of the process's GDI handle table, which its (64-bit) PEB points to. USER
// objects are counted as the process's windows when GetGuiResources has no answer.
#include "tools/soak/ToolFigures.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>

#include <vector>

namespace vesk::soak {

namespace {

std::uint64_t HandlesFromProcessList(DWORD id) {
    std::vector<char> buffer(1 << 20);
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG length = 0;
        const NTSTATUS status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(),
                                                         static_cast<ULONG>(buffer.size()), &length);
        if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return 0;
        for (std::size_t at = 0;;) {
            const auto* p = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
            if (reinterpret_cast<DWORD_PTR>(p->UniqueProcessId) == id) return p->HandleCount;
            if (!p->NextEntryOffset) return 0;
            at += p->NextEntryOffset;
        }
    }
    return 0;
}

// One entry of Wine's GDI handle table, 24 bytes in 32-bit and 64-bit processes alike (Windows, whose
// entries differ, answers GetGuiResources and never reads it): a free entry has type 0.
struct GdiTableEntry {
    std::uint64_t kernelObject;
    std::uint32_t owner;
    std::uint16_t unique;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t userPointer;
};
static_assert(sizeof(GdiTableEntry) == 24);
constexpr std::size_t gdiTableEntries = 0x10000;
constexpr std::size_t peb64GdiTableOffset = 0xF8;  // PEB.GdiSharedHandleTable of a 64-bit process

template <typename T>
bool ReadFrom(HANDLE process, std::uint64_t address, T& value) {
    SIZE_T read = 0;
    if (address > UINTPTR_MAX - sizeof value) return false;
    return ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), &value,
                             sizeof value, &read) &&
           read == sizeof value;
}

#ifndef _WIN64
// A 32-bit process under Wine 8 keeps the table's address only in the PEB of its 64-bit side, which the
// 32-bit TEB of any of its threads leads to: TEB32.WowTebOffset to the 64-bit TEB, and its PEB from there.
struct ThreadBasicInformation {
    LONG exitStatus;
    void* tebBaseAddress;
    CLIENT_ID clientId;
    ULONG_PTR affinityMask;
    LONG priority;
    LONG basePriority;
};
constexpr std::size_t teb32WowTebOffset = 0xFDC;
constexpr std::size_t teb64PebOffset = 0x60;

std::uint64_t Peb64Of(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    std::uint64_t peb64 = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more && !peb64; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        ThreadBasicInformation basic{};
        LONG wowOffset = 0;
        std::uint64_t teb64 = 0;
        if (NtQueryInformationThread(thread, static_cast<THREADINFOCLASS>(0), &basic, sizeof basic, nullptr) == 0 &&
            basic.tebBaseAddress) {
            const auto teb = reinterpret_cast<std::uintptr_t>(basic.tebBaseAddress);
            HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, processId);
            if (process) {
                if (ReadFrom(process, teb + teb32WowTebOffset, wowOffset) && wowOffset &&
                    ReadFrom(process, static_cast<std::uint64_t>(static_cast<std::int64_t>(teb) + wowOffset) +
                                          teb64PebOffset,
                             teb64)) {
                    peb64 = teb64;
                }
                CloseHandle(process);
            }
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return peb64;
}
#endif

std::uint64_t GdiTableAddress(HANDLE process) {
#ifdef _WIN64
    PROCESS_BASIC_INFORMATION basic{};
    ULONG length = 0;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0) return 0;
    const std::uint64_t peb = reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress);
#else
    const std::uint64_t peb = Peb64Of(GetProcessId(process));
#endif
    std::uint64_t table = 0;
    if (!peb || !ReadFrom(process, peb + peb64GdiTableOffset, table)) return 0;
    return table;
}

std::uint64_t GdiObjectsFromHandleTable(HANDLE process) {
    const std::uint64_t table = GdiTableAddress(process);
    if (!table || table > UINTPTR_MAX) return 0;
    std::vector<GdiTableEntry> entries(gdiTableEntries);
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(table)), entries.data(),
                           entries.size() * sizeof(GdiTableEntry), &read)) {
        return 0;
    }
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < read / sizeof(GdiTableEntry); ++i) used += entries[i].type != 0;
    return used;
}

struct WindowCount {
    DWORD processId;
    std::uint64_t count;
};

BOOL CALLBACK CountChild(HWND, LPARAM parameter) {
    ++reinterpret_cast<WindowCount*>(parameter)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM parameter) {
    auto* windows = reinterpret_cast<WindowCount*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != windows->processId) return TRUE;
    ++windows->count;
    EnumChildWindows(window, CountChild, parameter);
    return TRUE;
}

std::uint64_t WindowsOf(DWORD processId) {
    WindowCount windows{processId, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    return windows.count;
}

}  // namespace

ToolFigures ReadFigures(HANDLE process) {
    ToolFigures figures;
    const DWORD id = GetProcessId(process);
    DWORD handles = 0;
    if (GetProcessHandleCount(process, &handles) && handles) figures.handles = handles;
    else figures.handles = HandlesFromProcessList(id);
    figures.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    if (!figures.gdiObjects) figures.gdiObjects = GdiObjectsFromHandleTable(process);
    figures.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    if (!figures.userObjects) figures.userObjects = WindowsOf(id);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        figures.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    }
    return figures;
}

std::string GrowthBeyond(const ToolFigures& start, const ToolFigures& end, const GrowthBounds& bounds) {
    std::string growth;
    auto check = [&](const char* name, std::uint64_t from, std::uint64_t to, std::uint64_t bound) {
        if (to > from && to - from > bound) {
            if (!growth.empty()) growth += "; ";
            growth += name;
            growth += " grew by " + std::to_string(to - from) + " (bound " + std::to_string(bound) + ")";
        }
    };
    check("handles", start.handles, end.handles, bounds.handles);
    check("GDI objects", start.gdiObjects, end.gdiObjects, bounds.gdiObjects);
    check("USER objects", start.userObjects, end.userObjects, bounds.userObjects);
    check("private bytes", start.privateBytes, end.privateBytes, bounds.privateBytes);
    return growth;
}

namespace {

using Minutes = std::vector<std::optional<ToolFigures>>;

// Each figure at its least over the latest `count` samples held within settledLookBack minutes ending at `last`
// (inclusive); none when none is held there.
std::optional<ToolFigures> Settled(const Minutes& samples, std::size_t last, std::size_t count) {
    std::optional<ToolFigures> least;
    std::size_t taken = 0;
    for (std::size_t back = 0; back <= last && back < settledLookBack && taken < count; ++back) {
        const std::optional<ToolFigures>& sample = samples[last - back];
        if (!sample) continue;
        ++taken;
        if (!least) {
            least = sample;
            continue;
        }
        least->handles = std::min(least->handles, sample->handles);
        least->gdiObjects = std::min(least->gdiObjects, sample->gdiObjects);
        least->userObjects = std::min(least->userObjects, sample->userObjects);
        least->privateBytes = std::min(least->privateBytes, sample->privateBytes);
    }
    return least;
}

std::string LateGrowth(const Minutes& perMinute) {
    const std::optional<LateHour> hour = LastHourOf(perMinute);
    return hour ? GrowthBeyond(hour->from, hour->to, lateGrowthBounds) : "no hour";
}

// The judge over `samples`, each minute held, then with every other minute left out as the other state's.
bool JudgesBothWays(const std::vector<ToolFigures>& samples, bool leak) {
    Minutes all(samples.begin(), samples.end()), halved = all;
    for (std::size_t i = 1; i < halved.size(); i += 2) halved[i].reset();
    for (const Minutes& minutes : {all, halved}) {
        const std::string growth = LateGrowth(minutes);
        const bool caught = growth.find("private bytes") != std::string::npos && growth.find("handles") != std::string::npos;
        if (leak ? !caught : !growth.empty()) return false;
    }
    return true;
}

}  // namespace

std::optional<LateHour> LastHourOf(const std::vector<ToolFigures>& perMinute) {
    return LastHourOf(Minutes(perMinute.begin(), perMinute.end()));
}

std::optional<LateHour> LastHourOf(const std::vector<std::optional<ToolFigures>>& perMinute) {
    if (perMinute.size() <= lateWindowMinutes) return std::nullopt;
    const std::size_t last = perMinute.size() - 1;
    const std::optional<ToolFigures> from = Settled(perMinute, last - lateWindowMinutes, settledMinutes);
    const std::optional<ToolFigures> to = Settled(perMinute, last, settledMinutes);
    if (!from || !to) return std::nullopt;
    return LateHour{*from, *to};
}

std::string LastHourFailure(const LateHour& hour, const std::string& held) {
    std::printf("last %zu minutes%s: from %s to %s\n", lateWindowMinutes, held.c_str(), Describe(hour.from).c_str(),
                Describe(hour.to).c_str());
    const std::string growth = GrowthBeyond(hour.from, hour.to, lateGrowthBounds);
    return growth.empty() ? std::string() : " in the last hour " + growth + ";";
}

bool LateGrowthSelfCheck() {
    constexpr std::uint64_t kib = 1024;
    const ToolFigures flat{64, 112, 10, 9988 * kib};
    std::vector<ToolFigures> samples(lateWindowMinutes + 10, flat);
    // A passing block at the very end, and one an hour before it: nothing stays.
    samples.back().privateBytes += 800 * kib;
    samples[samples.size() - 1 - lateWindowMinutes].privateBytes += 800 * kib;
    samples[samples.size() - 2 - lateWindowMinutes].privateBytes += 800 * kib;
    if (!JudgesBothWays(samples, false)) return false;
    // 128 KiB and handles that stay for the last minutes: a leak.
    for (std::size_t i = samples.size() - settledLookBack; i < samples.size(); ++i) {
        samples[i].privateBytes = flat.privateBytes + 128 * kib;
        samples[i].handles = flat.handles + 11;
    }
    if (!JudgesBothWays(samples, true)) return false;
    // The last minutes all in the other state: the latest of this state's stand for the end, and a leak that
    // stays in them is still caught.
    Minutes tail(samples.begin(), samples.end());
    for (std::size_t i = tail.size() - settledLookBack + 1; i < tail.size(); ++i) tail[i].reset();
    for (std::size_t i = tail.size() - settledLookBack - settledMinutes; i < tail.size(); ++i) {
        if (tail[i]) tail[i]->privateBytes = flat.privateBytes + 128 * kib;
    }
    if (LateGrowth(tail).find("private bytes") == std::string::npos) return false;
    // No minute of this state within reach of an end: no judgement, rather than a judgement of the wrong state.
    for (std::size_t i = tail.size() - settledLookBack; i < tail.size(); ++i) tail[i].reset();
    return !LastHourOf(tail);
}

std::string Describe(const ToolFigures& f) {
    // Every process holds some GDI objects (the stock ones at least): 0 means the figure could not be read.
    const std::string gdi = f.gdiObjects ? std::to_string(f.gdiObjects) : "unreadable here";
    return "handles " + std::to_string(f.handles) + ", GDI objects " + gdi + ", USER objects " + std::to_string(f.userObjects) + ", private memory " +
           std::to_string(f.privateBytes / 1024) + " KiB";
}

}  // namespace vesk::soak
