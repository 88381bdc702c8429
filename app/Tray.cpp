// The tray's window lives on the main thread; reports from the workers reach it as posted messages, so the
// play state is only ever touched here. Texts are GBK like every text of the program and become UTF-16
// only on their way to the shell.
#include "app/Tray.h"

#include <winhttp.h>

#include <algorithm>
#include <utility>
#include <memory>
#include <optional>

#include "app/Alerter.h"
#include "app/PlayRecorder.h"
#include "app/PlayReports.h"
#include "app/TableChoice.h"
#include "app/TableMenu.h"
#include "app/TrayIcon.h"
#include "automation/core/NoticeTitles.h"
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
    commandMouseFallBack,
    commandShowRecord,
    commandRecordFolder,
    commandLimits,  // where the submenu 结束条件 goes
    commandTestAlert,
    commandFirstLimit = 50,
    commandFirstTable = 100
};

enum HotKeyId : int { hotKeyStop = 1, hotKeyStart = 2 };
// While playing with a limit: the tooltip's time left, and the end once the round in its clicks is over.
constexpr UINT_PTR limitTimer = 1;
constexpr UINT limitTimerMs = 250;
// While playing with alerts: the watches of what must last a while before it calls the player.
constexpr UINT_PTR alertTimer = 2;
constexpr UINT alertTimerMs = 1000;
constexpr std::uint64_t notFoundAlertMs = 60'000;
constexpr std::uint64_t lockedAlertMs = 10 * 60'000;

std::string Utf8Of(const Text& gbk) { return Utf8FromWide(WideFromGbk(gbk)); }

// The reason a message did not go, in the player's words; never the address.
Text AlertFailure(const Alerter::Outcome& outcome) {
    if (outcome.httpStatus) return "服务器回答 HTTP " + std::to_string(outcome.httpStatus);
    switch (outcome.windowsError) {
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:  // as Wine gives it
            return "等了 10 秒服务器没有回应（Windows 错误 " + std::to_string(outcome.windowsError) + "）";
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "连不上服务器，请检查网络和地址（Windows 错误 " + std::to_string(outcome.windowsError) + "）";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "安全连接没有建立：Windows 7 需要安装支持 TLS 1.2 的更新（Windows 错误 " +
                   std::to_string(outcome.windowsError) + "）";
    }
    return "Windows 错误 " + std::to_string(outcome.windowsError);
}
// Background play: a look now and then for a table that has had no round while another played.
constexpr UINT_PTR quietTimer = 3;
constexpr UINT quietTimerMs = 5000;

automation::TimeOfDay ClockNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond};
}

// "结束条件：50 局，到 07:30 结束", as the record gives the choice.
Text LimitsWords(const automation::PlayLimits& limits) {
    using namespace automation;
    Text words;
    if (limits.rounds) words = RoundsText(limits.rounds);
    const Text time = limits.stopAt ? ClockTimeText(*limits.stopAt) : limits.hours ? HoursText(limits.hours) : Text();
    if (!time.empty()) words += (words.empty() ? "" : "，") + time;
    return "结束条件：" + (words.empty() ? Text("不限") : words);
}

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
    std::vector<automation::Notice> startup;
    if (table_) {
        if (auto notice = table_->TakeStartupNotice()) startup.push_back(*notice);
    }
    if (table_ && play_) {
        play_->LimitRounds(table_->Limits().rounds);
        for (automation::Notice& n : RegisterKeys()) startup.push_back(n);
    }
    Show(startup);
}

