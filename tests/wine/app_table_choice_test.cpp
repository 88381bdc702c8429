// Choosing the table under Wine: which windows count as open tables, the icon's menu read back, the choice
// written to VeskAutoPlay.ini (or under %APPDATA%), every settings file read through the program's own path,
// and the real program beside stand-in tables with other titles, before and after a restart.
#include <gtest/gtest.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/TableChoice.h"
#include "app/Tray.h"
#include "app/TrayIcon.h"
#include "automation/core/TableTitles.h"
#include "automation/win/GameWindows.h"
#include "runtime/win/TextConvert.h"
#include "automation/core/PlayRecord.h"
#include "tests/wine/support/ExpectClicks.h"
#include "tests/wine/support/AppDataIn.h"
#include "tests/wine/support/TempFolder.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"

namespace vesk::test {
namespace {

const std::wstring table2 = L"百人牛牛 ［ 1000入场 - 第 2 桌 ］";
const std::wstring room5000 = L"百人牛牛 ［ 5000入场 - 第 1 桌 ］";
const std::wstring defaultTitle = L"百人牛牛 ［ 1000入场 - 第 1 桌 ］";

using Folder = TempFolder;

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Utf8(const std::wstring& wide) { return Utf8FromWide(wide); }
std::string Gbk(const std::wstring& wide) { return GbkFromWide(wide); }

// ---- which windows are open tables, against windows of this process ----

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class FakeTable {
public:
    FakeTable(const std::wstring& title, bool visible, const wchar_t* viewTitle) {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = PlainProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VeskGameFrameClass";
            RegisterClassW(&wc);
            wc.lpszClassName = L"AfxFrameOrView70u";
            RegisterClassW(&wc);
            return true;
        }();
        (void)registered;
        frame_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"VeskGameFrameClass", title.c_str(), WS_POPUP, 2000, 2000, 50, 50,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (viewTitle) {
            CreateWindowExW(0, L"AfxFrameOrView70u", viewTitle, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
        }
        if (visible) ShowWindow(frame_, SW_SHOWNOACTIVATE);
    }
    ~FakeTable() { DestroyWindow(frame_); }
    FakeTable(const FakeTable&) = delete;
    FakeTable& operator=(const FakeTable&) = delete;

private:
    HWND frame_ = nullptr;
};

TEST(OpenTables, VisibleFramesWithTheirViewTitledAsTheyAre) {
    const std::wstring of255(255, L'桌'), of256(256, L'桌');
    struct Case {
        const char* name;
        std::wstring title;
        bool visible;
        bool view;
        std::wstring viewTitle;  // empty: the frame's
        bool listed;
    };
    const Case cases[] = {
        {"another table", table2, true, true, L"", true},
        {"255 characters", of255, true, true, L"", true},
        {"256 characters", of256, true, true, L"", false},
        {"hidden", room5000, false, true, L"", false},
        {"no view", L"无视图的桌", true, false, L"", false},
        {"a view of another title", L"标题不同的桌", true, true, L"别的标题", false},
        {"a character GBK has not", L"桌 \U0001F600", true, true, L"", false},
        {"a tab", L"桌\t1", true, true, L"", false},
    };
    std::vector<std::unique_ptr<FakeTable>> tables;
    for (const Case& c : cases) {
        const std::wstring& view = c.viewTitle.empty() ? c.title : c.viewTitle;
        tables.push_back(std::make_unique<FakeTable>(c.title, c.visible, c.view ? view.c_str() : nullptr));
    }
    const std::vector<Text> open = automation::OpenTableTitles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool listed = std::find(open.begin(), open.end(), GbkFromWide(c.title)) != open.end();
        EXPECT_EQ(listed, c.listed);
    }
    FakeTable untitled(L"", true, L"");
    EXPECT_EQ(automation::OpenTableTitles().size(), open.size()) << "an untitled frame is no table";
}

// ---- every kind of settings file, read through the program's own path from a folder named in Chinese ----

TEST(TableChoiceFiles, EachFileYieldsItsTableOrTheDefaultWithANotice) {
    Folder folder(L"读取");
    const std::string bom = "\xEF\xBB\xBF";
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : L"[table]\r\ntitle=" + room5000 + L"\r\n") {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    struct Case {
        const char* name;
        std::string file;
        std::wstring title;  // the table in use
        std::string noticeSays;  // UTF-8; empty: no notice
    };
    const Case cases[] = {
        {"UTF-8 with a BOM", bom + "[Table]\r\nTitle=" + Utf8(table2) + "\r\n", table2, ""},
        {"UTF-8 without one", "[Table]\nTitle=" + Utf8(table2) + "\n", table2, ""},
        {"UTF-16LE", utf16, room5000, ""},
        {"GBK, upper case, a comment", "; 选择\r\n[TABLE]\r\nTITLE=" + Gbk(room5000) + "\r\n", room5000, ""},
        {"a character GBK has not", bom + "[Table]\r\nTitle=\xF0\x9F\x98\x80\r\n", defaultTitle,
         "第 2 行：游戏桌标题里有 GBK 编码没有的字符"},
        {"empty title", bom + "[Table]\r\n\r\nTitle=\r\n", defaultTitle, "第 3 行：游戏桌标题是空的"},
        {"a megabyte", std::string(1 << 20, ';'), defaultTitle, "：文件大于 64 KB"},
        {"no key", bom + "[Table]\r\n", defaultTitle, ""},
    };
    const std::wstring ini = folder / L"VeskAutoPlay.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(ini, c.file));
        const ULONGLONG start = GetTickCount64();
        TableChoice choice({ini, folder / L"VeskAutoPlay\\VeskAutoPlay.ini"});
        const ULONGLONG took = GetTickCount64() - start;
        EXPECT_EQ(WideFromGbk(choice.Title()), c.title);
        const auto notice = choice.TakeStartupNotice();
        ASSERT_EQ(notice.has_value(), !c.noticeSays.empty());
        if (notice) {
            const std::wstring text = WideFromGbk(notice->text);
            EXPECT_NE(text.find(L"“" + ini + L"”"), std::wstring::npos) << Utf8(text);
            EXPECT_NE(text.find(WideFromUtf8(c.noticeSays)), std::wstring::npos) << Utf8(text);
            if (c.file.size() > 100000) std::printf("[ figure   ] a 1 MB settings file refused in %llu ms\n", took);
        }
    }
    // A file that cannot be opened: here a folder where the file should be.
    DeleteFileW(ini.c_str());
    ASSERT_TRUE(CreateDirectoryW((folder / L"VeskAutoPlay").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(folder / L"VeskAutoPlay\\VeskAutoPlay.ini", "[Table]\r\nTitle=" + Gbk(table2)));
    TableChoice fromAppData({ini, folder / L"VeskAutoPlay\\VeskAutoPlay.ini"});
    EXPECT_EQ(WideFromGbk(fromAppData.Title()), table2) << "none beside the program: the APPDATA one is read";
}

// One bad line of the file costs that line only: background play, its point and the other tables stay, the
// notice names the line and what was kept, and the next save writes everything that was read.
TEST(TableChoiceFiles, ABadFirstTitleCostsThatLineOnly) {
    Folder folder(L"一行");
    const std::string bom = "\xEF\xBB\xBF";
    const std::wstring ini = folder / L"VeskAutoPlay.ini";
    ASSERT_TRUE(WriteBytes(ini, bom + "[Table]\r\nTitle=\r\nTitle=" + Utf8(table2) + "\r\nTitle=\xF0\x9F\x98\x80\r\nTitle=" +
                                    Utf8(room5000) + "\r\n[Play]\r\nMode=background\r\nProbeInView=336,638\r\n"));
    TableChoice choice({ini, folder / L"VeskAutoPlay\\VeskAutoPlay.ini"});
    EXPECT_EQ(WideFromGbk(choice.Title()), table2);
    ASSERT_EQ(choice.Titles().size(), 2u);
    EXPECT_EQ(WideFromGbk(choice.Titles()[1]), room5000);
    EXPECT_EQ(choice.Mode(), automation::PlayMode::Background);
    ASSERT_TRUE(choice.ProbeInView().has_value());
    const auto notice = choice.TakeStartupNotice();
    ASSERT_TRUE(notice.has_value());
    const std::wstring text = WideFromGbk(notice->text);
    EXPECT_NE(text.find(L"第 2 行：游戏桌标题是空的，这一行没有读取。"), std::wstring::npos) << Utf8(text);
    EXPECT_NE(text.find(L"其余的设置照旧（游戏桌 2 张，后台挂机）"), std::wstring::npos) << Utf8(text);
    // A save keeps all of it.
    EXPECT_FALSE(choice.Toggle(GbkFromWide(defaultTitle)));
    const TableChoice again({ini, folder / L"VeskAutoPlay\\VeskAutoPlay.ini"});
    EXPECT_EQ(again.Mode(), automation::PlayMode::Background);
    EXPECT_TRUE(again.ProbeInView().has_value());
    EXPECT_EQ(again.Titles().size(), 3u);
    TableChoice reread({ini, folder / L"VeskAutoPlay\\VeskAutoPlay.ini"});
    EXPECT_FALSE(reread.TakeStartupNotice().has_value()) << "the bad lines went with the save";
}

TEST(TableChoiceFiles, ChoosingWritesBesideTheProgramOrElseUnderAppData) {
    Folder folder(L"写入");
    const std::wstring beside = folder / L"VeskAutoPlay.ini";
    const std::wstring appData = folder / L"VeskAutoPlay\\VeskAutoPlay.ini";
    {
        TableChoice choice({beside, appData});
        EXPECT_FALSE(choice.Choose(GbkFromWide(defaultTitle))) << "the default with no file: nothing to write";
        EXPECT_FALSE(Exists(beside));
        EXPECT_FALSE(choice.Choose(GbkFromWide(table2)));
        EXPECT_EQ(ReadWholeFile(beside), "\xEF\xBB\xBF[Table]\r\nTitle=" + Utf8(table2) + "\r\n");
        EXPECT_FALSE(Exists(beside + L".new"));
    }
    EXPECT_EQ(WideFromGbk(TableChoice({beside, appData}).Title()), table2) << "read back at the next start";
    {
        TableChoice choice({beside, appData});
        EXPECT_FALSE(choice.Choose(GbkFromWide(defaultTitle)));
        EXPECT_EQ(ReadWholeFile(beside), "\xEF\xBB\xBF[Table]\r\n") << "the default removes the key";
    }
    // A folder that cannot be written: here one that does not exist. The notice says where the choice went.
    const std::wstring nowhere = folder / L"不存在\\VeskAutoPlay.ini";
    {
        TableChoice choice({nowhere, appData});
        const auto notice = choice.Choose(GbkFromWide(room5000));
        EXPECT_EQ(ReadWholeFile(appData), "\xEF\xBB\xBF[Table]\r\nTitle=" + Utf8(room5000) + "\r\n");
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(WideFromGbk(notice->title), L"游戏桌的选择已保存到应用数据文件夹");
        const std::wstring text = WideFromGbk(notice->text);
        EXPECT_NE(text.find(L"（系统错误 3），这次的选择保存在“" + appData + L"”，下次启动时读取它。"), std::wstring::npos)
            << Utf8(text);
    }
    {
        TableChoice choice({nowhere, folder / L"不存在\\也不存在\\VeskAutoPlay.ini"});
        const auto notice = choice.Choose(GbkFromWide(room5000));
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(WideFromGbk(notice->title), L"无法保存游戏桌的选择");
        EXPECT_EQ(WideFromGbk(choice.Title()), room5000) << "the choice holds until the program ends";
    }
}

void SetWriteTime(const std::wstring& path, std::uint64_t fileTime) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME time{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

std::string IniFor(const std::wstring& title) { return "\xEF\xBB\xBF[Table]\r\nTitle=" + Utf8(title) + "\r\n"; }

TEST(TableChoiceFiles, WithBothFilesTheOneWrittenLastIsReadAndAStaleNewOneNever) {
    Folder folder(L"两个文件");
    const std::wstring beside = folder / L"VeskAutoPlay.ini";
    const std::wstring appData = folder / L"VeskAutoPlay\\VeskAutoPlay.ini";
    ASSERT_TRUE(CreateDirectoryW((folder / L"VeskAutoPlay").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(beside, IniFor(table2)));
    ASSERT_TRUE(WriteBytes(appData, IniFor(room5000)));
    constexpr std::uint64_t monday = 133'000'000'000'000'000, minute = 600'000'000;
    SetWriteTime(beside, monday);
    SetWriteTime(appData, monday + minute);
    EXPECT_EQ(WideFromGbk(TableChoice({beside, appData}).Title()), room5000) << "the APPDATA file is newer";
    SetWriteTime(beside, monday + 2 * minute);
    EXPECT_EQ(WideFromGbk(TableChoice({beside, appData}).Title()), table2) << "the file beside the program is newer";

    // An interrupted save leaves a .new, newer than both and half written: never read, and the next save
    // replaces it even when it is read-only.
    ASSERT_TRUE(WriteBytes(beside + L".new", "\xEF\xBB\xBF[Table]\r\nTitle=" + Utf8(room5000).substr(0, 7)));
    ASSERT_TRUE(SetFileAttributesW((beside + L".new").c_str(), FILE_ATTRIBUTE_READONLY));
    TableChoice choice({beside, appData});
    EXPECT_EQ(WideFromGbk(choice.Title()), table2);
    EXPECT_FALSE(choice.TakeStartupNotice().has_value());
    EXPECT_FALSE(choice.Choose(GbkFromWide(defaultTitle)));
    EXPECT_EQ(ReadWholeFile(beside), "\xEF\xBB\xBF[Table]\r\n");
    EXPECT_FALSE(Exists(beside + L".new"));
    EXPECT_EQ(WideFromGbk(TableChoice({beside, appData}).Title()), defaultTitle)
        << "the default just saved beside the program is newer than the APPDATA file";
}

TEST(TableChoiceFiles, TheNewFileIsFlushedBeforeItReplacesTheOldOne) {
    Folder folder(L"落盘");
    const std::wstring beside = folder / L"VeskAutoPlay.ini";
    std::vector<std::string> calls;
    TableChoice::FileCalls real;
    TableChoice::FileCalls recorded;
    recorded.flush = [&](HANDLE file) {
        // What is flushed is the whole new content, in the .new file, before it has the name.
        LARGE_INTEGER size{};
        GetFileSizeEx(file, &size);
        calls.push_back("flush " + std::to_string(size.QuadPart) + (Exists(beside + L".new") ? " .new" : ""));
        return real.flush(file);
    };
    recorded.replace = [&](const wchar_t* replaced, const wchar_t* replacement) {
        calls.push_back("replace " + Utf8(replaced).substr(Utf8(replaced).rfind('\\') + 1) + " with " +
                        Utf8(replacement).substr(Utf8(replacement).rfind('\\') + 1));
        return real.replace(replaced, replacement);
    };
    recorded.move = [&](const wchar_t* from, const wchar_t* to) {
        calls.push_back("move " + Utf8(from).substr(Utf8(from).rfind('\\') + 1) + " to " +
                        Utf8(to).substr(Utf8(to).rfind('\\') + 1));
        return real.move(from, to);
    };
    TableChoice choice({beside, folder / L"VeskAutoPlay\\VeskAutoPlay.ini"}, recorded);
    const std::string first = IniFor(table2), second = IniFor(room5000);
    EXPECT_FALSE(choice.Choose(GbkFromWide(table2)));
    EXPECT_EQ(calls, (std::vector<std::string>{"flush " + std::to_string(first.size()) + " .new",
                                               "move VeskAutoPlay.ini.new to VeskAutoPlay.ini"}))
        << "no old file: moved into place";
    calls.clear();
    // Over an old file, even one the player hid: ReplaceFile, which on Windows keeps the old file's attributes
    // and security. Wine's ReplaceFile does not carry them over, so only the call is checked here.
    ASSERT_TRUE(SetFileAttributesW(beside.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(choice.Choose(GbkFromWide(room5000)));
    EXPECT_EQ(calls, (std::vector<std::string>{"flush " + std::to_string(second.size()) + " .new",
                                               "replace VeskAutoPlay.ini with VeskAutoPlay.ini.new"}));
    EXPECT_EQ(ReadWholeFile(beside), second);
    EXPECT_FALSE(Exists(beside + L".new"));

    // A flush that fails leaves the old choice in place and tries under %APPDATA%.
    calls.clear();
    recorded.flush = [&](HANDLE) {
        calls.push_back("flush");
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    };
    TableChoice failing({beside, folder / L"不存在\\VeskAutoPlay.ini"}, recorded);
    const auto notice = failing.Choose(GbkFromWide(defaultTitle));
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(WideFromGbk(notice->title), L"无法保存游戏桌的选择");
    EXPECT_EQ(calls, (std::vector<std::string>{"flush", "flush"}))
        << "in each place the save stops at its failed flush: nothing replaced, nothing moved";
    EXPECT_EQ(ReadWholeFile(beside), second);
    EXPECT_FALSE(Exists(beside + L".new"));
}

// The shell's folder, whatever the environment says: a parent process may have set APPDATA to anything.
TEST(TableChoiceFiles, AppDataIsTheShellsFolderNotTheEnvironments) {
    wchar_t* known = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known), S_OK);
    const std::wstring expected = std::wstring(known) + L"\\VeskAutoPlay\\VeskAutoPlay.ini";
    CoTaskMemFree(known);
    wchar_t old[MAX_PATH * 2] = {};
    const bool hadOld = GetEnvironmentVariableW(L"APPDATA", old, MAX_PATH * 2) > 0;
    SetEnvironmentVariableW(L"APPDATA", L"C:\\elsewhere");
    const TableChoice::Files files = TableChoice::ProgramFiles();
    SetEnvironmentVariableW(L"APPDATA", hadOld ? old : nullptr);
    EXPECT_EQ(files.appData, expected);
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folderOfProgram = program;
    folderOfProgram.resize(folderOfProgram.find_last_of(L'\\'));
    EXPECT_EQ(files.besideProgram, folderOfProgram + L"\\VeskAutoPlay.ini");
}

// ---- the icon's menu, read back from the real tray in this process, beside stand-in tables ----

struct MenuItem {
    std::wstring text;
    bool checked = false;
    bool grayed = false;
    bool popup = false;
};

std::vector<MenuItem> ReadMenu(HMENU menu) {
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[512] = {};
        MENUITEMINFOW info{sizeof info};
        info.fMask = MIIM_STRING | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
        info.dwTypeData = text;
        info.cch = 512;
        GetMenuItemInfoW(menu, i, TRUE, &info);
        if (info.fType & MFT_SEPARATOR) continue;
        items.push_back({text, (info.fState & MFS_CHECKED) != 0, (info.fState & MFS_GRAYED) != 0, info.hSubMenu != nullptr});
    }
    return items;
}

std::string Describe(const std::vector<MenuItem>& items) {
    std::string text;
    for (const MenuItem& item : items) text += Utf8(item.text) + (item.checked ? " [x]" : "") + " | ";
    return text;
}

struct MenuRead {
    std::vector<MenuItem> top, tables;
};

// On a thread of its own while the menu is open: reads it once it shows, then closes it without a choice.
DWORD WINAPI ReadOpenMenu(void* parameter) {
    auto* out = static_cast<MenuRead*>(parameter);
    HWND menuWindow = WaitForWindow([] {
        HWND found = FindProcessWindow(GetCurrentProcessId(), L"#32768");
        return found && IsWindowVisible(found) ? found : nullptr;
    });
    if (!menuWindow) return 1;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    out->top = ReadMenu(menu);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) out->tables = ReadMenu(sub);
    }
    PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    return 0;
}

