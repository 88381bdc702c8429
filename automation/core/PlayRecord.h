// The record of play: what happened while the player was away, one line per event in a file per day. The
// words of each line, what each table played, which day files go and how much a day may hold. Pure.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/core/PlayStatus.h"
#include "automation/core/Timeline.h"
#include "runtime/core/Bytes.h"

namespace vesk::automation {

struct Date {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

// "YYYY-MM-DD.txt", the name of a day's file in the record's folder.
std::string DayFileName(Date day);
// The day a file's name stands for; none for any other name, so that nothing else of the folder is touched.
std::optional<Date> DayOfFile(std::string_view name);
// The day files among `names` older than the last `recordDaysKept` days up to `today`: the ones to remove.
// A file of a day after today (a clock set back) stays.
std::vector<std::string> DayFilesToRemove(const std::vector<std::string>& names, Date today);
constexpr int recordDaysKept = 30;

// What is written before the next line of a day file that holds `size` bytes ending in `lastByte`: the byte-
// order mark on an empty file, a line break after a line a power cut tore, nothing after a whole line.
std::string AppendStart(std::uint64_t size, char lastByte);

// Up to 5 MB a day: lines fit while there is room, then one line says the rest of the day is not kept.
class DayBudget {
public:
    enum class Verdict : std::uint8_t { Write, Full, Drop };
    // `used`: the bytes the day's file already holds.
    explicit DayBudget(std::uint64_t used) : used_(used) {}
    // Full once, for the line that replaces the one that no longer fits; Drop after it.
    Verdict Take(std::uint64_t bytes);

private:
    std::uint64_t used_;
    bool full_ = false;
};
constexpr std::uint64_t recordDayLimit = 5 * 1024 * 1024;
// Kept free under the limit for the line that says the day is full.
constexpr std::uint64_t recordFullRoom = 256;

// Why the program ended.
enum class ProgramEnd : std::uint8_t { Exit, Closed, SessionEnd, RuntimeError };


// A moment of the record: the local clock for the line, a steady count of milliseconds for lengths of play.
struct Moment {
    TimeOfDay clock;
    std::uint64_t ms = 0;
};

struct RecordLine {
    TimeOfDay at;
    Text table;  // GBK; empty for the program itself
    Text what;   // GBK
};
// "HH:MM:SS<tab>table<tab>what" (GBK, no line end), with "-" for the program and no tab or line break left
// in a title or text, so that each event stays one line of three fields.
Text LineText(const RecordLine& line);
// The day's last line once the day holds 5 MB.
RecordLine DayFullLine(TimeOfDay at);

// A notice as the record keeps it: with the table it is about (empty for play as a whole).
struct TableNotice {
    Text table;
    Notice notice;
};
// The notices of `before` whose table and cause `after` no longer holds: their cause went away.
std::vector<TableNotice> NoticesOver(const std::vector<TableNotice>& before, const std::vector<TableNotice>& after);

// Turns what play did into the record's lines, and keeps each table's tally from its start to its end.
class PlayRecord {
public:
    using Lines = std::vector<RecordLine>;

    Lines ProgramStarted(Moment at, const Text& version);
    // Ends play first, when it runs.
    Lines ProgramEnded(Moment at, ProgramEnd why);
    // The tables played from now on (GBK), each given its own tally.
    Lines PlayStarted(Moment at, const std::vector<Text>& tables, bool background);
    // Every table still playing ends, with its summary.
    // `words` (GBK) in place of the reason's own, when given: which limit ended play.
    Lines PlayEnded(Moment at, PlayEnd why, const Text& words = {});
    // One table of background play ended while the others go on.
    Lines TableEnded(Moment at, const Text& table, PlayEnd why);
    // Both presses of a round made with the mouse (`posted` false) or posted to the table's window.
    Lines RoundPlayed(Moment at, const Text& table, bool posted);
    // A press held back, in the words of its notice's title (`why`, GBK), and the window in the way if any.
    Lines PressHeldBack(Moment at, const Text& table, PressVerdict why, const Text& inTheWay);
    Lines PlayerPause(Moment at, const Text& table, bool begins);
    Lines NoticeRaised(Moment at, const Text& table, const Notice& notice);
    Lines NoticeOver(Moment at, const Text& table, const Notice& notice);
    Lines FellBack(Moment at, const Text& table);
    // A choice made in the icon's menu (`what`, GBK, says which); it is written down as the settings are.
    Lines ChoiceSaved(Moment at, const Text& what);
    // What became of a message to the player's phone: `what` (GBK) never holds its address.
    Lines AlertTold(Moment at, const Text& what);

    bool Playing() const { return !tallies_.empty(); }
    std::vector<Text> TablesPlaying() const;
    // Rounds of every table since play began.
    std::uint32_t Rounds() const;

private:
    struct Tally {
        std::uint64_t startMs = 0;
        std::uint32_t rounds = 0;
        std::uint32_t heldBack = 0;
    };
    Lines End(Moment at, const Text& table, const Tally& tally, PlayEnd why, const Text& words = {});

    std::map<Text, Tally> tallies_;
};

}  // namespace vesk::automation
