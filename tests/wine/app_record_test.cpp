// The record of play on disk: what the program itself writes beside a copy of itself while it plays, what it
// does when the record cannot be written, 查看记录 from the icon's menu, and the writer's own file rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/PlayRecorder.h"
#include "automation/core/PlayRecord.h"
#include "automation/core/Timeline.h"
#include "harness/CoverProcess.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/AppDataIn.h"
#include "tests/wine/support/ExpectClicks.h"
#include "tests/wine/support/TempFolder.h"

namespace vesk::test {
namespace {

using namespace automation;

std::wstring Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string name = DayFileName({now.wYear, now.wMonth, now.wDay});
    return {name.begin(), name.end()};
}

std::string U(const char* gbk) { return Utf8FromWide(WideFromGbk(gbk)); }

struct RecordFile {
    bool bom = false;
    bool crlf = true;  // every line ends in CR LF
    std::vector<std::string> lines;  // UTF-8, without their ends
};

RecordFile ReadRecord(const std::wstring& path) {
    std::string bytes = ReadWholeFile(path);
    RecordFile file;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        file.bom = true;
        bytes.erase(0, 3);
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos || line.empty() || line.back() != '\r') file.crlf = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file.lines.push_back(line);
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return file;
}

// The table's and the event's fields of each line whose time field is a clock; notices apart.
struct Fields {
    std::vector<std::string> events;   // "table<tab>what"
    std::vector<std::string> notices;  // the same, for 提示： and 已解除： lines
    std::vector<std::string> malformed;
};