// The tray's menu as the shell's right click opens it: its items, "--", then the items of 选择游戏桌.
std::vector<MenuItem> TrayMenuOf(HWND trayWindow) {
    MenuRead read;
    HANDLE reader = CreateThread(nullptr, 0, ReadOpenMenu, &read, 0, nullptr);
    SendMessageW(trayWindow, trayIconMessage, 1, WM_RBUTTONUP);  // returns when the menu has closed
    WaitForSingleObject(reader, 5000);
    CloseHandle(reader);
    std::vector<MenuItem> all = read.top;
    all.push_back({L"--"});
    all.insert(all.end(), read.tables.begin(), read.tables.end());
    return all;
}

TEST(TableMenu, ListsTheOpenTablesAfterTheDefaultAndChecksTheOneInUse) {
    Folder folder(L"菜单");
    StandinTable second({.at = {100, 100}, .title = L"百人牛牛 ［ 1000入场 - 第 10 桌 ］"});
    StandinTable first({.at = {150, 150}, .title = table2});
    ASSERT_TRUE(second.Ready() && first.Ready());
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    TableChoice choice({folder / L"VeskAutoPlay.ini", folder / L"VeskAutoPlay\\VeskAutoPlay.ini"});
    {
        Tray tray(GetModuleHandleW(nullptr), owner, &choice);
        std::vector<MenuItem> items = TrayMenuOf(tray.Window());
        ASSERT_EQ(items.size(), 7u) << Describe(items);
        EXPECT_EQ(items[0].text, L"显示主窗口");
        EXPECT_EQ(items[1].text, L"选择游戏桌");
        EXPECT_TRUE(items[1].popup);
        EXPECT_EQ(items[2].text, L"退出");
        EXPECT_EQ(items[4].text, defaultTitle + L"（默认）");
        EXPECT_TRUE(items[4].checked) << "the default in use, though it is not open";
        EXPECT_EQ(items[5].text, table2);
        EXPECT_EQ(items[6].text, L"百人牛牛 ［ 1000入场 - 第 10 桌 ］");
        EXPECT_FALSE(items[5].checked || items[6].checked);

        choice.Choose(GbkFromWide(table2));
        items = TrayMenuOf(tray.Window());
        ASSERT_EQ(items.size(), 7u) << Describe(items);
        EXPECT_FALSE(items[4].checked);
        EXPECT_TRUE(items[5].checked);
    }
    ASSERT_TRUE(first.Quit() && second.Quit());
    {
        Tray tray(GetModuleHandleW(nullptr), owner, &choice);
        const std::vector<MenuItem> items = TrayMenuOf(tray.Window());
        ASSERT_EQ(items.size(), 7u) << Describe(items);
        EXPECT_EQ(items[5].text, table2) << "the table in use, closed, keeps its check mark";
        EXPECT_TRUE(items[5].checked);
        EXPECT_EQ(items[6].text, L"（没有打开别的游戏桌）");
        EXPECT_TRUE(items[6].grayed);
    }
    DestroyWindow(owner);
}

