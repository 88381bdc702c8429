// The exit routine against a worker that is still reading the probe through the recognizer: it waits for the
// worker and frees nothing under it, and past its bound it leaves the recognizer alive. And exit() called on
// another thread while the main thread runs its message loop: the routines run once, with their state alive.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Program.h"
#include "app/Tray.h"
#include "app/TrayIcon.h"
#include "automation/win/Play.h"
#include "recognition/Recognizer.h"
#include "recognition/core/ParkedWindowRegistry.h"
#include "runtime/core/ExitRoutines.h"
#include "runtime/win/Runtime.h"
#include "harness/WineTest.h"

namespace vesk {
namespace {

// A recognizer whose pixel read lasts until the test lets it go, and which notes whether it was destroyed
// in the middle of one.
class HeldRecognizer : public 识图1类 {
public:
    static inline std::atomic<bool> reading{false};
    static inline std::atomic<bool> destroyed{false};
    static inline std::atomic<bool> destroyedWhileReading{false};

    explicit HeldRecognizer(HANDLE release) : release_(release) {}
    ~HeldRecognizer() override {
        destroyedWhileReading = reading.load();
        destroyed = true;
    }
    Color GetPixelColor(std::int32_t, std::int32_t, Opt<HWND>) override {
        reading = true;
        WaitForSingleObject(release_, INFINITE);
        reading = false;
        return 0;  // not the trigger: the worker ends after its read
    }

private:
    HANDLE release_;
};

struct Delay {
    HANDLE event;
    DWORD ms;
};

DWORD WINAPI SetAfterDelay(void* parameter) {
    const Delay delay = *static_cast<Delay*>(parameter);
    delete static_cast<Delay*>(parameter);
    Sleep(delay.ms);
    SetEvent(delay.event);
    return 0;
}

class ExitWithAWorker : public testing::Test {
protected:
    void SetUp() override {
        HeldRecognizer::reading = false;
        HeldRecognizer::destroyed = false;
        HeldRecognizer::destroyedWhileReading = false;
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(release_, nullptr);
        recognizer = new HeldRecognizer(release_);
        recognition::CreateParkedWindows();
        play_ = std::make_unique<automation::Play>();
        play_->Start();
        ASSERT_TRUE(test::WaitUntil([] { return HeldRecognizer::reading.load(); }, 5000)) << "the worker never read";
    }
    void TearDown() override {
        SetEvent(release_);
        automation::WaitForWorkers(5000);
        play_.reset();
        delete recognizer;
        recognizer = nullptr;
        if (recognition::parkedWindows) recognition::ReleaseParkedWindows();
        CloseHandle(release_);
    }
    // Lets the worker's read end after `ms`, from another thread, while the exit routine runs here.
    void ReleaseAfter(DWORD ms) {
        HANDLE thread = CreateThread(nullptr, 0, SetAfterDelay, new Delay{release_, ms}, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        CloseHandle(thread);
    }
    HANDLE release_ = nullptr;
    std::unique_ptr<automation::Play> play_;
};

TEST_F(ExitWithAWorker, WaitsForTheReadToEndBeforeFreeingTheRecognizer) {
    ReleaseAfter(200);
    ReleaseGlobals();
    EXPECT_TRUE(HeldRecognizer::destroyed);
    EXPECT_FALSE(HeldRecognizer::destroyedWhileReading) << "the recognizer was freed under a running worker";
    EXPECT_EQ(recognizer, nullptr);
    EXPECT_EQ(recognition::parkedWindows, nullptr);
}

TEST_F(ExitWithAWorker, PastItsBoundLeavesTheRecognizerAndTheListAlive) {
    const std::uint64_t before = GetTickCount64();
    ReleaseGlobals();
    EXPECT_LT(GetTickCount64() - before, 3000u) << "the exit waits without bound";
    EXPECT_FALSE(HeldRecognizer::destroyed);
    EXPECT_NE(recognizer, nullptr);
    EXPECT_NE(recognition::parkedWindows, nullptr);
    EXPECT_TRUE(HeldRecognizer::reading) << "the worker was not held as the test meant";
}


// ---- exit() on another thread, in a child process of this program ----

bool IsExitChild() { return std::wstring(GetCommandLineW()).find(L"--exit-child") != std::wstring::npos; }

std::wstring ExitMarkerPath() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"vesk-exit-from-thread.txt";
}

void Note(const std::string& line) {
    HANDLE file = CreateFileW(ExitMarkerPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, (line + "\n").data(), static_cast<DWORD>(line.size() + 1), &written, nullptr);
    CloseHandle(file);
}

HWND trayWindow = nullptr;

// The shell as the exit sees it: the removal names the tray's window, which only the icon's state knew.
BOOL WINAPI NotedShell(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_DELETE) Note(data->hWnd == trayWindow && trayWindow ? "icon removed" : "icon removed: wrong window");
    return Shell_NotifyIconW(message, data);
}

class NotedRecognizer : public 识图1类 {
public:
    ~NotedRecognizer() override { Note("recognizer destroyed"); }
};

DWORD WINAPI ExitFromThisThread(void*) {
    Sleep(300);
    std::exit(3);
}

TEST(ExitChild, Run) {
    if (!IsExitChild()) GTEST_SKIP() << "runs only as a child of ExitUnderExit";
    // Start-up as the program does it; a last routine notes what the first one left.
    InitializeRuntime();
    SetTrayShellCall(NotedShell);
    recognizer = new NotedRecognizer;
    recognition::CreateParkedWindows();
    RegisterExitRoutine(ReleaseGlobals);
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Tray tray(GetModuleHandleW(nullptr), owner);
    trayWindow = tray.Window();
    RegisterExitRoutine([] { Note(recognizer == nullptr && !recognition::parkedWindows ? "globals released" : "globals kept"); });
    HANDLE thread = CreateThread(nullptr, 0, ExitFromThisThread, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    RunMessageLoop(nullptr);  // never returns: the other thread's exit() ends the process
    std::exit(7);
}

TEST(ExitUnderExit, FromAnotherThreadRunsTheRoutinesOnceWithTheirStateAlive) {
    if (IsExitChild()) GTEST_SKIP();
    DeleteFileW(ExitMarkerPath().c_str());
    wchar_t self[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    test::ChildProcess child(self, L"--gtest_filter=ExitChild.Run --exit-child");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20000), 3u);
    EXPECT_EQ(test::ReadWholeFile(ExitMarkerPath()), "recognizer destroyed\nicon removed\nglobals released\n");
    DeleteFileW(ExitMarkerPath().c_str());
}

}  // namespace
}  // namespace vesk