// For the whole session, on the icon's window: they reach it whichever window has the focus, the main window
// hidden or not. A key another program holds is named once.
std::vector<automation::Notice> Tray::RegisterKeys() {
    std::vector<automation::Notice> taken;
    const struct {
        int id;
        std::optional<automation::HotKey> key;
        std::optional<automation::HotKey>& registered;
        const char* what;
        const char* line;
    } keys[] = {{hotKeyStop, table_->StopKey(), stopKey_, "结束挂机", "Stop"},
                {hotKeyStart, table_->StartKey(), startKey_, "开始挂机", "Start"}};
    for (const auto& k : keys) {
        if (!k.key) continue;
        // MOD_NOREPEAT: a key held down is one press.
        if (RegisterHotKey(window_, k.id, k.key->modifiers | MOD_NOREPEAT, k.key->virtualKey)) {
            k.registered = k.key;
            if (k.id == hotKeyStop) play_->StopKeyIs(hotKeyStop);
        } else {
            taken.push_back(automation::KeyTakenNotice(automation::HotKeyText(*k.key), k.what, k.line));
        }
    }
    return taken;
}

// As the buttons do; the stop key's end of play is recorded as the key's.
void Tray::OnHotKey(int id) {
    if (id == hotKeyStop && stopKey_) {
        if (!play_->Runs().empty()) {
            nextEnd_ = automation::PlayEnd::StopKey;
            nextEndWords_ = "你按了快捷键 " + automation::HotKeyText(*stopKey_);
            if (record_) record_->NextEndIs(nextEnd_, nextEndWords_);
        }
        play_->Stop();
    } else if (id == hotKeyStart && startKey_) {
        play_->Start();
    }
}

Tray::~Tray() {
    ReportPlayTo(nullptr);
    if (window_) {
        UnregisterHotKey(window_, hotKeyStop);
        UnregisterHotKey(window_, hotKeyStart);
    }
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
        case WM_HOTKEY:
            if (play_) OnHotKey(static_cast<int>(wParam));
            return 0;
        case WM_TIMER:
            if (wParam == limitTimer) CheckLimits();
            if (wParam == quietTimer) LookForQuietTables();
            if (wParam == alertTimer) WatchForAlerts();
            return 0;
        case alertOutcomeMessage: OnAlertOutcome(lParam); return 0;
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
            LimitsStarted();
            if (Alerting() && !alertWatching_) {
                alertWatching_ = true;
                stall_.PlayStarted(GetTickCount64());
                SetTimer(window_, alertTimer, alertTimerMs, nullptr);
            }
            if (Background()) {
                if (!background_.Playing()) {
                    background_.StartedAt(GetTickCount64());
                    SetTimer(window_, quietTimer, quietTimerMs, nullptr);
                }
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
            if (changed->event == TableEvent::RoundPosted) {
                limits_.RoundDone();
                background_.RoundAt(changed->title, GetTickCount64());
                stall_.RoundPlayed(GetTickCount64());
                alertGate_.Over("noround");
            }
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
        case reportStopped: {
            playing_ = false;
            const PlayEnd why = std::exchange(nextEnd_, PlayEnd::Player);
            const Text words = std::exchange(nextEndWords_, Text());
            notices = status_.StopPressed(why, words);
            background_.Stopped(why == PlayEnd::Player || why == PlayEnd::StopKey ? Text() : words);
            limits_.Stop();
            limitDue_.reset();
            stall_.PlayStopped();
            alertWatching_ = false;
            notFound_.Seen(false, GetTickCount64());
            locked_.Seen(false, GetTickCount64());
            if (window_) {
                KillTimer(window_, limitTimer);
                KillTimer(window_, quietTimer);
                KillTimer(window_, alertTimer);
            }
            break;
        }
        case reportChecked: notices = status_.Checked(sight()); break;
        case reportRoundClicked: {
            const int seconds = static_cast<int>(detail);
            const automation::TimeOfDay at{seconds / 3600, seconds / 60 % 60, seconds % 60};
            notices = Background() ? background_.RoundClicked(at) : status_.RoundClicked(at);
            if (Background()) background_.RoundAt(background_.FellBackTable(), GetTickCount64());
            limits_.RoundDone();
            stall_.RoundPlayed(GetTickCount64());
            alertGate_.Over("noround");
            break;
        }
        default: return;
    }
    if (report == reportRoundClicked || report == reportTableChanged) CheckLimits();
    for (const TableNotice& over : NoticesOver(before, ActiveNotices())) {
        if (record_) record_->NoticeOver(over.table, over.notice);
        alertGate_.Over(std::to_string(static_cast<int>(over.notice.cause)) + "|" + over.notice.title);
    }
    ShowTooltip();
    Show(notices);
}

