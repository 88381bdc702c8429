// The exit routine against a worker that is still reading the probe through the recognizer: it waits for the
// worker and frees nothing under it, and past its bound it leaves the recognizer alive.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "app/Program.h"
#include "automation/win/Play.h"
#include "recognition/Recognizer.h"
#include "recognition/core/ParkedWindowRegistry.h"
#include "tests/wine/support/WineTest.h"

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
        StartUnattendedPlay();
        ASSERT_TRUE(test::WaitUntil([] { return HeldRecognizer::reading.load(); }, 5000)) << "the worker never read";
    }
    void TearDown() override {
        SetEvent(release_);
        automation::WaitForWorkers(5000);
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

}  // namespace
}  // namespace vesk