// ---- the real program, from a folder of its own ----


// The program started again with the 5000-entry room's table remembered: the tooltip names it, the pin brings
// the stand-in of that title to the corner, and the start plays it with no notice.
void RestartedPinsAndPlaysRoom5000(const std::wstring& program, StandinTable& table) {
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    EXPECT_EQ(tray.Tooltip(), L"Vesk棋牌挂机辅助：未开始挂机\n游戏桌：" + room5000);
    const std::uint64_t pin = tool.PressPin();
    PumpUntil(pin + 3000);
    ASSERT_TRUE(WaitUntil([&] { return table.FrameRect().left == 0 && table.FrameRect().top == 0; }, 3000))
        << "pinned at the corner";
    const std::uint64_t start = tool.PressStart();
    ASSERT_TRUE(WaitUntil([&] { return ClicksSince(table, start).size() >= 2; }, 3000))
        << DescribeClicks(ClicksSince(table, start), start);
    const std::vector<TableClick> clicks = ClicksSince(table, start);
    EXPECT_EQ(clicks[0].press.view.x, 616);
    EXPECT_EQ(clicks[0].press.view.y, 616);
    EXPECT_EQ(clicks[1].press.view.y, 386);
    EXPECT_EQ(tray.Notices(), 0) << Utf8(tray.LastNotice());
}

