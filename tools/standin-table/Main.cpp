// Entry of standin-table.exe: starts a stand-in table, or sends a command to the one that runs.
//   standin-table.exe [--log FILE] [--at X Y] [--desktop] [--armed] [--scale PERCENT] [--title TEXT]
//                     [--plays [--ignore-posted]] [--no-print] [--log-cursor]
//   standin-table.exe --cover X Y WIDTH HEIGHT [--log FILE]
//   standin-table.exe --arm | --disarm | --quit | --popup | --hang MS
//   standin-table.exe --locate TEXT | --close-tool | --tray-tip | --tray-notice
// A command exits 0 once the running table has handled it, 1 when no table runs; bad arguments exit 2.
// --locate prints the screen centre "x y" of the visible button captioned TEXT, so that a script can click it
// with the real mouse; --close-tool closes the tool's main window as its close button would. --scale shows the
// table as Windows shows the game on a monitor of that display scale (100 to 500), and paints it at its own
// size for PrintWindow, as Windows has a stretched window do. --tray-tip and
// --tray-notice print, in UTF-8, the tool's tooltip and its last notice ("<count>\n<title>\n<text>"), which the
// tool keeps in its hidden tray window for other programs to read. --title gives the frame and its view
// another title than table 1's, as another table of the game shows; commands reach the table of that title.
// --popup shows (or, again, closes) a pop-up of the table's own process over the second click mark; --hang MS
// makes the table's thread stop answering for MS milliseconds. --plays has the table take the round when it is
// clicked: a left click at the second click mark (within 20 pixels) while the trigger shows hides it again;
// with --ignore-posted only a click of real input does that, and a click posted to the view as messages is
// logged but changes nothing, as a game that reacts only to real input. --no-print paints nothing when the
// table is asked to print itself (WM_PRINT, WM_PRINTCLIENT), as a game whose picture PrintWindow cannot get.
// --cover shows, instead of a table, a topmost window of this other process over that screen rectangle,
// logging the presses it gets, until it is closed.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>

#include "tools/standin-table/CoverWindow.h"
#include "tools/standin-table/DesktopWindow.h"
#include "harness/EventLog.h"
#include "harness/StandinProtocol.h"
#include "harness/TableWindow.h"

namespace {

using namespace vesk::standin;

struct Options {
    std::wstring logPath;
    POINT at{150, 60};
    bool desktop = false;
    TableOptions table;
    std::optional<Command> command;
    LPARAM commandDetail = 0;
    std::wstring locate;
    bool closeTool = false;
    int trayText = 0;  // 1 the tooltip, 2 the last notice
    std::optional<RECT> cover;
    std::wstring title = tableTitle;
};

std::optional<int> ParseInt(const wchar_t* text) {
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0') return std::nullopt;
    return static_cast<int>(value);
}

std::optional<Options> ParseArguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return std::nullopt;
    Options options;
    bool valid = true;
    for (int i = 1; i < count && valid; ++i) {
        const std::wstring argument = arguments[i];
        if (argument == L"--log" && i + 1 < count) {
            options.logPath = arguments[++i];
        } else if (argument == L"--at" && i + 2 < count) {
            const auto x = ParseInt(arguments[++i]);
            const auto y = ParseInt(arguments[++i]);
            valid = x && y;
            if (valid) options.at = {*x, *y};
        } else if (argument == L"--scale" && i + 1 < count) {
            const auto percent = ParseInt(arguments[++i]);
            valid = percent && *percent >= 100 && *percent <= 500;
            if (valid) options.table.scalePercent = *percent;
        } else if (argument == L"--cover" && i + 4 < count) {
            const auto x = ParseInt(arguments[++i]);
            const auto y = ParseInt(arguments[++i]);
            const auto w = ParseInt(arguments[++i]);
            const auto h = ParseInt(arguments[++i]);
            valid = x && y && w && h && *w > 0 && *h > 0;
            if (valid) options.cover = RECT{*x, *y, *x + *w, *y + *h};
        } else if (argument == L"--title" && i + 1 < count) {
            options.title = arguments[++i];
            valid = !options.title.empty();
        } else if (argument == L"--desktop") {
            options.desktop = true;
        } else if (argument == L"--armed") {
            options.table.armed = true;
        } else if (argument == L"--plays") {
            options.table.plays = true;
        } else if (argument == L"--ignore-posted") {
            options.table.ignorePosted = true;
        } else if (argument == L"--no-print") {
            options.table.noPrint = true;
        } else if (argument == L"--log-cursor") {
            options.table.logCursor = true;
        } else if (argument == L"--arm") {
            options.command = commandArm;
        } else if (argument == L"--disarm") {
            options.command = commandDisarm;
        } else if (argument == L"--quit") {
            options.command = commandQuit;
        } else if (argument == L"--popup") {
            options.command = commandPopup;
        } else if (argument == L"--hang" && i + 1 < count) {
            const auto ms = ParseInt(arguments[++i]);
            valid = ms && *ms > 0;
            options.command = commandHang;
            if (valid) options.commandDetail = *ms;
        } else if (argument == L"--locate" && i + 1 < count) {
            options.locate = arguments[++i];
        } else if (argument == L"--close-tool") {
            options.closeTool = true;
        } else if (argument == L"--tray-tip" || argument == L"--tray-notice") {
            options.trayText = argument == L"--tray-tip" ? 1 : 2;
        } else {
            valid = false;
        }
    }
    LocalFree(arguments);
    if (!valid) return std::nullopt;
    return options;
}

