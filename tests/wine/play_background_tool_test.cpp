// Background play through the program itself, across processes as a player has it: chosen in the icon's menu
// and written down, the probe point learnt from a pin, and, where the table's picture cannot be had (Wine's
// PrintWindow does not reach into another process, as a game drawn past GDI would not show on Windows), the
// fall back to the foreground with its real clicks and its notice.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/ExpectClicks.h"

namespace vesk::test {
namespace {

const std::wstring defaultTitle = L"百人牛牛 ［ 1000入场 - 第 1 桌 ］";

// The program copied into a folder of its own under the temporary folder, removed with what it holds.
class ProgramCopy {
public:
    ProgramCopy() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"后台挂机 " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        copied_ = CopyFileW((ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(), Program().c_str(), FALSE) != FALSE;
    }
    ~ProgramCopy() {
        for (const wchar_t* name : {L"VeskAutoPlay.exe", L"VeskAutoPlay.ini", L"VeskAutoPlay.ini.new"}) {
            DeleteFileW((folder_ + L"\\" + name).c_str());
        }
        RemoveDirectoryW(folder_.c_str());
    }
    bool Ready() const { return copied_; }
    std::wstring Program() const { return folder_ + L"\\VeskAutoPlay.exe"; }
    std::wstring Settings() const { return folder_ + L"\\VeskAutoPlay.ini"; }
    bool Write(const std::string& bytes) const {
        HANDLE file = CreateFileW(Settings().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return ok && written == bytes.size();
    }

private:
    std::wstring folder_;
    bool copied_ = false;
};

// The menu's check item written down at once; the pin learns where the view shows the probe and writes that
// down too, and it stays written when the player goes back to the foreground.
TEST(BackgroundTool, ChosenInTheMenuAndKeepsThePointAPinLearnt) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.Ready());
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = true});
    ASSERT_TRUE(table.Ready());
    ToolProcess tool(copy.Program());
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(tray.ToggleBackground());
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(copy.Settings()).find("Mode=background") != std::string::npos; },
                          3000));
    EXPECT_EQ(ReadWholeFile(copy.Settings()), "\xEF\xBB\xBF[Table]\r\n[Play]\r\nMode=background\r\n");
    EXPECT_TRUE(tray.WaitForTooltip(L"Vesk棋牌挂机辅助：未开始后台挂机", 2000)) << Utf8FromWide(tray.Tooltip());

    const std::uint64_t pin = tool.PressPin();
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(copy.Settings()).find("ProbeInView") != std::string::npos; },
                          6000))
        << ReadWholeFile(copy.Settings());
    EXPECT_EQ(table.FrameRect().left, 0) << "pinned";
    EXPECT_EQ(table.FrameRect().top, 0) << "pinned";
    EXPECT_EQ(ReadWholeFile(copy.Settings()), "\xEF\xBB\xBF[Table]\r\n[Play]\r\nMode=background\r\nProbeInView=336,638\r\n");
    PumpUntil(pin + 3000);

    ASSERT_TRUE(tray.ToggleBackground());
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(copy.Settings()).find("Mode=foreground") != std::string::npos; },
                          3000));
    EXPECT_EQ(ReadWholeFile(copy.Settings()), "\xEF\xBB\xBF[Table]\r\n[Play]\r\nMode=foreground\r\nProbeInView=336,638\r\n");
    EXPECT_TRUE(tray.WaitForTooltip(L"Vesk棋牌挂机辅助：未开始挂机", 2000)) << Utf8FromWide(tray.Tooltip());
}

// 开始挂机 in background play before any pin plays nothing and says why.
TEST(BackgroundTool, WithoutAPinItPlaysNothingAndSaysSo) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.Ready());
    ASSERT_TRUE(copy.Write("[Play]\r\nMode=background\r\n"));
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool(copy.Program());
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return tray.Notices() == 1; }, 3000));
    EXPECT_NE(tray.LastNotice().find(L"后台挂机前请先点击一次窗口固定"), std::wstring::npos)
        << Utf8FromWide(tray.LastNotice());
    EXPECT_NE(tray.Tooltip().find(L"后台挂机前请先点击一次窗口固定"), std::wstring::npos) << Utf8FromWide(tray.Tooltip());
    PumpUntil(start + 2500);
    EXPECT_TRUE(ClicksSince(table, start).empty()) << "played without knowing where to look";
}

// 读不到画面时改用鼠标 in the icon's menu: the player's word written down as FallBack=mouse, and taken back.
TEST(BackgroundTool, TheMouseFallBackIsThePlayersChoiceWrittenDown) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.Ready());
    ASSERT_TRUE(copy.Write("[Table]\r\n[Play]\r\nMode=background\r\n"));
    ToolProcess tool(copy.Program());
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(tray.ToggleMouseFallBack());
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(copy.Settings()).find("FallBack=mouse\r\n") != std::string::npos; },
                          static_cast<DWORD>(TimeSlack(3000))))
        << ReadWholeFile(copy.Settings());
    ASSERT_TRUE(tray.ToggleMouseFallBack());
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(copy.Settings()).find("FallBack") == std::string::npos; },
                          static_cast<DWORD>(TimeSlack(3000))))
        << ReadWholeFile(copy.Settings());
    tool.Close();
    EXPECT_EQ(tool.Wait(5000), 0u);
}