TEST(TableChoiceEndToEnd, ChosenFromTheMenuWrittenAndPlayedAfterARestart) {
    Folder folder(L"程序");
    Folder appData(L"应用数据");
    AppDataIn redirected(appData.Path());
    const std::wstring program = folder / L"VeskAutoPlay.exe";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(), program.c_str(), FALSE));
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = true, .title = room5000});
    ASSERT_TRUE(table.Ready());
    {
        ToolProcess tool(program);
        ASSERT_TRUE(tool.Ready());
        ToolTray tray(tool);
        // Without a file the default is looked for: the other table is named, and not played.
        const std::uint64_t pin = tool.PressPin();
        ASSERT_TRUE(WaitUntil([&] { return tray.Notices() == 1; }, 5000)) << Utf8(tray.LastNotice());
        EXPECT_NE(tray.LastNotice().find(L"没有找到标题为“" + defaultTitle + L"”的游戏桌窗口。目前打开的游戏桌有“" +
                                         room5000 + L"”。\n要玩其中一张，请在通知区域图标的菜单“选择游戏桌”中选择它。"),
                  std::wstring::npos)
            << Utf8(tray.LastNotice());
        PumpUntil(pin + 3000);
        EXPECT_EQ(table.FrameRect().left, 150) << "not pinned";
        EXPECT_FALSE(Exists(folder / L"VeskAutoPlay.ini")) << "nothing written before a choice";
        tool.Close();
        ASSERT_TRUE(tool.Wait(5000).has_value());
    }
    {
        ToolProcess tool(program);
        ASSERT_TRUE(tool.Ready());
        ToolTray tray(tool);

        // Item 1 of the submenu: the first table after the default.
        ASSERT_TRUE(tray.ChooseTable(1));
        ASSERT_TRUE(WaitUntil([&] { return Exists(folder / L"VeskAutoPlay.ini"); }, 3000));
        EXPECT_EQ(ReadWholeFile(folder / L"VeskAutoPlay.ini"), "\xEF\xBB\xBF[Table]\r\nTitle=" + Utf8(room5000) + "\r\n");
        EXPECT_FALSE(Exists(appData / L"VeskAutoPlay\\VeskAutoPlay.ini"));
        EXPECT_TRUE(WaitUntil([&] { return tray.Tooltip() == L"Vesk棋牌挂机辅助：未开始挂机\n游戏桌：" + room5000; }, 2000))
            << Utf8(tray.Tooltip());
        // At once: the next pin finds the chosen table.
        const std::uint64_t pinAgain = tool.PressPin();
        PumpUntil(pinAgain + 3000);
        ASSERT_TRUE(WaitUntil([&] { return table.FrameRect().left == 0 && table.FrameRect().top == 0; }, 3000))
            << "pinned at the corner right after the choice; the table saw:" << [&] {
                   std::string seen;
                   for (const TableRecord& r : table.Records()) {
                       if (r.timeMs >= pinAgain) seen += " " + r.kind + " " + r.button + " (" + std::to_string(r.view.x) + "," + std::to_string(r.view.y) + ")";
                   }
                   return seen;
               }();
        tool.Close();
        ASSERT_TRUE(tool.Wait(5000).has_value());
    }
    // Away from the corner again, for the restarted program to pin.
    SetWindowPos(table.Frame(), nullptr, 150, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return table.FrameRect().left == 150; }, 3000));
    // Restarted: the remembered table is pinned and played.
    RestartedPinsAndPlaysRoom5000(program, table);
}

