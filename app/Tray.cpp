// The tray's window lives on the main thread; reports from the workers reach it as posted messages, so the
// play state is only ever touched here. Texts are GBK like every text of the program and become UTF-16
// only on their way to the shell.
#include "app/Tray.h"

#include <memory>
#include <optional>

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

enum MenuCommand : UINT { commandShowMain = 1, commandExit = 2, commandBackground = 3, commandFirstTable = 100 };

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
        case reportClickSkipped: {
            const std::unique_ptr<SkippedClick> skipped(reinterpret_cast<SkippedClick*>(detail));
            notices = status_.ClickSkipped(skipped->spot, skipped->inTheWay, skipped->why);
            break;
        }
        case reportPlayerBusy: notices = status_.PlayerBusy(detail != 0); break;
        case reportStopped:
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
    ShowTooltip();
    Show(notices);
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
    AppendMenuW(menu, MF_STRING, commandShowMain, WideFromGbk("显示主窗口").c_str());
    // Listed as they are when the menu opens.
    std::vector<automation::TableMenuItem> tables;
    if (table_) {
        tables = Background() ? automation::TableMenuItems(play_->Tables(), automation::OpenTableTitles())
                              : automation::TableMenuItems(TableInUse(), automation::OpenTableTitles());
        AppendTableMenu(menu, tables, commandFirstTable);
        if (play_) {
            AppendMenuW(menu, MF_STRING | (Background() ? MF_CHECKED : MF_UNCHECKED), commandBackground,
                        WideFromGbk("后台挂机（不占用鼠标）").c_str());
        }
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenuW(menu, MF_STRING, commandExit, WideFromGbk("退出").c_str());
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
    if (chosen == commandShowMain) BringOwnerToFront();
    // As the close button would: the main window's end ends the program, with the icon.
    if (chosen == commandExit) PostMessageW(owner_, WM_CLOSE, 0, 0);
    if (chosen == commandBackground) ToggleBackground();
    if (chosen >= commandFirstTable && chosen - commandFirstTable < tables.size()) {
        ChooseTable(tables[chosen - commandFirstTable].title);
    }
}

// At once for the next pin and start, the tooltip and the notices; written down for the next run. In
// background play a table is ticked or unticked, and plays or stops at once while play goes on.
void Tray::ChooseTable(const Text& title) {
    std::optional<automation::Notice> notSaved = Background() ? table_->Toggle(title) : table_->Choose(title);
    TablesChosen(notSaved);
}

// The other mode ends the play of this one: 开始挂机 starts the new one, so that the mouse is never taken
// without the player's word.
void Tray::ToggleBackground() {
    using automation::PlayMode;
    const PlayMode mode = Background() ? PlayMode::Foreground : PlayMode::Background;
    // The play of the old mode stops first, and what it reported before its stop is read in the old mode:
    // nothing of it lands in what the icon says of the new one.
    if (!play_->Runs().empty()) play_->Stop();
    MSG pending;
    while (PeekMessageW(&pending, window_, playReportMessage, playReportMessage, PM_REMOVE)) {
        OnReport(pending.wParam, pending.lParam);
    }
    play_->SetMode(mode);
    std::optional<automation::Notice> notSaved = table_->ChooseMode(mode);
    // Each background play is told from its start: the counts and notices of an earlier one are over.
    background_ = automation::BackgroundStatus();
    TablesChosen(notSaved);
}

// The choice handed to the play, the tooltip and the notices; `notSaved` when it could not be written down.
void Tray::TablesChosen(const std::optional<automation::Notice>& notSaved) {
    if (play_) play_->UseTables(table_->Titles());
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