// Tables of other processes, whose pictures Wine does not paint for PrintWindow: without the player's word
// neither table is ever pressed nor the mouse moved; both are named, with the two ways on, and the tooltip
// counts each table's rounds.
TEST(BackgroundTool, TablesWhosePicturesCannotBeReadStopWithoutTakingTheMouse) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.Ready());
    const std::wstring secondTitle = L"百人牛牛 ［ 5000入场 - 第 3 桌 ］";
    ASSERT_TRUE(copy.Write("[Table]\r\nTitle=" + Utf8FromWide(defaultTitle) + "\r\nTitle=" + Utf8FromWide(secondTitle) +
                           "\r\n[Play]\r\nMode=background\r\nProbeInView=336,638\r\n"));
    StandinTable first(Pinned(true));
    StandinTable second({.at = {760, 100}, .armed = true, .title = secondTitle});
    ASSERT_TRUE(first.Ready() && second.Ready());
    ToolProcess tool(copy.Program());
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    SetCursorPos(1000, 700);
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return tray.Notices() >= 2; }, static_cast<DWORD>(TimeSlack(8000))))
        << Utf8FromWide(tray.LastNotice());
    PumpFor(static_cast<DWORD>(TimeSlack(3000)));
    EXPECT_NE(tray.LastNotice().find(L"鼠标没有被动过"), std::wstring::npos) << Utf8FromWide(tray.LastNotice());
    EXPECT_NE(tray.LastNotice().find(L"读不到画面时改用鼠标"), std::wstring::npos);
    EXPECT_TRUE(ClicksSince(first, start).empty()) << DescribeClicks(ClicksSince(first, start), start);
    EXPECT_TRUE(ClicksSince(second, start).empty()) << DescribeClicks(ClicksSince(second, start), start);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 1000);
    EXPECT_EQ(cursor.y, 700);
    EXPECT_NE(tray.Tooltip().find(L"1000场第1桌 0局，5000场第3桌 0局"), std::wstring::npos) << Utf8FromWide(tray.Tooltip());
    EXPECT_NE(tray.Tooltip().find(L"后台挂机中，0 张游戏桌"), std::wstring::npos) << Utf8FromWide(tray.Tooltip());
    tool.PressStop();
}

// With FallBack=mouse, the player's word: the notice names the table and says the mouse is used, and that
// table is played in the foreground, pinned, with real clicks.
TEST(BackgroundTool, ATableWhosePictureCannotBeReadFallsBackToTheForeground) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.Ready());
    ASSERT_TRUE(copy.Write("[Table]\r\nTitle=" + Utf8FromWide(defaultTitle) +
                           "\r\n[Play]\r\nMode=background\r\nProbeInView=336,638\r\nFallBack=mouse\r\n"));
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    ToolProcess tool(copy.Program());
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return tray.LastNotice().find(L"无法后台读取") != std::wstring::npos; }, 6000))
        << Utf8FromWide(tray.LastNotice());
    EXPECT_NE(tray.LastNotice().find(L"无法后台读取“" + defaultTitle + L"”"), std::wstring::npos);
    EXPECT_NE(tray.LastNotice().find(L"马上改用鼠标点击"), std::wstring::npos);
    ASSERT_TRUE(WaitUntil([&] { return ClicksSince(table, start).size() >= 2; }, 5000)) << "no round in the foreground";
    const std::vector<TableClick> clicks = ClicksSince(table, start);
    EXPECT_EQ(clicks[0].press.view.x, 616);
    EXPECT_EQ(clicks[0].press.view.y, 616);
    EXPECT_EQ(clicks[1].press.view.y, 386);
    EXPECT_FALSE(clicks[0].press.posted) << "a fallen back table is clicked with the mouse";
    EXPECT_NE(tray.Tooltip().find(L"后台挂机中，1 张游戏桌"), std::wstring::npos) << Utf8FromWide(tray.Tooltip());
    EXPECT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"已点击 1 局") != std::wstring::npos; }, 2000))
        << Utf8FromWide(tray.Tooltip());
    EXPECT_NE(tray.Tooltip().find(L"1000场第1桌 1局"), std::wstring::npos) << "the mouse's round is the table's";
    // 结束挂机 ends the fallen back run as any other.
    table.Disarm();
    tool.PressStop();
    PumpFor(500);
    const std::uint64_t stopped = GetTickCount64();
    table.Arm();
    PumpFor(4000);
    EXPECT_TRUE(ClicksSince(table, stopped).empty()) << DescribeClicks(ClicksSince(table, stopped), stopped);
}

}  // namespace
}  // namespace vesk::test