// A start from idle counts every limit afresh; a start while playing keeps them as they were.
void Tray::LimitsStarted() {
    if (!table_ || !play_ || limits_.Playing()) return;
    limits_.Start(table_->Limits(), GetTickCount64(), ClockNow());
    limitDue_.reset();
    // Only a limit of time needs the clock; without one play has no timer of ours.
    if (table_->Limits().hours || table_->Limits().stopAt) SetTimer(window_, limitTimer, limitTimerMs, nullptr);
}

// A limit due holds every new round; play ends once no round is in its clicks, the timer looking again.
void Tray::CheckLimits() {
    if (!play_ || !limits_.Playing()) return;
    if (play_->Runs().empty()) return;  // its stop's report is on its way
    if (!limitDue_) {
        const automation::LimitReached due = limits_.Due(GetTickCount64());
        if (due == automation::LimitReached::None) {
            if (limits_.Left(GetTickCount64()) != left_) ShowTooltip();
            return;
        }
        limitDue_ = due;
        play_->Rounds().Hold();
    }
    if (play_->Rounds().InClicks()) {
        SetTimer(window_, limitTimer, limitTimerMs, nullptr);
        return;
    }
    EndByLimit();
}

void Tray::EndByLimit() {
    const Text words = limits_.ReachedWords(*limitDue_);
    nextEnd_ = automation::PlayEnd::Limit;
    nextEndWords_ = words;
    if (record_) record_->NextEndIs(nextEnd_, words);
    play_->Stop();
    Show({automation::LimitNotice(words)});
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
    left_ = limits_.Left(GetTickCount64());
    status_.Left(left_);
    background_.Left(left_);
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

// Causes raised together share one balloon: a second one at once would only replace the first. Those that
// call the player at once do so here: the table in use closed, a table that fell back to the mouse or
// stopped, play ended by a limit.
void Tray::Show(const std::vector<automation::Notice>& notices) {
    if (notices.empty()) return;
    if (Alerting()) {
        using automation::NoticeCause;
        const Text closed = automation::MakeNotice(automation::NoticeKind::TableClosed, {}).title;
        for (const automation::Notice& notice : notices) {
            const bool now = (notice.cause == NoticeCause::TableGone && notice.title == closed) ||
                             notice.cause == NoticeCause::PictureUnreadable || notice.cause == NoticeCause::PlayLimit;
            if (now) Alert(std::to_string(static_cast<int>(notice.cause)) + "|" + notice.title, notice);
        }
    }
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
    if (table_ && play_) {
        rows.push_back({commandBackground, "后台挂机（不占用鼠标）", Background(), [this] { ToggleBackground(); }});
        rows.push_back({commandMouseFallBack, "读不到画面时改用鼠标", play_->MouseFallBackAllowed(),
                        [this] { ToggleMouseFallBack(); }});
    }
    std::vector<std::pair<UINT, automation::PlayLimits>> limitChoices;
    if (table_ && play_) rows.push_back({commandLimits, "结束条件"});
    if (table_ && play_) rows.push_back({commandTestAlert, "测试提醒", false, [this] { TestAlert(); }});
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
        if (row.command == commandLimits) {
            AppendLimitsMenu(menu, limitChoices);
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
    for (const auto& [command, limits] : limitChoices) {
        if (command == chosen) ChooseLimits(limits, LimitsWords(limits));
    }
    if (chosen >= commandFirstTable && chosen - commandFirstTable < tables.size()) {
        ChooseTable(tables[chosen - commandFirstTable].title);
    }
}

// 结束条件: the rounds, then the time, each a radio choice; a value set in the file that the menu does not
// offer is one more item, checked.
void Tray::AppendLimitsMenu(HMENU menu, std::vector<std::pair<UINT, automation::PlayLimits>>& choices) {
    using namespace automation;
    HMENU sub = CreatePopupMenu();
    if (!sub) return;
    const PlayLimits now = table_->Limits();
    UINT command = commandFirstLimit;
    auto add = [&](const Text& text, PlayLimits limits, bool checked) {
        choices.emplace_back(command, limits);
        MENUITEMINFOW item{sizeof item};
        const std::wstring wide = WideFromGbk(text);
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        item.fType = MFT_STRING | MFT_RADIOCHECK;
        item.fState = checked ? MFS_CHECKED : MFS_UNCHECKED;
        item.wID = command++;
        item.dwTypeData = const_cast<wchar_t*>(wide.c_str());
        InsertMenuItemW(sub, GetMenuItemCount(sub), TRUE, &item);
    };
    std::vector<std::uint32_t> rounds = {0, 50, 100, 200, 500};
    if (std::find(rounds.begin(), rounds.end(), now.rounds) == rounds.end()) rounds.push_back(now.rounds);
    for (std::uint32_t r : rounds) {
        PlayLimits limits = now;
        limits.rounds = r;
        add(r ? RoundsText(r) : Text("不限局数"), limits, now.rounds == r);
    }
    AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
    std::vector<std::uint32_t> hours = {0, 1, 2, 4, 8};
    if (std::find(hours.begin(), hours.end(), now.hours) == hours.end()) hours.push_back(now.hours);
    for (std::uint32_t h : hours) {
        PlayLimits limits = now;
        limits.hours = h;
        limits.stopAt.reset();
        add(h ? HoursText(h) : Text("不限时间"), limits, now.hours == h && !now.stopAt);
    }
    if (now.stopAt) add(ClockTimeText(*now.stopAt), now, true);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), WideFromGbk("结束条件").c_str());
}

