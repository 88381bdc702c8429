// The tray's window lives on the main thread; reports from the workers reach it as posted messages, so the
// play state is only ever touched here. Texts are GBK like every text of the program and become UTF-16
// only on their way to the shell.
#include "app/Tray.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/PlayRecorder.h"
#include "app/PlayReports.h"
#include "app/TableChoice.h"
#include "app/TableMenu.h"
#include "app/TrayIcon.h"
#include "automation/core/TableTitles.h"
#include "automation/win/GameWindows.h"
#include "automation/win/Play.h"
#include "automation/win/PlayGuards.h"
#include "automation/win/TableSight.h"
#include "runtime/core/ExitRoutines.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

enum MenuCommand : UINT {
    commandShowMain = 1,
    commandExit,
    commandBackground,
    commandShowRecord,
    commandRecordFolder,
    commandFirstTable = 100
};

// One row of the icon's menu: a separator when it has no text.
struct MenuRow {
    UINT command = 0;
    const char* text = nullptr;  // GBK
    bool checked = false;
    std::function<void()> chosen;
};

HICON LoadSmallIcon(HINSTANCE module) {
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
}

bool RegisterTrayClass(HINSTANCE module, WNDPROC proc) {
    WNDCLASSEXW existing{sizeof existing};
    if (GetClassInfoExW(module, trayWindowClass, &existing)) return true;
    WNDCLASSEXW tray{sizeof tray};
    tray.lpfnWndProc = proc;
    tray.hInstance = module;
    tray.lpszClassName = trayWindowClass;
    return RegisterClassExW(&tray) != 0;
}

Text WindowTitle(HWND window) {
    wchar_t title[256] = {};
    const int length = GetWindowTextW(window, title, 256);
    return GbkFromWide({title, static_cast<std::size_t>(length > 0 ? length : 0)});
}

}  // namespace

Tray::Tray(HINSTANCE module, HWND owner, TableChoice* table, automation::Play* play)
    : owner_(owner), table_(table), play_(play), status_(TableInUse()) {
    static const bool registered = (RegisterExitRoutine(RemoveTrayIcon), true);
    (void)registered;
    if (!RegisterTrayClass(module, &Tray::WindowProc)) return;
    const std::wstring tip = WideFromGbk(Tooltip());
    // A hidden top-level window, not a message-only one: only top-level windows hear TaskbarCreated.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, trayWindowClass, tip.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              module, this);
    if (!window_) return;
    lastNotice_ = CreateWindowExW(0, L"STATIC", L"0", WS_CHILD, 0, 0, 0, 0, window_, nullptr, module, nullptr);
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    AllowTaskbarCreated(window_, taskbarCreated_);
    icon_ = LoadSmallIcon(module);
    AddTrayIcon(window_, icon_, tip);
    ReportPlayTo(window_);
    if (play_) play_->SetObserver(&PlayReporter());
    if (table_) {
        if (auto notice = table_->TakeStartupNotice()) Show({*notice});
    }
}

Tray::~Tray() {
    ReportPlayTo(nullptr);
    RemoveTrayIcon();
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (icon_) DestroyIcon(icon_);
}

void Tray::Record(PlayRecorder* record) {
    record_ = record;
    if (record_ && table_) record_->Tables(table_->Titles(), Background());
}

LRESULT CALLBACK Tray::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* tray = reinterpret_cast<Tray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!tray || !tray->window_) return DefWindowProcW(window, message, wParam, lParam);
    return tray->Handle(message, wParam, lParam);
}