// The folder comes from the fixture that scripts/test runs around this case (app_table_choice_test_readonly):
// table 2 was chosen there while it could be written, then it became read-only. The next choice goes under
// %APPDATA% with a notice saying so, and the start after it plays the table chosen last.
TEST(TableChoiceEndToEnd, FromAFolderMadeReadOnlyTheChoiceGoesUnderAppDataAndIsPlayedNext) {
    wchar_t given[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"VESK_READONLY_FOLDER", given, MAX_PATH)) GTEST_SKIP() << "run through ctest";
    std::wstring folder = given;
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    if (Exists(folder + L"\\.writable")) GTEST_SKIP() << "no read-only folder can be made here";
    ASSERT_FALSE(WriteBytes(folder + L"\\probe", "x")) << "the folder must not be writable";
    ASSERT_EQ(ReadWholeFile(folder + L"\\VeskAutoPlay.ini"), IniFor(table2)) << "the first choice";
    Folder appData(L"只读时");
    AppDataIn redirected(appData.Path());
    const std::wstring written = appData / L"VeskAutoPlay\\VeskAutoPlay.ini";
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = true, .title = room5000});
    ASSERT_TRUE(table.Ready());
    {
        ToolProcess tool(folder + L"\\VeskAutoPlay.exe");
        ASSERT_TRUE(tool.Ready());
        ToolTray tray(tool);
        EXPECT_EQ(tray.Tooltip(), L"Vesk棋牌挂机辅助：未开始挂机\n游戏桌：" + table2);
        // The submenu: the default, table 2 (in use), then the open one.
        ASSERT_TRUE(tray.ChooseTable(2));
        ASSERT_TRUE(WaitUntil([&] { return Exists(written); }, 3000));
        EXPECT_EQ(ReadWholeFile(written), IniFor(room5000));
        EXPECT_EQ(ReadWholeFile(folder + L"\\VeskAutoPlay.ini"), IniFor(table2)) << "the old file is as it was";
        ASSERT_TRUE(WaitUntil([&] { return tray.Notices() == 1; }, 3000)) << Utf8(tray.LastNotice());
        EXPECT_NE(tray.LastNotice().find(L"游戏桌的选择已保存到应用数据文件夹\n"), std::wstring::npos)
            << Utf8(tray.LastNotice());
        EXPECT_NE(tray.LastNotice().find(L"这次的选择保存在“" + written + L"”，下次启动时读取它。"), std::wstring::npos)
            << Utf8(tray.LastNotice());
        tool.Close();
        ASSERT_TRUE(tool.Wait(5000).has_value());
    }
    // The record of play goes where the settings could go, without a notice of its own.
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string day = automation::DayFileName({now.wYear, now.wMonth, now.wDay});
    EXPECT_TRUE(Exists(appData / (L"VeskAutoPlay\\记录\\" + std::wstring(day.begin(), day.end()))));
    // Restarted: both files are there, and the one written last holds the choice.
    RestartedPinsAndPlaysRoom5000(folder + L"\\VeskAutoPlay.exe", table);
}

}  // namespace
}  // namespace vesk::test