void Tray::Alerts(Alerter* alerter, const automation::AlertSettings& settings) {
    alerter_ = alerter;
    alertSound_ = settings.sound;
    noRoundMinutes_ = settings.noRoundMinutes;
}

bool Tray::Alerting() const { return alertSound_ || (alerter_ && alerter_->HasAddress()); }

// Each cause once until it goes away, at most six an hour: the gate decides.
void Tray::Alert(const std::string& key, const automation::Notice& notice) {
    for (const automation::AlertSend& send : alertGate_.Raise(key, GetTickCount64())) {
        const automation::Notice told =
            send.kind == automation::AlertSend::Kind::Alert
                ? notice
                : automation::MakeNotice(automation::NoticeKind::AlertsHeldBack,
                                         "一小时内已经提醒了 6 次，这一小时余下的提醒先不发，挂机照常进行。");
        if (alertSound_) MessageBeep(MB_ICONWARNING);
        if (alerter_ && alerter_->HasAddress()) alerter_->Send(Utf8Of(told.title), Utf8Of(told.text));
    }
}

// Once a second while playing: what has lasted long enough to call the player.
void Tray::WatchForAlerts() {
    using automation::NoticeCause;
    const std::uint64_t now = GetTickCount64();
    std::optional<automation::Notice> missing;
    for (const automation::TableNotice& held : ActiveNotices()) {
        if (held.notice.cause == NoticeCause::TableNotFound && !missing) missing = held.notice;
    }
    const bool screenLocked = automation::ScreenLocked();
    notFound_.Seen(missing.has_value(), now);
    locked_.Seen(screenLocked, now);
    if (!missing) alertGate_.Over("notfound");
    if (!screenLocked) alertGate_.Over("locked");
    if (missing && notFound_.Due(now, notFoundAlertMs)) Alert("notfound", *missing);
    if (locked_.Due(now, lockedAlertMs)) {
        Alert("locked", automation::MakeNotice(automation::NoticeKind::ScreenLocked,
                                               "屏幕锁定已经 10 分钟了：锁定时本工具不能点击，解锁后才接着挂机。"));
    }
    if (stall_.NoRoundDue(now, noRoundMinutes_)) {
        const automation::Notice stalled = automation::MakeNotice(
            automation::NoticeKind::NoRoundPlayed,
            "挂机已经 " + std::to_string(noRoundMinutes_) +
                " 分钟没有点击（或发送）一局了：游戏桌可能断线、被挡住或卡住了，请看看。");
        Show({stalled});
        Alert("noround", stalled);
    }
}

