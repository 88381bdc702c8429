// A day of play is thousands of checks, their reports and the notices they raise, and a worker per start:
// none of them may leave an allocation of the program's own behind. Counted here with operator new replaced in
// this test program, by size, after a warm-up in which the objects made once (statics, the first notices,
// the shell's caches) come into being; the commit charge is printed beside the counts.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/PlayReports.h"
#include "app/Tray.h"
#include "automation/win/Play.h"
#include "harness/StandinTable.h"
#include "harness/WineTest.h"

namespace {

// Live blocks by size: up to 32, 128, 512, 4096 bytes, and larger.
constexpr std::size_t kinds = 5;
std::array<std::atomic<long long>, kinds> liveBlocks{};
std::atomic<long long> liveBytes{0};

std::size_t KindOf(std::size_t size) {
    return size <= 32 ? 0 : size <= 128 ? 1 : size <= 512 ? 2 : size <= 4096 ? 3 : 4;
}

// Each block carries its size in front, so that a plain delete can count it out.
constexpr std::size_t header = 16;

void* Allocate(std::size_t size) noexcept {
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (!block) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    liveBlocks[KindOf(size)].fetch_add(1, std::memory_order_relaxed);
    liveBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    return block + header;
}

void Free(void* pointer) noexcept {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - header;
    const std::size_t size = *reinterpret_cast<std::size_t*>(block);
    liveBlocks[KindOf(size)].fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(static_cast<long long>(size), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }

namespace vesk::test {
namespace {

struct Live {
    std::array<long long, kinds> blocks{};
    long long bytes = 0;
    std::size_t commitKiB = 0;
};

Live Now() {
    Live live;
    for (std::size_t i = 0; i < kinds; ++i) live.blocks[i] = liveBlocks[i].load();
    live.bytes = liveBytes.load();
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        live.commitKiB = (counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage) / 1024;
    }
    return live;
}

std::string Describe(const Live& live) {
    char text[200];
    std::snprintf(text, sizeof text, "%lld bytes live in %lld/%lld/%lld/%lld/%lld blocks (<=32/128/512/4096/more), commit %zu KiB",
                  live.bytes, live.blocks[0], live.blocks[1], live.blocks[2], live.blocks[3], live.blocks[4],
                  live.commitKiB);
    return text;
}

// One round of what a day repeats: a start (a worker and its check), the checks' reports with a round and a
// skipped click, a pin's report, a stop; the tray reads each report on this thread.
void PlayARound(automation::Play& play, HWND trayWindow, HWND view) {
    play.Start();
    for (int i = 0; i < 5; ++i) PostMessageW(trayWindow, playReportMessage, reportChecked, reinterpret_cast<LPARAM>(view));
    PostMessageW(trayWindow, playReportMessage, reportRoundClicked, 12 * 3600);
    auto* skipped = new SkippedClick{automation::Spot::SecondClick, automation::PressVerdict::Blocked, "Notepad"};
    PostMessageW(trayWindow, playReportMessage, reportClickSkipped, reinterpret_cast<LPARAM>(skipped));
    PostMessageW(trayWindow, playReportMessage, reportPinned, reinterpret_cast<LPARAM>(view));
    PumpFor(5);
    play.Stop();
    automation::WaitForWorkers(2000);
    PumpFor(1);
}

TEST(DayOfPlay, RepeatedRoundsLeaveNoAllocationOfOursBehind) {
    StandinTable table(Pinned(false));
    ASSERT_TRUE(table.Ready());
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
        automation::Play play;
        Tray tray(GetModuleHandleW(nullptr), owner, nullptr, &play);
        ASSERT_NE(tray.Window(), nullptr);
        for (int i = 0; i < 50; ++i) PlayARound(play, tray.Window(), table.View());
        const Live warm = Now();
        constexpr int rounds = 1000;
        const ULONGLONG begin = GetTickCount64();
        for (int i = 0; i < rounds; ++i) PlayARound(play, tray.Window(), table.View());
        const Live after = Now();
        std::printf("[ figure   ] after 50 rounds: %s\n", Describe(warm).c_str());
        std::printf("[ figure   ] after %d more (%llu s): %s\n", rounds, (GetTickCount64() - begin) / 1000,
                    Describe(after).c_str());
        EXPECT_EQ(after.bytes, warm.bytes) << "grew by " << (after.bytes - warm.bytes) << " bytes";
        for (std::size_t i = 0; i < kinds; ++i) EXPECT_EQ(after.blocks[i], warm.blocks[i]) << "kind " << i;
    }
    DestroyWindow(owner);
}

}  // namespace
}  // namespace vesk::test
