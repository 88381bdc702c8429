// The notification-area icon from start-up to exit: its tooltip says the play state, its balloons the
// notices, its menu shows the main window or ends the program.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "automation/core/Alerts.h"
#include "automation/core/BackgroundPlay.h"
#include "automation/core/HotKeys.h"
#include "automation/core/PlayLimits.h"
#include "automation/core/PlayRecord.h"
#include "automation/core/PlayStatus.h"

namespace vesk {

// Class of the tray's hidden window. Its caption always holds the tooltip's text, and its one child the
// last notice as "<count>\n<title>\n<text>", so that another process can read both.
constexpr wchar_t trayWindowClass[] = L"VeskAutoPlayTray";

class TableChoice;
class PlayRecorder;
class Alerter;

// What became of a message to the player's phone, from the sender's thread to the icon's window.
constexpr UINT alertOutcomeMessage = WM_APP + 3;
namespace automation {
class Play;
}

class Tray {
public:
    // Adds the icon for the main window `owner`. Without a notification area the program runs on without it.
    // `table`: the player's table, chosen from the menu; without it the menu offers no choice. `play`: the
    // program's play, which reports to the icon and plays the table chosen; without it the icon shows the
    // default table's state and the menu opens at once.
    Tray(HINSTANCE module, HWND owner, TableChoice* table = nullptr, automation::Play* play = nullptr);
    // Removes the icon; the exit routine also removes it when the program ends another way.
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    HWND Window() const { return window_; }
    // The record of play: told what the icon knows (the notices, the choices, why play or the program ends),
    // and opened from the menu.
    void Record(PlayRecorder* record);
    // Alerts to the player who is away, as `settings` ([Alerts]) say: a sound, and a message through
    // `alerter` (none without an address).
    void Alerts(Alerter* alerter, const automation::AlertSettings& settings);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnReport(WPARAM report, LPARAM detail);
    void Show(const std::vector<automation::Notice>& notices);
    void ShowMenu();
    std::vector<automation::TableNotice> ActiveNotices() const;
    void OpenWithSystemProgram(const wchar_t* program, bool inSystemFolder, const std::wstring& path);
    void ChooseTable(const Text& title);
    void ToggleBackground();
    void ToggleMouseFallBack();
    void LookForQuietTables();
    void TablesChosen(const std::optional<automation::Notice>& notSaved);
    bool Background() const;
    Text Tooltip() const;
    void ShowTooltip();
    std::vector<Text> OtherOpenTables() const;
    const Text& TableInUse() const;
    void AfterInput(std::function<void()> action);
    void BringOwnerToFront();
    std::vector<automation::Notice> RegisterKeys();
    void OnHotKey(int id);
    void LimitsStarted();
    void CheckLimits();
    void EndByLimit();
    void AppendLimitsMenu(HMENU menu, std::vector<std::pair<UINT, automation::PlayLimits>>& choices);
    void ChooseLimits(const automation::PlayLimits& limits, const Text& words);
    bool Alerting() const;
    void Alert(const std::string& key, const automation::Notice& notice);
    void WatchForAlerts();
    void OnAlertOutcome(LPARAM outcome);
    void TestAlert();

    HWND owner_;
    TableChoice* table_;
    automation::Play* play_;
    HWND window_ = nullptr;
    HWND lastNotice_ = nullptr;
    HICON icon_ = nullptr;
    UINT taskbarCreated_ = 0;
    int notices_ = 0;
    PlayRecorder* record_ = nullptr;
    bool playing_ = false;  // foreground play, between its start and its end
    automation::PlayStatus status_;
    automation::BackgroundStatus background_;
    // Limits: the watch from 开始挂机 to the end, the limit due while the round in its clicks finishes, and
    // what the next end of play is, for the tooltip.
    automation::LimitWatch limits_;
    std::optional<automation::LimitReached> limitDue_;
    automation::PlayEnd nextEnd_ = automation::PlayEnd::Player;
    Text nextEndWords_;
    Text left_;
    // Alerts: the sender, the sound, the rules, and the watches of what lasts.
    Alerter* alerter_ = nullptr;
    bool alertSound_ = false;
    std::uint32_t noRoundMinutes_ = 30;
    automation::AlertGate alertGate_;
    automation::StallWatch stall_;
    automation::LastingCondition notFound_, locked_;
    bool alertWatching_ = false;  // from a start from idle to the stop
    // The keys registered, as the player wrote them.
    std::optional<automation::HotKey> stopKey_, startKey_;
};

}  // namespace vesk
