// Play within limits and at a key, on the program itself against the stand-in table: a limit of rounds in
// VeskAutoPlay.ini, the stop key typed on the X server as a person types it (during a round's clicks and
// during the pin's drag), and a key that another program holds already.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "automation/core/Timeline.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/ExpectClicks.h"
#include "tests/wine/support/ProgramCopy.h"
#include "tests/wine/support/TempFolder.h"

namespace vesk::test {
namespace {

using namespace automation;

// A bound on a wait, as long as this machine needs (several times longer under emulation).
DWORD Slack(std::int64_t ms) { return static_cast<DWORD>(TimeSlack(ms)); }

// Keys typed on the X server by xdotool, a Unix program that Wine starts as it is: the input a person's
// keyboard gives, reaching Windows programs through Wine's X11 driver. Wine hands back no handle that waits
// for a Unix program, so the shell around it leaves a file once the keys are typed.
bool TypeOnX(const std::string& keys) {
    static int typed = 0;
    const std::string done = "/tmp/vesk-typed-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++typed);
    std::wstring doneHere = L"Z:" + WideFromUtf8(done);
    for (wchar_t& c : doneHere) {
        if (c == L'/') c = L'\\';
    }
    std::wstring command =
        WideFromUtf8("\"Z:\\bin\\sh\" -c \"xdotool key --clearmodifiers " + keys + " && : > " + done + "\"");
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    const bool typedNow = WaitUntil([&] { return GetFileAttributesW(doneHere.c_str()) != INVALID_FILE_ATTRIBUTES; }, Slack(5000));
    DeleteFileW(doneHere.c_str());
    return typedNow;
}

// The table in front, with the keyboard's focus: the game the player sits at.
void FocusTable(const StandinTable& table) {
    SetForegroundWindow(table.Frame());
    WaitUntil([&] { return GetForegroundWindow() == table.Frame(); }, Slack(2000));
}

const std::string table1 = "[Table]\r\n";

// Rounds=2: the two rounds are clicked whole, play ends with the notice and the reason, and no press follows.
TEST(PlayLimits, TwoRoundsInTheFileEndPlayAfterExactlyTwoRounds) {
    TempFolder folder(L"局数限制");
    const std::wstring program = ProgramWithSettings(folder, table1 + "[Limits]\r\nRounds=2\r\n");
    ASSERT_FALSE(program.empty());
    StandinTable standin(Pinned(true));
    ASSERT_TRUE(standin.Ready());
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"还剩 1 局") != std::wstring::npos; }, Slack(4000)))
        << Utf8FromWide(tray.Tooltip());
    ASSERT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"已结束挂机：已挂满 2 局") != std::wstring::npos; },
                          Slack(20000)))
        << Utf8FromWide(tray.Tooltip()) << DescribeClicks(ClicksSince(standin, start), start);
    const std::wstring notice = tray.LastNotice();
    EXPECT_NE(notice.find(L"\n已达到结束条件，已结束挂机\n已挂满 2 局，"), std::wstring::npos) << Utf8FromWide(notice);
    // Past the next tick and a rest: nothing more comes.
    PumpFor(static_cast<DWORD>(TimeSlack(automation::checkPeriod + 1000)));
    const std::vector<TableClick> clicks = ClicksSince(standin, start);
    ASSERT_EQ(clicks.size(), 4u) << DescribeClicks(clicks, start);
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const Point at = i % 2 == 0 ? firstClickPoint : secondClickPoint;
        EXPECT_EQ(clicks[i].press.view.x, at.x) << i;
        EXPECT_EQ(clicks[i].press.view.y, at.y) << i;
        EXPECT_TRUE(clicks[i].released) << i;
    }
    EXPECT_NE(tray.Tooltip().find(L"已点击 2 局"), std::wstring::npos) << Utf8FromWide(tray.Tooltip());
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
    const std::string record = ReadWholeFile(TodaysRecord(folder));
    EXPECT_NE(record.find(Utf8FromWide(L"\t结束挂机：已挂满 2 局\r\n")), std::string::npos) << record;
}

// 结束条件 in the icon's menu: the choice is written down under [Limits], recorded, and counts from the next
// start; the menu's radio items show it.
TEST(PlayLimits, ALimitChosenInTheMenuIsWrittenDownAndRecorded) {
    TempFolder folder(L"结束条件菜单");
    const std::wstring program = ProgramWithSettings(folder, table1);
    ASSERT_FALSE(program.empty());
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(tray.ChooseLimit(1));  // 50 局
    const std::wstring ini = folder / L"VeskAutoPlay.ini";
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(ini).find("[Limits]\r\nRounds=50\r\n") != std::string::npos; },
                          Slack(3000)))
        << ReadWholeFile(ini);
    ASSERT_TRUE(tray.ChooseLimit(7));  // 2 小时
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(ini).find("Rounds=50\r\nHours=2\r\n") != std::string::npos; }, Slack(3000)))
        << ReadWholeFile(ini);
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
    const std::string record = ReadWholeFile(TodaysRecord(folder));
    EXPECT_NE(record.find(Utf8FromWide(L"\t已选择：结束条件：50 局\r\n")), std::string::npos) << record;
    EXPECT_NE(record.find(Utf8FromWide(L"\t已选择：结束条件：50 局，2 小时\r\n")), std::string::npos) << record;
}