Fields Split(const RecordFile& file) {
    static const std::regex clock("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\t[^\t]+\t[^\t]+$");
    Fields fields;
    for (const std::string& line : file.lines) {
        if (!std::regex_match(line, clock)) {
            fields.malformed.push_back(line);
            continue;
        }
        const std::string rest = line.substr(9);
        const std::string what = rest.substr(rest.find('\t') + 1);
        const bool notice = what.rfind(U("提示："), 0) == 0 || what.rfind(U("已解除："), 0) == 0;
        (notice ? fields.notices : fields.events).push_back(rest);
    }
    return fields;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

const std::string table = Utf8FromWide(L"百人牛牛 ［ 1000入场 - 第 1 桌 ］");

// The number in the tooltip's "跳过点击 N 次", 0 where it has none.
int SkippedInTooltip(const std::wstring& tooltip) {
    const std::wstring words = L"跳过点击 ";
    const std::size_t at = tooltip.find(words);
    return at == std::wstring::npos ? 0 : static_cast<int>(std::wcstol(tooltip.c_str() + at + words.size(), nullptr, 10));
}

// Two rounds, presses held back by a window over the second spot, and 结束挂机: exactly those events in
// today's file beside the program, in UTF-8 with its mark and CR LF, then the summary and the program's end.
TEST(RecordOfPlay, TheProgramWritesRoundsAHeldBackPressAndTheEndWithItsSummary) {
    TempFolder folder(L"记录");
    const std::wstring program = folder / L"VeskAutoPlay.exe";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(), program.c_str(), FALSE));
    StandinTable standin(Pinned(true));
    ASSERT_TRUE(standin.Ready());
    auto cover = std::make_unique<CoverProcess>(RECT{secondClickPoint.x - 30, secondClickPoint.y - 30,
                                                     secondClickPoint.x + 30, secondClickPoint.y + 30});
    ASSERT_TRUE(cover->Ready());
    int heldBack = 0;
    std::uint64_t played = 0;
    {
        ToolProcess tool(program);
        ASSERT_TRUE(tool.Ready());
        ToolTray tray(tool);
        const std::uint64_t start = tool.PressStart();
        ASSERT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"跳过点击 1 次") != std::wstring::npos; },
                              static_cast<DWORD>(TimeSlack(3000))))
            << Utf8FromWide(tray.Tooltip());
        ASSERT_TRUE(cover->Close());
        // The check at the start holds back the second press, the tick at 2 s plays the first round and the
        // first after the rest the second. Where the cover outlives that tick (an emulated machine is slow to
        // close it), its second press is held back too and the next tick plays the round: the record must then
        // name each press the program counted as held back, however many.
        ASSERT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"已点击 2 局") != std::wstring::npos; },
                              static_cast<DWORD>(TimeSlack(30000))))
            << Utf8FromWide(tray.Tooltip()) << "\n" << DescribeClicks(ClicksSince(standin, start), start);
        heldBack = SkippedInTooltip(tray.Tooltip());
        played = tool.PressStop() - start;
        ASSERT_TRUE(WaitUntil([&] { return tray.Tooltip().find(L"已结束挂机") != std::wstring::npos; }, 2000));
        EXPECT_EQ(SkippedInTooltip(tray.Tooltip()), heldBack) << Utf8FromWide(tray.Tooltip());
        tool.Close();
        ASSERT_EQ(tool.Wait(5000), 0u);
    }
    ASSERT_GE(heldBack, 1);
    const RecordFile file = ReadRecord(folder / (L"记录\\" + Today()));
    EXPECT_TRUE(file.bom);
    EXPECT_TRUE(file.crlf);
    const Fields fields = Split(file);
    EXPECT_TRUE(fields.malformed.empty()) << Joined(fields.malformed);
    const std::size_t n = static_cast<std::size_t>(heldBack);
    ASSERT_EQ(fields.events.size(), 7 + n) << heldBack << " held back:" << Joined(fields.events);
    EXPECT_EQ(fields.events[0], "-\t" + U("程序启动，版本 ") + "1.0.0");
    EXPECT_EQ(fields.events[1], table + "\t" + U("开始挂机"));
    for (std::size_t i = 2; i < 2 + n; ++i)
        EXPECT_EQ(fields.events[i], table + "\t" + U("已跳过点击：另一个窗口挡住了游戏桌（窗口“聊天窗口”）"));
    EXPECT_EQ(fields.events[2 + n], table + "\t" + U("点击了一局：(616, 616) (616, 386)"));
    EXPECT_EQ(fields.events[3 + n], fields.events[2 + n]);
    EXPECT_EQ(fields.events[4 + n], table + "\t" + U("结束挂机：你点击了结束挂机"));
    // The summary: two rounds, the time from 开始挂机 to 结束挂机 as this test measured it (the buttons' messages
    // may each wait a little), and every press held back.
    const std::string& summary = fields.events[5 + n];
    const std::string begins = table + "\t" + U("本次挂机 2 局，用时 0:"),
                      ends = U("，未点击 ") + std::to_string(heldBack) + U(" 次");
    ASSERT_EQ(summary.rfind(begins, 0), 0u) << summary;
    ASSERT_EQ(summary.size(), begins.size() + 5 + ends.size()) << summary;
    EXPECT_EQ(summary.substr(begins.size() + 5), ends) << summary;
    const std::string minutesSeconds = summary.substr(begins.size(), 5);
    ASSERT_TRUE(std::regex_match(minutesSeconds, std::regex("[0-5][0-9]:[0-5][0-9]"))) << summary;
    const int seconds = std::stoi(minutesSeconds.substr(0, 2)) * 60 + std::stoi(minutesSeconds.substr(3));
    EXPECT_LE(seconds, static_cast<int>(played / 1000) + 2) << summary << ", played about " << played << " ms";
    EXPECT_GE(seconds, static_cast<int>(played / 1000) - 3) << summary << ", played about " << played << " ms";
    EXPECT_EQ(fields.events[6 + n], "-\t" + U("程序结束：主窗口已关闭"));
    // The notice of the window in the way, raised and then over once both presses came through.
    const std::string skipped = table + "\t" + U("提示：已跳过点击：另一个窗口挡住了游戏桌");
    const std::string over = table + "\t" + U("已解除：已跳过点击：另一个窗口挡住了游戏桌");
    const auto raisedAt = std::find(fields.notices.begin(), fields.notices.end(), skipped);
    ASSERT_NE(raisedAt, fields.notices.end()) << Joined(fields.notices);
    EXPECT_NE(std::find(raisedAt, fields.notices.end(), over), fields.notices.end()) << Joined(fields.notices);
}

// Neither the program's folder nor the application data folder can take the record: one notice naming the
// path and Windows' error, and play goes on.
TEST(RecordOfPlay, ARecordThatCannotBeWrittenIsOneNoticeAndPlayGoesOn) {
    TempFolder folder(L"记录不可写");
    TempFolder appData(L"记录不可写 应用数据");
    AppDataIn redirected(appData.Path());
    const std::wstring program = folder / L"VeskAutoPlay.exe";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(), program.c_str(), FALSE));
    // A file where each folder 记录 would go.
    CreateDirectoryW((appData / L"VeskAutoPlay").c_str(), nullptr);
    for (const std::wstring& blocked : {folder / L"记录", appData / L"VeskAutoPlay\\记录"}) {
        HANDLE file = CreateFileW(blocked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    StandinTable standin(Pinned(true));
    ASSERT_TRUE(standin.Ready());
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(WaitUntil([&] { return tray.Notices() == 1; }, 3000)) << Utf8FromWide(tray.LastNotice());
    const std::wstring notice = tray.LastNotice();
    EXPECT_NE(notice.find(L"\n无法写入记录\n"), std::wstring::npos) << Utf8FromWide(notice);
    EXPECT_NE(notice.find(L"挂机记录写不进“" + folder.Path() + L"\\记录\\" + Today() + L"”（Windows 错误 "),
              std::wstring::npos)
        << Utf8FromWide(notice);
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return ClicksSince(standin, start).size() >= 2; }, 3000)) << "play goes on";
    ExpectOneRound(standin, start);
    tool.PressStop();
    PumpFor(300);
    EXPECT_EQ(tray.Notices(), 1) << "said once: " << Utf8FromWide(tray.LastNotice());
    tool.Close();
    EXPECT_EQ(tool.Wait(5000), 0u);
}