LRESULT Tray::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        // Explorer started again and knows no icon: ours comes back with the tooltip it had.
        AddTrayIcon(window_, icon_, WideFromGbk(Tooltip()));
        return 0;
    }
    switch (message) {
        case playReportMessage: OnReport(wParam, lParam); return 0;
        // Every top-level window is asked before any hears the end: the record then gives the right reason.
        case WM_QUERYENDSESSION:
            if (record_) record_->SessionEnding(true);
            return TRUE;
        case WM_ENDSESSION:
            if (record_ && !wParam) record_->SessionEnding(false);
            return 0;
        case trayIconMessage:
            // Neither the main window brought up nor the menu's own loop may come in the middle of a check's
            // clicks: both wait the fraction of a second until the clicks are over.
            switch (LOWORD(lParam)) {
                case WM_LBUTTONUP: AfterInput([this] { BringOwnerToFront(); }); break;
                case WM_RBUTTONUP:
                case WM_CONTEXTMENU: AfterInput([this] { ShowMenu(); }); break;
            }
            return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Tray::OnReport(WPARAM report, LPARAM detail) {
    using namespace automation;
    // Looked at now: as current as the report for a worker's check, and for the main thread's own check as
    // soon as that check returns.
    auto sight = [&] {
        Sight seen = LookAtTable(reinterpret_cast<HWND>(detail), owner_);
        if (seen.coveredByOwnWindow) seen.ownWindowTitle = WindowTitle(owner_);
        seen.screenLocked = ScreenLocked();
        if (seen.table == TableState::Missing) seen.openTables = OtherOpenTables();
        return seen;
    };
    auto withRights = [&](std::vector<Notice> notices) {
        for (Notice& n : status_.RightsLooked(TableRights(reinterpret_cast<HWND>(detail)))) notices.push_back(n);
        return notices;
    };
    const std::vector<TableNotice> before = ActiveNotices();
    std::vector<Notice> notices;
    switch (report) {
        case reportPinned:
            // Where this pin put the probe in the view is where background play reads it, for every table.
            if (table_ && play_ && play_->ProbeInView()) {
                if (auto notSaved = table_->LearnProbe(*play_->ProbeInView())) notices.push_back(*notSaved);
            }
            if (detail != 0) {
                for (Notice& n : status_.PinPressed(true)) notices.push_back(n);
                for (Notice& n : status_.PinLanded(sight())) notices.push_back(n);
                notices = withRights(notices);
            } else {
                for (Notice& n : withRights(status_.PinPressed(false, OtherOpenTables()))) notices.push_back(n);
            }
            break;
        case reportStarted:
            if (Background()) {
                notices = background_.Started(play_->Tables());
            } else {
                // Rounds of today's earlier plays; a start while playing keeps what it had.
                if (!playing_ && record_) status_.RoundsEarlierToday(record_->RoundsToday());
                playing_ = true;
                notices = withRights(status_.StartPressed(sight()));
            }
            break;
        case reportTableChanged: {
            const std::unique_ptr<TableReport> changed(reinterpret_cast<TableReport*>(detail));
            SYSTEMTIME now;
            GetLocalTime(&now);
            notices = background_.Table(changed->title, changed->event, {now.wHour, now.wMinute, now.wSecond});
            break;
        }
        case reportNeedPin: notices = background_.NeedPin(); break;
        case reportNotice: {
            const std::unique_ptr<Notice> notice(reinterpret_cast<Notice*>(detail));
            notices = {*notice};
            break;
        }
        case reportClickSkipped: {
            const std::unique_ptr<SkippedClick> skipped(reinterpret_cast<SkippedClick*>(detail));
            notices = status_.ClickSkipped(skipped->spot, skipped->inTheWay, skipped->why);
            break;
        }
        case reportPlayerBusy: notices = status_.PlayerBusy(detail != 0); break;
        case reportStopped:
            playing_ = false;
            notices = status_.StopPressed();
            background_.Stopped();
            break;
        case reportChecked: notices = status_.Checked(sight()); break;
        case reportRoundClicked: {
            const int seconds = static_cast<int>(detail);
            const automation::TimeOfDay at{seconds / 3600, seconds / 60 % 60, seconds % 60};
            notices = Background() ? background_.RoundClicked(at) : status_.RoundClicked(at);
            break;
        }
        default: return;
    }
    if (record_) {
        for (const TableNotice& over : NoticesOver(before, ActiveNotices())) record_->NoticeOver(over.table, over.notice);
    }
    ShowTooltip();
    Show(notices);
}

// Each notice still raised, with the table it is about: in foreground play the table in use.
std::vector<automation::TableNotice> Tray::ActiveNotices() const {
    std::vector<automation::TableNotice> active;
    if (Background()) {
        for (auto& [table, notice] : background_.Active()) active.push_back({table, notice});
    } else {
        for (automation::Notice& notice : status_.Active()) active.push_back({TableInUse(), std::move(notice)});
    }
    return active;
}

bool Tray::Background() const { return play_ && play_->Mode() == automation::PlayMode::Background; }

Text Tray::Tooltip() const { return Background() ? background_.Tooltip() : status_.Tooltip(); }

void Tray::ShowTooltip() {
    const std::wstring tip = WideFromGbk(Tooltip());
    SetWindowTextW(window_, tip.c_str());
    SetTrayTip(tip);
}

// The play's table, which the choice hands it; without a play, the choice itself, else the default.
const Text& Tray::TableInUse() const {
    static const Text defaultTable{automation::defaultTableTitle};
    return play_ ? play_->Table() : table_ ? table_->Title() : defaultTable;
}

void Tray::AfterInput(std::function<void()> action) {
    if (play_) play_->AfterInput(std::move(action));
    else action();
}

// The tables open besides the one in use: a table that opened after the lookup is not "another".
std::vector<Text> Tray::OtherOpenTables() const {
    const Text& inUse = TableInUse();
    std::vector<Text> others;
    for (Text& title : automation::OpenTableTitles()) {
        if (title != inUse) others.push_back(std::move(title));
    }
    return others;
}

// Causes raised together share one balloon: a second one at once would only replace the first.
void Tray::Show(const std::vector<automation::Notice>& notices) {
    if (notices.empty()) return;
    if (record_) {
        const std::vector<automation::TableNotice> active = ActiveNotices();
        for (const automation::Notice& notice : notices) {
            // A notice of play names its table; one of the settings or the record is the program's own.
            Text table;
            for (const automation::TableNotice& held : active) {
                if (held.notice.cause == notice.cause && held.notice.title == notice.title) table = held.table;
            }
            record_->NoticeRaised(table, notice);
        }
    }
    Text text;
    for (const automation::Notice& notice : notices) text += (text.empty() ? "" : "\n") + notice.text;
    const std::wstring title = WideFromGbk(notices.front().title);
    const std::wstring body = WideFromGbk(text);
    ShowTrayBalloon(title, body);
    notices_ += static_cast<int>(notices.size());
    SetWindowTextW(lastNotice_, (std::to_wstring(notices_) + L"\n" + title + L"\n" + body).c_str());
}

void Tray::ShowMenu() {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // Listed as they are when the menu opens.
    std::vector<automation::TableMenuItem> tables;
    std::vector<MenuRow> rows = {{commandShowMain, "显示主窗口", false, [this] { BringOwnerToFront(); }}};
    if (table_) {
        tables = Background() ? automation::TableMenuItems(play_->Tables(), automation::OpenTableTitles())
                              : automation::TableMenuItems(TableInUse(), automation::OpenTableTitles());
    }
    if (table_ && play_) rows.push_back({commandBackground, "后台挂机（不占用鼠标）", Background(), [this] { ToggleBackground(); }});
    if (record_) {
        rows.push_back({});
        rows.push_back({commandShowRecord, "查看记录", false,
                        [this] { OpenWithSystemProgram(L"notepad.exe", true, record_->TodayFile()); }});
        rows.push_back({commandRecordFolder, "打开记录文件夹", false,
                        [this] { OpenWithSystemProgram(L"explorer.exe", false, record_->Folder()); }});
    }
    if (table_) rows.push_back({});
    // As the close button would: the main window's end ends the program, with the icon.
    rows.push_back({commandExit, "退出", false, [this] {
                        if (record_) record_->ExitChosen();
                        PostMessageW(owner_, WM_CLOSE, 0, 0);
                    }});
    for (const MenuRow& row : rows) {
        if (!row.text) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(menu, MF_STRING | (row.checked ? MF_CHECKED : MF_UNCHECKED), row.command,
                    WideFromGbk(row.text).c_str());
        // The tables come right after the first row.
        if (row.command == commandShowMain && table_) AppendTableMenu(menu, tables, commandFirstTable);
    }
    SetMenuDefaultItem(menu, commandShowMain, FALSE);
    POINT at;
    GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window_);
    // The menu's own loop dispatches the timer's ticks: no check may run, nor press, while it is open.
    if (play_) play_->EnterModalLoop();
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_,
                                       nullptr);
    if (play_) play_->ExitModalLoop();
    PostMessageW(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    for (const MenuRow& row : rows) {
        if (row.text && row.command == chosen && row.chosen) row.chosen();
    }
    if (chosen >= commandFirstTable && chosen - commandFirstTable < tables.size()) {
        ChooseTable(tables[chosen - commandFirstTable].title);
    }
}