// Ctrl+Alt+S typed while the game has the focus, between a round's two presses: as 结束挂机, at once.
TEST(HotKeys, TheStopKeyTypedAtTheGameEndsPlayBetweenARoundsTwoPresses) {
    StandinTable standin(Pinned(true));
    ASSERT_TRUE(standin.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    FocusTable(standin);
    const std::uint64_t start = tool.PressStart();
    FocusTable(standin);
    // The first press of a round, then the key before the second.
    ASSERT_TRUE(WaitUntil([&] { return !ClicksSince(standin, start).empty(); }, Slack(4000)));
    ASSERT_TRUE(TypeOnX("ctrl+alt+s"));
    const std::uint64_t typed = GetTickCount64();
    ASSERT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"已结束挂机") != std::wstring::npos; }, Slack(3000)))
        << Utf8FromWide(tray.Tooltip());
    PumpFor(static_cast<DWORD>(TimeSlack(automation::checkPeriod + 1000)));
    const std::vector<TableClick> clicks = ClicksSince(standin, start);
    // The key may come a moment after the second press too: then the round was whole before it.
    ASSERT_LE(clicks.size(), 2u) << DescribeClicks(clicks, start);
    EXPECT_TRUE(ClicksSince(standin, typed + Slack(250)).empty()) << DescribeClicks(clicks, start);
    EXPECT_FALSE(LeftButtonDown());
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
}

// The key during the pin's drag: the button goes up at once, the table is not carried, nothing follows.
TEST(HotKeys, TheStopKeyDuringThePinsDragReleasesTheButtonAndEndsTheDrag) {
    StandinTable standin;  // away from the corner: the drag would carry it there
    ASSERT_TRUE(standin.Ready());
    const RECT before = standin.FrameRect();
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    FocusTable(standin);
    tool.PressPin();
    ASSERT_TRUE(WaitUntil([] { return LeftButtonDown(); }, Slack(4000))) << "the drag's press";
    const std::uint64_t typed = GetTickCount64();
    ASSERT_TRUE(TypeOnX("ctrl+alt+s"));
    ASSERT_TRUE(WaitUntil([] { return !LeftButtonDown(); }, Slack(1000))) << "the button left down";
    const std::uint64_t released = GetTickCount64();
    PumpFor(static_cast<DWORD>(TimeSlack(3000)));
    const RECT after = standin.FrameRect();
    EXPECT_EQ(after.left, before.left) << "the table carried to the corner";
    EXPECT_EQ(after.top, before.top);
    EXPECT_FALSE(LeftButtonDown());
    std::printf("[ figure   ] button released %llu ms after xdotool was started\n",
                static_cast<unsigned long long>(released - typed));
    EXPECT_TRUE(tool.Answers(1000));
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
}

// A key that another program registered first: one notice naming it and the line that changes it; the
// other key still works.
TEST(HotKeys, AKeyAnotherProgramHoldsIsOneNotice) {
    const HWND holder = CreateWindowExW(0, L"STATIC", L"占着快捷键", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                        nullptr);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(RegisterHotKey(holder, 7, MOD_CONTROL | MOD_ALT, 'S'));
    StandinTable standin(Pinned(true));
    ASSERT_TRUE(standin.Ready());
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(WaitUntil([&] { return tray.Notices() >= 1; }, Slack(3000)));
    const std::wstring notice = tray.LastNotice();
    EXPECT_NE(notice.find(L"\n快捷键已被其他程序占用\nCtrl+Alt+S 已被另一个程序占用，不能用来结束挂机。"),
              std::wstring::npos)
        << Utf8FromWide(notice);
    EXPECT_NE(notice.find(L"[Keys] 下写一行 Stop=Ctrl+Alt+F9"), std::wstring::npos) << Utf8FromWide(notice);
    PumpFor(300);
    EXPECT_EQ(tray.Notices(), 1);
    // The start key is the tool's.
    FocusTable(standin);
    const std::uint64_t typed = GetTickCount64();
    ASSERT_TRUE(TypeOnX("ctrl+alt+a"));
    EXPECT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"挂机中") != std::wstring::npos; }, Slack(3000)))
        << Utf8FromWide(tray.Tooltip());
    EXPECT_TRUE(WaitUntil([&] { return !ClicksSince(standin, typed).empty(); }, Slack(4000))) << "play started";
    tool.PressStop();
    UnregisterHotKey(holder, 7);
    DestroyWindow(holder);
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
}

}  // namespace
}  // namespace vesk::test
