// Judges the record of play a soak run left (记录\YYYY-MM-DD.txt) against what the tables themselves saw: the
// rounds the record names are the rounds the tables got, each held-back press has a reason the player can
// read, each play that began was ended with its reason and a summary that adds up, and the program's end closes
// the record.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vesk::soak {

// A moment on the local clock, in milliseconds since 1970-01-01 00:00 of that clock: the day file's date with a
// line's time, or a table's GetTickCount64 moved by the offset the soak took at its start. No time zone is
// involved, so a run that crosses midnight keeps counting on.
std::int64_t LocalMs(int year, int month, int day, int hour, int minute, int second, int ms = 0);
// "HH:MM:SS.mmm" of such a moment, for messages.
std::string ClockText(std::int64_t localMs);

// One day file's bytes as read, and the day its name stands for.
struct DayBytes {
    int year = 0, month = 0, day = 0;
    std::string bytes;
};

// A line of the record read back (UTF-16): its moment, the table it is about (empty for "-") and what happened.
struct ReadLine {
    std::int64_t atMs = 0;
    std::wstring table;
    std::wstring what;
};

enum class RecordFault {
    Unreadable,        // no byte-order mark, a line without CR LF, not HH:MM:SS<tab>table<tab>what, not UTF-8
    UnknownLine,       // words the program does not write
    RoundNotSeen,      // a round in the record that no table got at that time
    RoundNotRecorded,  // a round a table got that the record does not name
    UnknownHeldBack,   // 已跳过点击 with a reason that is none of the notices' titles
    PlayNotEnded,      // 开始挂机 with no 结束挂机 before the next start, the program's end or the record's end
    EndWithoutStart,   // 结束挂机 of a table that was not playing
    EndUnknownReason,  // 结束挂机 or 程序结束 with no reason or one the program does not give
    SummaryMissing,    // 结束挂机 not followed by its table's summary, or a summary with no end before it
    SummaryDisagrees,  // a summary whose rounds, held-back presses or length are not what the lines since the start say
    ProgramNotEnded,   // the record does not begin with 程序启动 and end with 程序结束, or a start comes before an end
    LinesLost,         // the record says it dropped lines (a full day, a writer behind), so nothing adds up
};
const char* FaultName(RecordFault fault);

struct RecordLimits {
    // A round's line is stamped when its second press has been made, to the second; the table logs that press
    // as it takes it. Either side of that second, this much room for a loaded machine.
    std::int64_t matchMs = 2000;
    // A displaced cycle's presses (the table moved between its read and its clicks) come up to this long
    // before its round's line.
    std::int64_t displacedBeforeMs = 3000;
    // A summary's length against its start and end lines, each stamped to the second.
    std::int64_t lengthSlackMs = 2000;
};

// What one table got, on the local clock.
struct SeenTable {
    std::wstring title;
    std::vector<std::int64_t> roundsAtMs;     // each round's second press
    std::vector<std::int64_t> displacedAtMs;  // presses a change of the table moved off its points
};

struct TableFigures {
    std::wstring title;
    std::size_t clicked = 0;    // 点击了一局 lines
    std::size_t posted = 0;     // 发送了一局 lines
    std::size_t seen = 0;       // rounds the table got
    std::size_t matched = 0;    // recorded rounds matched to one of them
    std::size_t displaced = 0;  // recorded rounds matched to a displaced cycle instead
    std::size_t heldBack = 0;   // held-back lines of this table
};

struct RecordVerdict {
    std::size_t lines = 0;
    std::vector<TableFigures> tables;                 // every table the record or the soak names
    std::map<std::wstring, std::size_t> heldBack;     // by reason, as written after 已跳过点击：
    std::map<std::wstring, std::size_t> ends;         // 结束挂机 by reason
    std::size_t plays = 0, pauses = 0, notices = 0, fallBacks = 0, programStarts = 0, programEnds = 0;
    std::vector<std::pair<RecordFault, std::string>> faults;  // each with what it is about (UTF-8)
};

// Splits day files (in any order) into their lines, in order of day and file; what cannot be read is a fault
// of the verdict `AuditRecord` gives when handed `faults`.
struct ParsedRecord {
    std::vector<ReadLine> lines;
    std::vector<std::string> faults;
};
ParsedRecord ParseRecord(std::vector<DayBytes> days);

// The judge. `parseFaults` come from ParseRecord; `seen` names every table the soak played.
RecordVerdict AuditRecord(const std::vector<ReadLine>& lines, const std::vector<SeenTable>& seen,
                          const std::vector<std::string>& parseFaults = {}, const RecordLimits& limits = {});

// The judge on a made-up record, clean and then with one fault of each kind put in; false when it misses one
// or finds one that is not there.
bool RecordAuditSelfCheck();

}  // namespace vesk::soak