// Started by its full path, as the program loads its DLLs: a notepad.exe beside the program or in the current
// folder is not the system's.
void Tray::OpenWithSystemProgram(const wchar_t* program, bool inSystemFolder, const std::wstring& path) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = inSystemFolder ? GetSystemDirectoryW(folder, MAX_PATH) : GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring exe = std::wstring(folder, length) + L"\\" + program;
    std::wstring command = L"\"" + exe + L"\" \"" + path + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// At once for the next pin and start, the tooltip and the notices; written down for the next run. In
// background play a table is ticked or unticked, and plays or stops at once while play goes on.
void Tray::ChooseTable(const Text& title) {
    const bool ticked = Background() && std::find(table_->Titles().begin(), table_->Titles().end(), title) !=
                                            table_->Titles().end();
    std::optional<automation::Notice> notSaved = Background() ? table_->Toggle(title) : table_->Choose(title);
    if (record_) {
        record_->ChoiceSaved(!Background() ? "游戏桌“" + title + "”"
                             : ticked      ? "不勾选游戏桌“" + title + "”"
                                           : "勾选游戏桌“" + title + "”");
    }
    TablesChosen(notSaved);
}

// The other mode ends the play of this one: 开始挂机 starts the new one, so that the mouse is never taken
// without the player's word.
void Tray::ToggleBackground() {
    using automation::PlayMode;
    const PlayMode mode = Background() ? PlayMode::Foreground : PlayMode::Background;
    // The play of the old mode stops first, and what it reported before its stop is read in the old mode:
    // nothing of it lands in what the icon says of the new one.
    if (!play_->Runs().empty()) {
        if (record_) record_->NextEndIs(automation::PlayEnd::ModeChanged);
        play_->Stop();
    }
    MSG pending;
    while (PeekMessageW(&pending, window_, playReportMessage, playReportMessage, PM_REMOVE)) {
        OnReport(pending.wParam, pending.lParam);
    }
    play_->SetMode(mode);
    std::optional<automation::Notice> notSaved = table_->ChooseMode(mode);
    if (record_) record_->ChoiceSaved(mode == PlayMode::Background ? "后台挂机" : "前台挂机");
    // Each background play is told from its start: the counts and notices of an earlier one are over.
    background_ = automation::BackgroundStatus();
    TablesChosen(notSaved);
}

// The choice handed to the play, the tooltip and the notices; `notSaved` when it could not be written down.
void Tray::TablesChosen(const std::optional<automation::Notice>& notSaved) {
    if (play_) play_->UseTables(table_->Titles());
    if (record_) record_->Tables(table_->Titles(), Background());
    if (Background()) background_.TablesChosen(table_->Titles());
    status_.TableChosen(TableInUse());
    ShowTooltip();
    if (notSaved) Show({*notSaved});
}

void Tray::BringOwnerToFront() {
    if (!IsWindow(owner_)) return;
    if (IsIconic(owner_)) ShowWindow(owner_, SW_RESTORE);
    SetForegroundWindow(owner_);
}

}  // namespace vesk
