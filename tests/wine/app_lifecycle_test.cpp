// Start-up and exit of the real program, and the runtime-error stop with its message box and exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/MainForm.h"
#include "app/Program.h"
#include "runtime/core/ExitRoutines.h"
#include "runtime/core/Fatal.h"
#include "runtime/core/Values.h"
#include "runtime/win/Runtime.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/FailingGdi.h"
#include "harness/WineTest.h"

namespace vesk {
namespace {

// This program doubles as the child of the stop tests: started with --child=NAME, it runs that scenario.
std::wstring ChildScenario() {
    const std::wstring line = GetCommandLineW();
    const auto at = line.find(L"--child=");
    if (at == std::wstring::npos) return L"";
    return line.substr(at + 8, line.find(L' ', at) - (at + 8));
}

std::wstring MarkerPath(const std::wstring& scenario) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"vesk-exit-" + scenario + L".txt";
}

// Appends one line per run of the exit routines, so that the parent can count them.
void MarkExit() {
    const std::wstring path = MarkerPath(ChildScenario());
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "exit\n", 5, &written, nullptr);
    CloseHandle(file);
}

TEST(ChildScenario, Run) {
    const std::wstring scenario = ChildScenario();
    if (scenario.empty()) GTEST_SKIP() << "runs only as a child of the tests below";
    RegisterExitRoutine(MarkExit);
    if (scenario == L"load-failure") {
        RunProgram(
            [](automation::Play& play) {
                FormDescription broken = MainFormDescription(play);
                broken.controls[1].pictureResource = 4242;  // no such picture
                return broken;
            },
            GetModuleHandleW(nullptr));
    } else if (scenario == L"font-failure") {
        test::FailingGdi failing("CreateFontIndirectW");   // the labels' font cannot be made
        RunProgram(MainFormDescription, GetModuleHandleW(nullptr));
    } else if (scenario == L"divide") {
        InitializeRuntime();
        IntDiv(1, 0);
    } else if (scenario == L"remainder") {
        InitializeRuntime();
        FloatRem(1, 0);
    } else if (scenario == L"normal") {
        const int code = RunProgram(MainFormDescription, GetModuleHandleW(nullptr));
        RunExitRoutines();
        RunExitRoutines();
        std::exit(code);  // the C run time's exit runs the routines once more, which must do nothing
    }
    std::exit(7);
}