// A test's outcome is a notice; every outcome goes to the record, never the address.
void Tray::OnAlertOutcome(LPARAM outcome) {
    const std::unique_ptr<Alerter::Outcome> told(reinterpret_cast<Alerter::Outcome*>(outcome));
    if (!told) return;
    const Text failure = told->sent ? Text() : AlertFailure(*told);
    if (record_) {
        record_->AlertTold((told->test ? Text("测试，") : Text()) +
                           (told->sent ? Text("已发送") : "发送失败：" + failure + (told->retrying ? "，一分钟后再试一次" : "")));
    }
    if (!told->test) return;
    Show({told->sent ? automation::MakeNotice(automation::NoticeKind::AlertSent, "测试提醒已经送到提醒服务，请看看手机有没有收到。")
                     : automation::MakeNotice(automation::NoticeKind::AlertFailed, "提醒发送失败：" + failure + "。")});
}

void Tray::TestAlert() {
    if (!alerter_ || !alerter_->HasAddress()) {
        Show({automation::MakeNotice(automation::NoticeKind::AlertFailed,
                                     "提醒发送失败：没有设置提醒地址。请在 VeskAutoPlay.ini 的 [Alerts] 下写一行 Url=…"
                                     "（见使用说明第十八节），再重新打开本工具。")});
        return;
    }
    alerter_->Send(Utf8Of("测试提醒"), Utf8Of("这是 Vesk棋牌挂机辅助 的测试提醒：挂机停下或卡住时，你会这样收到提醒。"), true);
}

// Written down, and while playing counted from now for the limit that changed.
void Tray::ChooseLimits(const automation::PlayLimits& limits, const Text& words) {
    const bool roundsChanged = limits.rounds != table_->Limits().rounds;
    std::optional<automation::Notice> notSaved = table_->ChooseLimits(limits);
    if (record_) record_->ChoiceSaved(words);
    play_->LimitRounds(limits.rounds);
    if (limits_.Playing()) {
        limits_.Choose(limits, GetTickCount64(), ClockNow());
        if (limits.hours || limits.stopAt) SetTimer(window_, limitTimer, limitTimerMs, nullptr);
        if (roundsChanged) play_->Rounds().Budget(limits.rounds ? std::optional<std::uint32_t>(limits.rounds) : std::nullopt);
    }
    ShowTooltip();
    if (notSaved) Show({*notSaved});
    CheckLimits();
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

// The mouse only with the player's word: for the tables that start from now on, and written down.
void Tray::ToggleMouseFallBack() {
    const bool allowed = !play_->MouseFallBackAllowed();
    play_->AllowMouseFallBack(allowed);
    const std::optional<automation::Notice> notSaved = table_->ChooseMouseFallBack(allowed);
    if (record_) record_->ChoiceSaved(allowed ? "读不到画面时改用鼠标" : "读不到画面时不用鼠标");
    if (notSaved) Show({*notSaved});
}

void Tray::LookForQuietTables() {
    if (!Background()) return;
    const std::vector<automation::Notice> quiet = background_.LookForQuietTables(GetTickCount64());
    if (quiet.empty()) return;
    ShowTooltip();
    Show(quiet);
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
