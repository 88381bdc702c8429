// Runtime error text, exit routines, timer periods, the sleep seam and GBK byte rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/ExitRoutines.h"
#include "runtime/core/Fatal.h"
#include "runtime/core/Gbk.h"
#include "runtime/core/Sleep.h"
#include "runtime/core/TimerPeriod.h"
#include "runtime/core/Values.h"

namespace vesk {
namespace {

// Turns text into hex pairs so that a failed comparison of GBK bytes stays readable. The loop
// takes unsigned char because a negative char would widen to eight hex digits and be cut by the
// buffer, which holds two digits, a space and the terminator.
std::string Hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// The expected labels are written as escapes, so they don't depend on the compiler's character
// set. The last check does: it passes only if ordinary string literals are compiled to GBK bytes.
TEST(RuntimeFatal, BoxTextWithAndWithoutCode) {
    // GBK bytes of "运行时出错!", "错误代码：" and "错误信息：".
    const std::string heading = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!\r\n\r\n";
    const std::string codeLine = "\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";
    const std::string messageLine = "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";
    // Code 0 leaves out the code line altogether, while -5 is printed in decimal with its sign.
    EXPECT_EQ(Hex(FormatRuntimeErrorText(0, "x")), Hex(heading + messageLine + "x\r\n"));
    EXPECT_EQ(Hex(FormatRuntimeErrorText(-5, "x")), Hex(heading + codeLine + "-5\r\n\r\n" + messageLine + "x\r\n"));
    // "载入启动窗口失败" as the program writes it.
    EXPECT_EQ(Hex("载入启动窗口失败"), "D4 D8 C8 EB C6 F4 B6 AF B4 B0 BF DA CA A7 B0 DC ");
}

// Changed only in the child processes of the exit tests, so the parent's copy stays 0 and one
// test's runs don't add to another's.
int exitRoutineRuns = 0;
void CountRun() { ++exitRoutineRuns; }
// Writes to stderr because that is the stream EXPECT_EXIT matches. Registered after CountRun, it
// reports a count that already includes that run.
void Report() { std::fprintf(stderr, "runs=%d\n", exitRoutineRuns); }

// A POSIX exit status keeps only the low 8 bits, so -1 arrives as 255. Each operation has its own
// message, which the last two checks match as raw bytes.
TEST(RuntimeFatal, ZeroDivisorsStopWithExitCodeMinusOneAfterTheExitRoutines) {
    // Each stop runs in a child process: the exit routines and the process end are the point.
    EXPECT_EXIT(
        {
            RegisterExitRoutine(CountRun);
            RegisterExitRoutine(Report);
            IntDiv(1, 0);
        },
        testing::ExitedWithCode(255), "runs=1");
    EXPECT_EXIT(FloatRem(1, 0), testing::ExitedWithCode(255), "\xB2\xBB\xC4\xDC\xC7\xF3\xD3\xE0\xCA\xFD\xD3\xDA\xC1\xE3");
    EXPECT_EXIT(IntDiv(1, 0), testing::ExitedWithCode(255), "\xB2\xBB\xC4\xDC\xD5\xFB\xB3\xFD\xD3\xDA\xC1\xE3");
}

TEST(RuntimeExitRoutines, RunOnceInRegistrationOrder) {
    // The second RunExitRoutines call must add nothing, or the text would be "abab". The string is
    // static so that lambdas without captures can reach it.
    EXPECT_EXIT(
        {
            static std::string order;
            RegisterExitRoutine([] { order += "a"; });
            RegisterExitRoutine([] { order += "b"; });
            RunExitRoutines();
            RunExitRoutines();
            std::fprintf(stderr, "order=%s\n", order.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "order=ab\n");
}

// exit() runs the routines among the statics' destructors: registered with atexit before the first routine
// is, the list must still be there (AddressSanitizer reports a list destroyed before its reading).
TEST(RuntimeExitRoutines, RunOnceUnderExitWithTheListAlive) {
    // exit() goes through atexit handlers and static destructors in reverse order of registration.
    // A list first constructed while registering a routine, after the atexit call, would thus be
    // destroyed before RunExitRoutines reads it.
    EXPECT_EXIT(
        {
            std::atexit(RunExitRoutines);
            RegisterExitRoutine(CountRun);
            RegisterExitRoutine(Report);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "runs=1\n");
}

// The same routine fills all eight places, so duplicates are kept and each one runs. The other
// twelve attempts return false and leave the stored ones intact.
TEST(RuntimeExitRoutines, AFullListRefusesMore) {
    EXPECT_EXIT(
        {
            int accepted = 0;
            for (int i = 0; i < 20; ++i) accepted += RegisterExitRoutine(CountRun) ? 1 : 0;
            RunExitRoutines();
            std::fprintf(stderr, "accepted=%d runs=%d\n", accepted, exitRoutineRuns);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "accepted=8 runs=8\n");
}

TEST(RuntimeTimerPeriod, PeriodChanges) {
    using K = TimerChange::Kind;
    struct Case {
        std::int32_t current, requested;
        K kind;
        std::int32_t after;
    };
    // Asking for the running period again gives None, so the timer isn't restarted. A new period
    // gives Start directly, with no Stop before it. Zero and negative requests both mean no timer,
    // and the period afterwards is 0, not the negative number.
    const Case cases[] = {
        {0, 2000, K::Start, 2000}, {2000, 2000, K::None, 2000}, {2000, 500, K::Start, 500},
        {2000, 0, K::Stop, 0},     {2000, -1, K::Stop, 0},      {0, 0, K::None, 0},
        {0, -10, K::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.requested);
        const TimerChange change = DecideTimerChange(c.current, c.requested);
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(change.periodMs, c.after);
    }
}

// Records the requested times in order and returns at once, so the 10-second sleep below costs the
// test nothing.
class RecordingSleeper : public Sleeper {
public:
    void SleepMs(std::uint32_t ms) override { calls.push_back(ms); }
    std::vector<std::uint32_t> calls;
};

TEST(RuntimeSleep, SeamReceivesEverySleepAndNegativeCountsAsZero) {
    RecordingSleeper recorder;
    // The previous sleeper is put back before the local recorder goes out of scope; otherwise
    // later sleeps could reach a destroyed object.
    Sleeper* previous = SetSleeper(&recorder);
    SleepMs(250);
    // Converted straight to unsigned, -3 would be 4294967293 ms, a wait of about 49 days.
    SleepMs(-3);
    SleepMs(10000);
    SetSleeper(previous);
    EXPECT_EQ(recorder.calls, (std::vector<std::uint32_t>{250, 0, 10000}));
}

TEST(RuntimeGbk, CutPointNeverHalvesACharacter) {
    const std::uint8_t nihao[] = {0xC4, 0xE3, 0xBA, 0xC3, 'a'};  // 你好a
    struct Case {
        std::size_t max, expected;
    };
    // A limit of 3 would keep 0xBA without its trail byte 0xC3, so the cut falls back to 2. A
    // limit beyond the five bytes gives 5.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {31, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(GbkCutPoint(nihao, c.max), c.expected);
    }
    const std::uint8_t dangling[] = {'a', 0xC4};  // a lead byte at the very end stands alone
    EXPECT_EQ(GbkCutPoint(dangling, 2), 2u);
}

TEST(RuntimeGbk, CharacterWidthTakesALeadByteWithTheByteAfterIt) {
    struct Case {
        const char* name;
        std::string_view text;
        std::size_t at, width;
    };
    // The second byte 0xE3 read alone has width 1 because no byte follows it, just like the 0xC4
    // in the last case. 0x80 and 0xFF show that a high bit alone doesn't make a lead byte.
    const Case cases[] = {{"ASCII", "ab", 0, 1},
                          {"a pair", "\xC4\xE3z", 0, 2},
                          {"after a pair", "\xC4\xE3z", 2, 1},
                          {"a trail byte read alone", "\xC4\xE3", 1, 1},
                          {"the lowest lead", "\x81\x40", 0, 2},
                          {"0x80 leads nothing", "\x80\x40", 0, 1},
                          {"0xFF leads nothing", "\xFF\x40", 0, 1},
                          {"a lead byte at the end", "a\xC4", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GbkCharWidth(c.text, c.at), c.width);
    }
}

}  // namespace
}  // namespace vesk
