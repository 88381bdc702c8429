// What the notification-area icon tells the user: the play state as a tooltip, and notices when the tool
// cannot play, each raised once per cause until that cause changes. Fed by events, pure.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "automation/core/PressDecision.h"
#include "runtime/core/Bytes.h"

namespace vesk::automation {

enum class TableState : std::uint8_t { Shown, Missing, Hidden };
// The three points the cycle depends on: the probe, then the two click spots.
enum class Spot : std::uint8_t { None, Probe, FirstClick, SecondClick };

// What lay at the probe point and the click spots when the tool looked.
struct Sight {
    TableState table = TableState::Shown;
    bool probeInView = true;    // the probe point falls inside the view's client area
    bool spotsOnScreen = true;  // the probe and both click spots lie on a screen
    Spot covered = Spot::None;  // the first point where another window lies over the view
    bool coveredByOwnWindow = false;
    Text ownWindowTitle;  // GBK; named in the notice when our own main window is the one in the way
    bool screenLocked = false;  // the input desktop is not the user's: locked, or a secure desktop shown
    std::vector<Text> openTables;  // GBK; when the table is missing, the other tables that are open
};

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0;
};

enum class NoticeCause {
    TableNotFound,
    ProbeOutsideView,
    Covered,
    SpotsOffScreen,
    TableGone,
    ScreenLocked,
    HigherRights,
    ClickSkipped,
    PlayerBusy,
    Settings,
    NeedPin,            // background play has no probe point learnt from a pin
    PictureUnreadable,  // a table's picture cannot be played from
    NoEffect,           // posted rounds left the trigger showing
    TableHung,          // a table's window does not answer
    RecordFault,        // the record of play cannot be written
    PlayLimit,          // a limit the player set ended play
    HotKey,             // a key to start or stop play cannot be had
    QuietTable,         // a table of background play had no round while another played
    NoRound,            // play ran a long time without a round
    Alert               // what became of a message to the player's phone
};

// How the table's process runs beside ours. Denied: it refused to show its rights, which an elevated process
// does to ours, but not only one.
enum class ProcessRights : std::uint8_t { NotHigher, Higher, Denied };

// Why play ended, for every table it played.
enum class PlayEnd : std::uint8_t {
    Player,       // 结束挂机
    Limit,        // a limit the player set was reached
    TableClosed,  // the table's window went away and its run ended
    Unreadable,   // a table of background play whose picture cannot be read stopped
    ModeChanged,  // the player switched between foreground and background play
    Unticked,     // the player unticked the table in background play while the others play on
    ProgramEnd,   // the program ended while playing
    StopKey,      // the player pressed the stop key
};
// GBK, in the player's words.
Text PlayEndWords(PlayEnd why);

struct Notice {
    NoticeCause cause;
    Text title;  // GBK, at most 63 characters
    Text text;   // GBK, at most 255 characters
};

class PlayStatus {
public:
    // `tableTitle`: the window title the tool looks for (GBK), named when the table is not found.
    explicit PlayStatus(Text tableTitle);

    // Each event answers the notices it raises: those whose cause is new or has changed. `openTables`: the
    // other tables that are open, named when the table is not found.
    std::vector<Notice> PinPressed(bool tableFound, std::vector<Text> openTables = {});
    // Looked at right after a pin that found the table: whether the table now shows the probe point on a
    // screen. The check's own notice for the same cause is then not raised a second time.
    std::vector<Notice> PinLanded(const Sight& sight);
    // The player chose another table: the tooltip names it, and a "not found" of the old one is over.
    std::vector<Notice> TableChosen(Text tableTitle);
    std::vector<Notice> StartPressed(const Sight& sight);
    // Play ended: by 结束挂机, or for another reason the tooltip then gives (`words`, GBK, in place of the
    // reason's own: which limit, say).
    std::vector<Notice> StopPressed(PlayEnd why = PlayEnd::Player, Text words = {});
    std::vector<Notice> Checked(const Sight& sight);
    std::vector<Notice> RoundClicked(TimeOfDay at);
    // A press at `spot` not made, and why: another window lay there (`inTheWay` names it, GBK: title, else
    // class), the cursor was moved away, someone used the computer, or a menu of the tool's own was open.
    std::vector<Notice> ClickSkipped(Spot spot, const Text& inTheWay, PressVerdict why = PressVerdict::Blocked);
    // A check found the trigger while the player was using the computer and made no move and no click (true),
    // or a later check no longer had to hold back (false).
    std::vector<Notice> PlayerBusy(bool busy);
    // Looked at on the pin and the start: whether the table's process runs with higher rights than ours.
    std::vector<Notice> RightsLooked(ProcessRights rights);

    // GBK, at most 127 characters: what a notification-area tooltip holds.
    Text Tooltip() const;
    // The notices whose cause still holds.
    std::vector<Notice> Active() const;
    // Rounds the record holds for today from before this play: the tooltip counts the day's rounds with them.
    void RoundsEarlierToday(std::uint32_t rounds) { earlierToday_ = rounds; }
    // What a limit leaves of play ("还剩 37 局", GBK), shown while playing; empty for no limit.
    void Left(Text left) { left_ = std::move(left); }

private:
    enum class Phase { NotStarted, Playing, Stopped };
    std::vector<Notice> Look(const Sight& sight);
    std::vector<Notice> Update(const std::vector<Notice>& now, const std::vector<NoticeCause>& scope);

    Text tableTitle_;
    Phase phase_ = Phase::NotStarted;
    bool tableSeen_ = false;  // the table has been seen since the last start
    std::uint32_t rounds_ = 0;
    std::uint32_t skipped_ = 0;
    std::uint32_t earlierToday_ = 0;
    PlayEnd ended_ = PlayEnd::Player;
    Text endWords_;
    Text left_;
    std::optional<TimeOfDay> lastRound_;
    std::map<NoticeCause, Notice> active_;
};

}  // namespace vesk::automation
