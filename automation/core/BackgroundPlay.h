// Background play: each table read from its own picture and clicked with messages posted to its view, so
// that the player keeps the mouse and the tables may lie under other windows. What the runs decide about
// their table, and what the icon says about all of them. Pure.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "automation/core/DisplayScale.h"
#include "automation/core/PlayStatus.h"
#include "automation/core/Timeline.h"
#include "runtime/core/Bytes.h"

namespace vesk::automation {

enum class PlayMode : std::uint8_t { Foreground, Background };

// One look at a table's picture beside the screen.
struct PictureLook {
    bool painted = false;       // the window painted anything into the picture
    Color picture = 0;          // the probe's pixel in the picture
    bool uncovered = false;     // the screen shows the table itself at the probe point now
    Color screen = 0;           // the screen's pixel there, when uncovered
};

// Whether a table's picture can be played from. A game may paint nothing for a picture, or something other
// than what the screen shows (a picture drawn by the graphics card); either twice in a row, so that a repaint
// between the two reads is not taken for it, and the table cannot be played in the background.
class PictureCheck {
public:
    enum class Verdict : std::uint8_t { Unproven, Agrees, Fails };
    Verdict Look(const PictureLook& look);
    bool Proven() const { return proven_; }

private:
    int faults_ = 0;
    bool proven_ = false;  // the picture once matched the screen
};
constexpr int pictureFaultsToFail = 2;

// Posted clicks that a game ignores leave its round waiting: the trigger still shows at the check after each
// round. Told once after `noEffectRounds` rounds in a row, and again only after a round has taken effect.
class RoundEffectWatch {
public:
    // A check's reading; `afterRound`: the run posted a round since its previous check. True when the notice
    // is due now.
    bool Checked(bool triggerShows, bool afterRound);
    int Streak() const { return streak_; }

private:
    int streak_ = 0;
    bool told_ = false;
};
constexpr int noEffectRounds = 3;

// What a table's run found; the icon turns each into its notices and its tooltip.
enum class TableEvent : std::uint8_t {
    Found,          // the table is there and its picture can be read (again)
    Missing,        // no window of that title
    Minimised,      // not playable until restored; the run waits
    Hidden,         // hidden (not minimised): not played until shown again; the run waits
    FellBack,       // the picture cannot be read: the table is played in the foreground from now on
    StoppedNoRead,  // the picture cannot be read and another table already plays in the foreground
    StoppedNoMouse, // the picture cannot be read and the player has not allowed the mouse for it
    NoEffect,       // the trigger still showed after the last rounds
    RoundPosted,    // both clicks of a round posted to the table
    NotAnswering,   // the table's window does not answer (its program hangs): neither read nor clicked
};

// The icon's view of background play: the tooltip sums up every table, each notice names its table and is
// raised once per table and cause until that changes.
class BackgroundStatus {
public:
    // Play began, or (while playing) the tables that had stopped began again.
    std::vector<Notice> Started(std::vector<Text> tables);
    // The tables ticked changed while playing: the count follows them, and the notices of a table no longer
    // ticked are over.
    void TablesChosen(std::vector<Text> tables);
    // The start found no probe point learnt from a pin: nothing plays.
    std::vector<Notice> NeedPin();
    // A steady count of milliseconds for the watch of quiet tables: the start of play, and each table's round.
    void StartedAt(std::uint64_t nowMs);
    void RoundAt(const Text& title, std::uint64_t nowMs);
    bool Playing() const { return phase_ == Phase::Playing; }
    // The table that fell back to the mouse, whose the mouse's rounds are; empty for none.
    const Text& FellBackTable() const { return fellBack_; }
    // Looked at now and then while playing: each table that has had no round for `quietTableMs` of play while
    // another table played meanwhile, named once until its next round.
    std::vector<Notice> LookForQuietTables(std::uint64_t nowMs);
    // Play ended; `why` (GBK) given in the tooltip when it was not the player's doing.
    std::vector<Notice> Stopped(Text why = {});
    // What a limit leaves of play ("还剩 37 局", GBK), shown while playing; empty for no limit.
    void Left(Text left) { left_ = std::move(left); }
    std::vector<Notice> Table(const Text& title, TableEvent event, TimeOfDay at = {});
    // A round clicked with the mouse, by a table that fell back to the foreground.
    std::vector<Notice> RoundClicked(TimeOfDay at);
    // The tables ticked whose runs still play.
    int TablesPlaying() const;
    std::uint32_t RoundsPosted() const { return posted_; }

    // GBK, at most 127 characters.
    Text Tooltip() const;
    // The notices whose cause still holds, each with its table's title (empty for play as a whole).
    std::vector<std::pair<Text, Notice>> Active() const;

private:
    enum class Phase { NotStarted, Playing, Stopped };
    std::vector<Notice> Raise(const Text& title, NoticeCause cause, Notice notice);
    void Clear(const Text& title, NoticeCause cause);

    Phase phase_ = Phase::NotStarted;
    std::vector<Text> tables_;
    std::vector<Text> stopped_;  // tables whose run ended by itself
    std::uint32_t posted_ = 0;
    std::uint32_t clicked_ = 0;
    std::optional<TimeOfDay> lastRound_;
    Text endWhy_, left_;
    std::map<Text, std::uint32_t> tableRounds_;  // each table's rounds of this play, posted or clicked
    Text fellBack_;                              // the table that plays with the mouse, whose clicks these are
    std::uint64_t startMs_ = 0;
    std::map<Text, std::uint64_t> lastRoundMs_;
    std::map<std::pair<Text, NoticeCause>, Notice> active_;
};

// How long a table may go without a round while another plays before the player is told.
constexpr std::uint64_t quietTableMs = 10 * 60'000;

// A table's name as the tooltip's count gives it: "1000场第1桌" for a table of the client's rooms, else the
// title shortened (GBK).
Text ShortTableName(const Text& title);

// Where the view's own pixels for a screen point lie: the table's layout point (through its scale) under the
// screen point `screen`, the view's client origin being at `viewOrigin`; none when that is outside the view.
std::optional<Point> LayoutPointUnder(Point screen, Point viewOrigin, Point viewSize, Scale scale);

}  // namespace vesk::automation