std::string ReadMarker(const std::wstring& scenario) {
    HANDLE file = CreateFileW(MarkerPath(scenario).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    char buffer[256] = {};
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer - 1, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

std::wstring SelfPath() {
    wchar_t path[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return path;
}

class Child : public testing::Test {
protected:
    std::unique_ptr<test::ChildProcess> Start(const std::wstring& scenario) {
        DeleteFileW(MarkerPath(scenario).c_str());
        return std::make_unique<test::ChildProcess>(SelfPath(),
                                                    L"--gtest_filter=ChildScenario.Run --child=" + scenario);
    }
};

// Finds the error box of process `id`, checks its caption and text, and presses OK.
void AnswerErrorBox(DWORD id, const std::wstring& expectedText) {
    // The box exists before it has its texts: wait until it is shown.
    HWND box = test::WaitForWindow([&]() -> HWND {
        HWND found = test::FindProcessWindow(id, L"#32770");
        return found && IsWindowVisible(found) && GetDlgItem(found, 0xFFFF) ? found : nullptr;
    });
    ASSERT_NE(box, nullptr) << "no message box";
    wchar_t caption[64] = {}, text[512] = {};
    GetWindowTextW(box, caption, 64);
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    EXPECT_STREQ(caption, L"错误");
    EXPECT_EQ(std::wstring(text), expectedText);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Child, MainWindowThatCannotLoadStopsWithTheErrorBoxAndMinusOne) {
    // A picture that is not there, and a GDI call that fails while the window is made.
    for (const wchar_t* scenario : {L"load-failure", L"font-failure"}) {
        SCOPED_TRACE(testing::Message() << scenario);
        auto child = Start(scenario);
        ASSERT_TRUE(child->Started());
        AnswerErrorBox(child->Id(), L"运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
        EXPECT_EQ(child->Wait(10000), 0xFFFFFFFFu);
        EXPECT_EQ(ReadMarker(scenario), "exit\n") << "exit routines ran once";
    }
}

TEST_F(Child, DivisionAndRemainderByZeroStop) {
    struct Case {
        const wchar_t* scenario;
        const wchar_t* text;
    };
    const Case cases[] = {{L"divide", L"运行时出错!\r\n\r\n错误信息：不能整除于零\r\n"},
                          {L"remainder", L"运行时出错!\r\n\r\n错误信息：不能求余数于零\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenario);
        auto child = Start(c.scenario);
        ASSERT_TRUE(child->Started());
        AnswerErrorBox(child->Id(), c.text);
        EXPECT_EQ(child->Wait(10000), 0xFFFFFFFFu);
        EXPECT_EQ(ReadMarker(c.scenario), "exit\n");
    }
}

TEST_F(Child, ClosingTheWindowEndsWithZeroAndRunsTheExitRoutinesOnce) {
    auto child = Start(L"normal");
    ASSERT_TRUE(child->Started());
    HWND window = test::WaitForWindow([&] { return test::FindProcessWindow(child->Id(), L"VeskAutoPlayForm"); });
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child->Wait(10000), 0u);
    EXPECT_EQ(ReadMarker(L"normal"), "exit\n");
}

TEST(Program, RealProgramShowsItsWindowAndEndsWithZero) {
    test::ChildProcess program(test::ProgramFolder() + L"\\VeskAutoPlay.exe");
    ASSERT_TRUE(program.Started());
    HWND window = test::WaitForWindow([&] { return test::FindProcessWindow(program.Id(), L"VeskAutoPlayForm"); });
    ASSERT_NE(window, nullptr);
    wchar_t caption[128] = {};
    GetWindowTextW(window, caption, 128);
    EXPECT_STREQ(caption, L"Vesk棋牌挂机辅助V1.0   永久免费");
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
}

int WindowsOfClass(const wchar_t* windowClass) {
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, windowClass, nullptr); w; w = FindWindowExW(nullptr, w, windowClass, nullptr)) {
        ++count;
    }
    return count;
}

// A second start while the first copy runs, minimised and covered by another window: the second ends with 0
// and leaves no window and no icon of its own; the first one's window is restored and on top.
TEST(Program, ASecondCopyEndsWithZeroAndBringsTheFirstOneUp) {
    test::ChildProcess first(test::ProgramFolder() + L"\\VeskAutoPlay.exe");
    HWND window = test::WaitForWindow([&] { return test::FindProcessWindow(first.Id(), L"VeskAutoPlayForm"); });
    ASSERT_NE(window, nullptr);
    ASSERT_NE(test::WaitForWindow([&] { return test::FindProcessWindow(first.Id(), L"VeskAutoPlayTray"); }), nullptr);
    RECT rect;
    GetWindowRect(window, &rect);
    HWND cover = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, rect.left - 10,
                                 rect.top - 10, rect.right - rect.left + 20, rect.bottom - rect.top + 20, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(cover, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(test::WaitUntil([&] { return IsIconic(window) != FALSE; }, 3000));

    test::ChildProcess second(test::ProgramFolder() + L"\\VeskAutoPlay.exe");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(10000), 0u);
    EXPECT_EQ(WindowsOfClass(L"VeskAutoPlayForm"), 1) << "one main window";
    EXPECT_EQ(WindowsOfClass(L"VeskAutoPlayTray"), 1) << "one icon";
    EXPECT_TRUE(test::WaitUntil([&] { return !IsIconic(window) && IsWindowVisible(window); }, 3000)) << "not restored";
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    EXPECT_TRUE(test::WaitUntil([&] { return GetAncestor(WindowFromPoint(centre), GA_ROOT) == window; }, 3000))
        << "the first copy's window is not in front of the cover";
    DestroyWindow(cover);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.Wait(10000), 0u);
    // The mark goes with the first copy: the next start is a first copy again.
    test::ChildProcess third(test::ProgramFolder() + L"\\VeskAutoPlay.exe");
    HWND again = test::WaitForWindow([&] { return test::FindProcessWindow(third.Id(), L"VeskAutoPlayForm"); });
    ASSERT_NE(again, nullptr);
    PostMessageW(again, WM_CLOSE, 0, 0);
    EXPECT_EQ(third.Wait(10000), 0u);
}

}  // namespace
}  // namespace vesk