// Sent rather than posted, so that a script's next step sees the table already changed.
int SendCommand(Command command, LPARAM detail, const std::wstring& title) {
    HWND frame = FindWindowW(frameClass, title.c_str());
    if (!frame) return 1;
    if (command == commandHang) {
        return PostMessageW(frame, RegisterWindowMessageW(commandMessageName), command, detail) ? 0 : 1;
    }
    DWORD_PTR handled = 0;
    if (!SendMessageTimeoutW(frame, RegisterWindowMessageW(commandMessageName), command, detail, SMTO_ABORTIFHUNG, 5000,
                             &handled)) {
        return 1;
    }
    return handled ? 0 : 1;
}

struct ButtonSearch {
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK MatchButton(HWND child, LPARAM parameter) {
    auto* search = reinterpret_cast<ButtonSearch*>(parameter);
    wchar_t name[32] = {}, text[256] = {};
    GetClassNameW(child, name, 32);
    GetWindowTextW(child, text, 256);
    if (lstrcmpiW(name, L"Button") != 0 || *search->caption != text || !IsWindowVisible(child)) return TRUE;
    search->found = child;
    return FALSE;
}

BOOL CALLBACK SearchTopLevel(HWND window, LPARAM parameter) {
    if (IsWindowVisible(window)) EnumChildWindows(window, MatchButton, parameter);
    return reinterpret_cast<ButtonSearch*>(parameter)->found == nullptr;
}

int Locate(const std::wstring& caption) {
    ButtonSearch search{&caption, nullptr};
    EnumWindows(SearchTopLevel, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    RECT r;
    GetWindowRect(search.found, &r);
    char line[64];
    const int length = wsprintfA(line, "%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    return 0;
}

int CloseTool() {
    HWND tool = FindWindowW(L"VeskAutoPlayForm", nullptr);
    if (!tool) return 1;
    PostMessageW(tool, WM_CLOSE, 0, 0);
    return 0;
}

int PrintTrayText(int which) {
    HWND tray = FindWindowW(L"VeskAutoPlayTray", nullptr);
    if (which == 2 && tray) tray = FindWindowExW(tray, nullptr, L"Static", nullptr);
    if (!tray) return 1;
    wchar_t text[1024] = {};
    const int length = GetWindowTextW(tray, text, 1024);
    char utf8[4096] = {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, sizeof utf8 - 1, nullptr, nullptr);
    utf8[size++] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8, static_cast<DWORD>(size), &written, nullptr);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, PWSTR, int) {
    const std::optional<Options> options = ParseArguments();
    if (!options) return 2;
    if (options->command) return SendCommand(*options->command, options->commandDetail, options->title);
    if (!options->locate.empty()) return Locate(options->locate);
    if (options->closeTool) return CloseTool();
    if (options->trayText) return PrintTrayText(options->trayText);

    EventLog log(options->logPath);
    if (options->cover) return RunCover(module, *options->cover, log);
    // Created before the table, and kept at the bottom, so that it never covers the table.
    if (options->desktop && !CreateDesktopWindow(module)) return 3;
    std::unique_ptr<Table> table = Table::Create(module, options->at, options->title, options->table, log);
    if (!table) return 3;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