// Notepad from the system folder, on today's file: seen from the outside as its window.
TEST(RecordOfPlay, ShowRecordOpensTodaysFileInNotepad) {
    TempFolder folder(L"查看记录");
    const std::wstring program = folder / L"VeskAutoPlay.exe";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(), program.c_str(), FALSE));
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    const std::wstring file = folder / (L"记录\\" + Today());
    ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }, 3000));
    ASSERT_TRUE(tray.ShowRecord());
    const std::wstring name = Today();
    HWND notepad = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            notepad = FindWindowW(L"Notepad", nullptr);
            wchar_t title[256] = {};
            if (notepad) GetWindowTextW(notepad, title, 256);
            return notepad && std::wstring(title).find(name.substr(0, 10)) != std::wstring::npos;
        },
        10000))
        << "no Notepad window on " << Utf8FromWide(name);
    DWORD processId = 0;
    GetWindowThreadProcessId(notepad, &processId);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    tool.Close();
    EXPECT_EQ(tool.Wait(5000), 0u);
}

// The writer on a folder with an old day file, a file of the player's and today's file torn by a power cut:
// the old day goes, the rest stays, and the next line starts on a line of its own.
TEST(RecordWriter, OldDaysGoATornLineIsEndedAndThePlayersFilesStay) {
    TempFolder folder(L"记录文件");
    const std::wstring records = folder / L"记录";
    CreateDirectoryW(records.c_str(), nullptr);
    const std::string torn = "\xEF\xBB\xBF" "08:00:00\t-\t" + U("程序启动，版本 1.0.0") + "\r\n08:00:05\t-\t\xE7\xA8";
    auto write = [](const std::wstring& path, const std::string& bytes) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    };
    write(records + L"\\2000-01-01.txt", "old");
    write(records + L"\\我的笔记.txt", "mine");
    write(records + L"\\" + Today(), torn);
    {
        PlayRecorder recorder({folder.Path()}, "9.9.9");
        recorder.ExitChosen();
        recorder.End(recorder.EndReason(), 5000);
        EXPECT_EQ(recorder.TodayFile(), records + L"\\" + Today());
    }
    EXPECT_EQ(GetFileAttributesW((records + L"\\2000-01-01.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(records + L"\\我的笔记.txt"), "mine");
    const std::string bytes = ReadWholeFile(records + L"\\" + Today());
    ASSERT_EQ(bytes.rfind(torn + "\r\n", 0), 0u) << bytes;
    const RecordFile file = ReadRecord(records + L"\\" + Today());
    ASSERT_EQ(file.lines.size(), 4u);
    EXPECT_EQ(file.lines[1], "08:00:05\t-\t\xE7\xA8") << "the torn line, kept as it was, on a line of its own";
    EXPECT_EQ(file.lines[2].substr(8), "\t-\t" + U("程序启动，版本 ") + "9.9.9");
    EXPECT_EQ(file.lines[3].substr(8), "\t-\t" + U("程序结束：从图标菜单退出"));
    EXPECT_TRUE(file.crlf);
}

// A writer stuck on the disk holds up nobody: every event returns, and the program's end waits only as long as
// it was told.
TEST(RecordWriter, AStuckWriterHoldsUpNoEvent) {
    TempFolder folder(L"记录卡住");
    PlayRecorder::HoldWriterForTests(true);
    {
        PlayRecorder recorder({folder.Path()}, "9.9.9");
        // Were an event to wait for the writer, this would never return.
        for (int i = 0; i < 10000; ++i) recorder.RoundClicked();
        recorder.End(ProgramEnd::Closed, 300);
        PlayRecorder::HoldWriterForTests(false);
    }
}

}  // namespace
}  // namespace vesk::test
