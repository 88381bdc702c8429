// A day of play is thousands of checks, their reports and the notices they raise, and a check per start:
// none of them may leave an allocation of the program's own behind, nor more threads alive at once than one
// worker per table. Counted here with operator new replaced in
// this test program, by size, after a warm-up in which the objects made once (statics, the first notices,
// the shell's caches) come into being; the commit charge is printed beside the counts.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "app/PlayReports.h"
#include "app/Tray.h"
#include "automation/win/Play.h"
#include "recognition/Recognizer.h"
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

// The threads of this process now.
int ThreadsAlive() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

class CheckCount final : public automation::PlayObserver {
public:
    void Pinned(HWND) override {}
    void Started(HWND) override {}
    void Stopped() override {}
    void Checked(HWND) override {
        std::lock_guard<std::mutex> lock(lock_);
        times_.push_back(GetTickCount64());
    }
    void RoundClicked() override { ++rounds; }
    std::vector<ULONGLONG> Times() const {
        std::lock_guard<std::mutex> lock(lock_);
        return times_;
    }
    std::atomic<int> rounds{0};

private:
    mutable std::mutex lock_;
    std::vector<ULONGLONG> times_;
};

// Wine keeps memory of its own for as many threads as ever lived at once, so starts pressed faster than a
// check ends must not each bring a thread: the run's one worker makes every start's check, one after the
// other, the later ones at once after the round (its rest cut short), as workers of their own would.
TEST(DayOfPlay, QuickStartsShareTheRunsOneWorkerAndEachGetsItsCheck) {
    StandinTable table({.at = {0, 0}, .armed = true, .plays = true});
    ASSERT_TRUE(table.Ready());
    CheckCount checks;
    recognizer = new 识图1类;
    // Nobody at the computer, so that the first check plays its round.
    SetCursorPos(900, 700);
    Sleep(automation::yieldAfterInput + 100);
    {
        automation::Play play;
        play.SetObserver(&checks);
        PumpFor(50);
        const int before = ThreadsAlive();
        ASSERT_GT(before, 0);
        int most = before;
        constexpr int starts = 5;
        for (int i = 0; i < starts; ++i) {
            play.Start();
            most = std::max(most, ThreadsAlive());
            PumpFor(100);
        }
        const ULONGLONG lastStart = GetTickCount64();
        while (checks.Times().size() < starts && GetTickCount64() < lastStart + TimeSlack(5000)) {
            most = std::max(most, ThreadsAlive());
            PumpFor(10);
        }
        const std::vector<ULONGLONG> times = checks.Times();
        std::printf("[ figure   ] %d starts: %zu checks, the last %llu ms after the last start; threads %d, at most %d\n",
                    starts, times.size(), times.empty() ? 0ULL : times.back() - lastStart, before, most);
        EXPECT_EQ(times.size(), static_cast<std::size_t>(starts));
        EXPECT_GE(checks.rounds.load(), 1) << "no round: the first check's worker was not busy while the starts came";
        EXPECT_LE(most - before, 1) << "a thread per start";
        if (!times.empty()) {
            EXPECT_LT(times.back() - lastStart, static_cast<ULONGLONG>(TimeSlack(3000))) << "a rest held a check";
        }
        play.Stop();
        EXPECT_TRUE(automation::WaitForWorkers(2000));
        play.SetObserver(nullptr);
    }
    delete recognizer;
    recognizer = nullptr;
}

}  // namespace
}  // namespace vesk::test
