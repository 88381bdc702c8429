// The record is read as the player would read it: by its words. Each kind of line the program writes is named
// here once, in UTF-16; a line of any other words is a fault, so that the soak notices when the record says
// something nobody taught it to check. Rounds are matched to the tables' own rounds by time, one to one.
#include "tools/soak/RecordAudit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>

#include "automation/core/Timeline.h"
#include "runtime/win/TextConvert.h"

namespace vesk::soak {

namespace {

// Turns day files of a written log into a list of faults and a set of counts. ParseRecord sorts
// the days by date and splits their bytes into ReadLines, setting broken lines aside as parse
// faults. AuditRecord then walks the lines once, tracking whether the program runs, which plays
// are open and whether a summary is due, and afterwards pairs the round lines with the rounds the
// tables got. It relies on the lines being in time order, so ParseRecord comes first. Faults are
// collected and do not stop the walk. RecordAuditSelfCheck runs both steps over a made-up record
// spoilt in one way at a time.
constexpr std::int64_t dayMs = 86'400'000;

// The words of each line, as the program writes them.
constexpr std::wstring_view programStart = L"程序启动，版本 ";
// What follows the colon must be one of programEndReasons, or the end is counted but also reported
// as EndUnknownReason.
constexpr std::wstring_view programEnd = L"程序结束：";
// This and backgroundStart are compared as whole lines, so a start with anything added to it is an
// unknown line.
constexpr std::wstring_view playStart = L"开始挂机";
constexpr std::wstring_view backgroundStart = L"开始后台挂机";
constexpr std::wstring_view clickedRound = L"点击了一局：";
// Must stay as long as clickedRound: AuditRecord cuts the points off both kinds of line at
// clickedRound.size(), 6 UTF-16 units for either.
constexpr std::wstring_view postedRound = L"发送了一局：";
constexpr std::wstring_view heldBack = L"已跳过点击：";
// A whole line with no reason after it. It does not begin with heldBack, so AuditRecord tests for
// it separately and supplies the reason to count it under.
constexpr std::wstring_view lockedHeldBack = L"屏幕已锁定，暂停点击";
constexpr std::wstring_view pauseStart = L"你正在使用电脑，暂停点击";
constexpr std::wstring_view pauseEnd = L"暂停结束，恢复点击";
constexpr std::wstring_view playEnd = L"结束挂机：";
// The space at the end belongs to the words: ReadSummary looks for the first digit right after
// them.
constexpr std::wstring_view summary = L"本次挂机 ";
// Only the beginning is checked for this and noticeOver, so a notice with new text is accepted and
// counted.
constexpr std::wstring_view noticeRaised = L"提示：";
constexpr std::wstring_view noticeOver = L"已解除：";
constexpr std::wstring_view fellBack = L"读不到画面，改用鼠标点击";
// Accepted only on a line with no table, and counted nowhere.
constexpr std::wstring_view choice = L"已选择：";
// This and dayFull are known words and still a fault, LinesLost: once lines are missing, the
// counts drawn from the record can't be relied on.
constexpr std::wstring_view writerBehind = L"记录跟不上，少记了 ";
constexpr std::wstring_view dayFull = L"今天的记录已满 5 MB";

// The held-back presses' reasons: the titles of the notices that tell them, after 已跳过点击：.
constexpr std::wstring_view heldBackReasons[] = {L"你正在使用电脑", L"鼠标被移开了", L"本工具的菜单开着",
                                                 L"另一个窗口挡住了游戏桌"};
// A window in the way is named after the title: 另一个窗口挡住了游戏桌（窗口“NAME”）.
constexpr std::wstring_view blockedBy = L"另一个窗口挡住了游戏桌（窗口“";
// Together with blockedBy this must enclose at least one character of window name.
constexpr std::wstring_view blockedByEnd = L"”）";
// Matched whole against what follows playEnd. An end line with nothing after the colon matches
// none of them and is reported.
constexpr std::wstring_view playEndReasons[] = {L"你点击了结束挂机", L"达到了结束条件", L"游戏桌窗口已关闭",
                                                L"无法后台读取游戏桌的画面", L"换了挂机方式", L"你取消了勾选",
                                                L"程序结束"};
constexpr std::wstring_view programEndReasons[] = {L"从图标菜单退出", L"主窗口已关闭", L"Windows 注销或关机",
                                                   L"运行错误"};

// substr clamps to the text's length, so a text shorter than the start compares unequal and does
// not throw.
bool StartsWith(std::wstring_view text, std::wstring_view start) { return text.substr(0, start.size()) == start; }

// Compares whole texts, not beginnings. The array's size is taken from its type, so a reason added
// to a list is checked with no other change.
template <std::size_t N>
bool OneOf(std::wstring_view text, const std::wstring_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), text) != std::end(words);
}

// Builds the tail of a round line from the points the player itself clicks, as "(616, 616) (616,
// 386)". A round line with other points is not taken as a round and ends up as an unknown line.
std::wstring RoundPoints() {
    using automation::firstClickPoint;
    using automation::secondClickPoint;
    return L"(" + std::to_wstring(firstClickPoint.x) + L", " + std::to_wstring(firstClickPoint.y) + L") (" +
           std::to_wstring(secondClickPoint.x) + L", " + std::to_wstring(secondClickPoint.y) + L")";
}

std::string U(std::wstring_view text) { return Utf8FromWide(text); }

// The first 8 characters of ClockText are HH:MM:SS. The milliseconds are dropped because the
// record's lines carry none.
std::string Describe(const ReadLine& line) {
    return ClockText(line.atMs).substr(0, 8) + " " + (line.table.empty() ? std::string("-") : U(line.table)) + " " +
           U(line.what);
}

// The remainders keep the year to four digits and the month and day to two, so the text fits the
// buffer whatever numbers the caller gives.
std::string DayName(const DayBytes& day) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d", day.year % 10000, day.month % 100, day.day % 100);
    return name;
}

// Reads a whole number at `at`, moving past it.
std::optional<std::uint64_t> Number(std::wstring_view text, std::size_t& at, std::size_t maxDigits = 9) {
    std::size_t digits = 0;
    std::uint64_t value = 0;
    // Stopping at maxDigits keeps the value far below overflow and leaves further digits unread
    // for the next Expect to refuse: "123" read with two digits gives 12 and leaves `at` on the 3.
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && digits < maxDigits) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - L'0');
        ++at, ++digits;
    }
    // No digit at all is told apart from the number 0, and `at` has not moved.
    if (digits == 0) return std::nullopt;
    return value;
}

// Moves `at` only when the words are there, so `at` stays within the text and substr can't throw,
// even when a caller goes on after a failure.
bool Expect(std::wstring_view text, std::size_t& at, std::wstring_view words) {
    if (text.substr(at, words.size()) != words) return false;
    at += words.size();
    return true;
}

// What a summary line claims, to be held against the Tally counted from the lines of the same
// play.
struct Summary {
    std::uint64_t rounds = 0, heldBack = 0;
    std::int64_t lengthMs = 0;
};

// "本次挂机 N 局，用时 H:MM:SS，未点击 M 次".
std::optional<Summary> ReadSummary(std::wstring_view what) {
    std::size_t at = 0;
    Summary s;
    std::optional<std::uint64_t> rounds, hours, minutes, seconds, held;
    // The order of the tests is the order of the words, since each step moves `at` for the next.
    // The last ones refuse trailing text and minutes or seconds above 59; hours may have up to
    // nine digits. "本次挂机 2 局，用时 0:00:29，未点击 2 次" gives 2 rounds, 29000 ms and 2 held back.
    if (!Expect(what, at, summary) || !(rounds = Number(what, at)) || !Expect(what, at, L" 局，用时 ") ||
        !(hours = Number(what, at)) || !Expect(what, at, L":") || !(minutes = Number(what, at, 2)) ||
        !Expect(what, at, L":") || !(seconds = Number(what, at, 2)) || !Expect(what, at, L"，未点击 ") ||
        !(held = Number(what, at)) || !Expect(what, at, L" 次") || at != what.size() || *minutes > 59 ||
        *seconds > 59) {
        return std::nullopt;
    }
    s.rounds = *rounds;
    s.heldBack = *held;
    // Nine digits of hours come to about 3.6e15 ms, well inside 64 bits.
    s.lengthMs = static_cast<std::int64_t>((*hours * 3600 + *minutes * 60 + *seconds) * 1000);
    return s;
}

}  // namespace

// Local clock time as milliseconds, with no time zone or daylight saving applied. Times from the
// record and from the tables can be compared only because both are made on this same scale.
std::int64_t LocalMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    // Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // Years are counted from March, so a leap day falls at the end of its year. 2026-03-14 gives
    // era 5, year of era 26 and day of year 13, thus 730485 + 9490 + 6 + 13 - 719468 = 20526 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t days = era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
    return days * dayMs + ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
}

std::string ClockText(std::int64_t localMs) {
    // The second remainder brings times before 1970 into the day as well: -1 becomes 86399999,
    // shown as 23:59:59.999. The date is lost, so two times a day apart read alike.
    const std::int64_t ms = ((localMs % dayMs) + dayMs) % dayMs;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3'600'000),
                  static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return text;
}

// The switch has no default, which lets a compiler warn when a new fault is left without a name.
// The "?" after it is for a value outside the enumeration.
const char* FaultName(RecordFault fault) {
    switch (fault) {
        case RecordFault::Unreadable: return "unreadable";
        case RecordFault::UnknownLine: return "unknown line";
        case RecordFault::RoundNotSeen: return "round recorded that no table got";
        case RecordFault::RoundNotRecorded: return "round got that the record does not name";
        case RecordFault::UnknownHeldBack: return "held back for an unknown reason";
        case RecordFault::PlayNotEnded: return "play not ended";
        case RecordFault::EndWithoutStart: return "end without a start";
        case RecordFault::EndUnknownReason: return "end without a known reason";
        case RecordFault::SummaryMissing: return "summary missing";
        case RecordFault::SummaryDisagrees: return "summary disagrees";
        case RecordFault::ProgramNotEnded: return "program start or end missing";
        case RecordFault::LinesLost: return "lines lost";
    }
    return "?";
}

// Takes the days by value because it sorts them. A line that can't be split is reported and left
// out, so it never reaches AuditRecord as an unknown line too.
ParsedRecord ParseRecord(std::vector<DayBytes> days) {
    // Stable, so that two entries with the same date keep the order in which they were given.
    std::stable_sort(days.begin(), days.end(), [](const DayBytes& a, const DayBytes& b) {
        return LocalMs(a.year, a.month, a.day, 0, 0, 0) < LocalMs(b.year, b.month, b.day, 0, 0, 0);
    });
    ParsedRecord parsed;
    for (const DayBytes& day : days) {
        const std::string name = DayName(day);
        std::string_view bytes = day.bytes;
        // A missing mark is one fault for the day, and its lines are still read from the first
        // byte.
        if (bytes.substr(0, 3) != "\xEF\xBB\xBF") {
            parsed.faults.push_back(name + ": no byte-order mark");
        } else {
            bytes.remove_prefix(3);
        }
        std::size_t number = 0;
        while (!bytes.empty()) {
            // Counted from 1 within each day and before any test, so the numbers in faults also
            // count the lines that were refused.
            ++number;
            const std::size_t end = bytes.find('\n');
            std::string_view raw = bytes.substr(0, end);
            // With no LF left the rest of the day is taken as the last line, which empties `bytes`
            // and ends the loop.
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
            const std::string where = name + " line " + std::to_string(number);
            // Reported but not skipped: a last line torn off before its CR LF is still read if its
            // fields are whole.
            if (end == std::string_view::npos || raw.empty() || raw.back() != '\r') {
                parsed.faults.push_back(where + ": not ended by CR LF");
            }
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            const std::wstring text = WideFromUtf8(raw);
            const std::size_t tab = text.find(L'\t');
            const std::size_t tab2 = tab == std::wstring::npos ? tab : text.find(L'\t', tab + 1);
            // The time takes exactly 8 characters, so the first tab must stand at 8. Just two tabs
            // are allowed, and the table's field may not be empty, because a line of no table has
            // "-" there.
            if (text.empty() || tab != 8 || tab2 == std::wstring::npos ||
                text.find(L'\t', tab2 + 1) != std::wstring::npos || tab2 == tab + 1) {
                parsed.faults.push_back(where + ": not HH:MM:SS<tab>table<tab>what (or not UTF-8): " + std::string(raw));
                continue;
            }
            std::size_t at = 0;
            // All five pieces are read before any is judged. A failed piece leaves `at` where it
            // was, and the test that `at` reached 8 catches what is left over.
            const auto hour = Number(text, at, 2);
            const bool colon1 = Expect(text, at, L":");
            const auto minute = Number(text, at, 2);
            const bool colon2 = Expect(text, at, L":");
            const auto second = Number(text, at, 2);
            if (!hour || !minute || !second || !colon1 || !colon2 || at != 8 || *hour > 23 || *minute > 59 ||
                *second > 59) {
                parsed.faults.push_back(where + ": no time of day: " + std::string(raw));
                continue;
            }
            ReadLine line;
            line.atMs = LocalMs(day.year, day.month, day.day, static_cast<int>(*hour), static_cast<int>(*minute),
                                static_cast<int>(*second));
            line.table = text.substr(tab + 1, tab2 - tab - 1);
            // From here on an empty table means a line about the program as a whole, which is how
            // AuditRecord tells it from a line about a table.
            if (line.table == L"-") line.table.clear();
            line.what = text.substr(tab2 + 1);
            parsed.lines.push_back(std::move(line));
        }
    }
    return parsed;
}

RecordVerdict AuditRecord(const std::vector<ReadLine>& lines, const std::vector<SeenTable>& seen,
                          const std::vector<std::string>& parseFaults, const RecordLimits& limits) {
    RecordVerdict verdict;
    verdict.lines = lines.size();
    for (const std::string& f : parseFaults) verdict.faults.emplace_back(RecordFault::Unreadable, f);
    auto fault = [&](RecordFault kind, std::string what) { verdict.faults.emplace_back(kind, std::move(what)); };

    // Every table named, the soak's first and in its order.
    std::vector<std::wstring> order;
    std::map<std::wstring, TableFigures> figures;
    // Enters a title on first use and keeps its place in `order`, since the map alone would sort
    // by title. References into a std::map stay valid when others are added.
    auto table = [&](const std::wstring& title) -> TableFigures& {
        if (!figures.count(title)) {
            order.push_back(title);
            figures[title].title = title;
        }
        return figures[title];
    };
    for (const SeenTable& s : seen) table(s.title).seen = s.roundsAtMs.size();

    // Each play from its start line: the rounds and held-back presses since, which its summary must give.
    struct Tally {
        std::int64_t startMs = 0;
        std::uint64_t rounds = 0, heldBack = 0;
        bool started = true;  // false for an end that came without its start: its summary is not judged
    };
    std::map<std::wstring, Tally> playing;
    struct Ended {
        std::wstring table;
        Tally tally;
        const ReadLine* end;
    };
    // Set by an end of play and good for the very next line only. `end` points into `lines`, which
    // does not change during the walk.
    std::optional<Ended> awaitingSummary;
    bool programRunning = false;
    // The times of the round lines by table, kept for the matching after the walk.
    std::map<std::wstring, std::vector<std::int64_t>> recorded;
    const std::wstring points = RoundPoints();

    // Reports each play still open and then clears them, so that a play is not reported again at a
    // later program start or at the record's end.
    auto endPlays = [&](const ReadLine& at, const char* why) {
        for (const auto& [title, tally] : playing) {
            fault(RecordFault::PlayNotEnded, U(title) + " began at " + ClockText(tally.startMs).substr(0, 8) +
                                                 " and was not ended " + why + " (" + Describe(at) + ")");
        }
        playing.clear();
    };

    for (const ReadLine& line : lines) {
        const std::wstring& what = line.what;
        if (awaitingSummary) {
            // Emptied before the line is judged. A line that is not the awaited summary gives
            // SummaryMissing and then goes through the tests below like any other.
            const Ended ended = *std::exchange(awaitingSummary, std::nullopt);
            if (line.table == ended.table && StartsWith(what, summary)) {
                const std::optional<Summary> s = ReadSummary(what);
                // Measured up to the summary's own stamp. In the made-up record 23:58:01 to
                // 23:58:30 is 29000 ms, the 0:00:29 its summary gives; lengthSlackMs is the room
                // left for rounding to the second.
                const std::int64_t length = line.atMs - ended.tally.startMs;
                if (!s) {
                    fault(RecordFault::SummaryDisagrees, "a summary that cannot be read: " + Describe(line));
                } else if (ended.tally.started &&
                           (s->rounds != ended.tally.rounds || s->heldBack != ended.tally.heldBack ||
                            std::abs(s->lengthMs - length) > limits.lengthSlackMs)) {
                    fault(RecordFault::SummaryDisagrees,
                          Describe(line) + ": the lines since its start say " + std::to_string(ended.tally.rounds) +
                              " rounds, " + std::to_string(ended.tally.heldBack) + " held back, " +
                              std::to_string(length / 1000) + " s");
                }
                continue;
            }
            fault(RecordFault::SummaryMissing, "no summary after " + Describe(*ended.end));
        }

        if (StartsWith(what, programStart) && line.table.empty()) {
            // The new start is taken as real after the fault, so one missing end does not spoil
            // the rest of the walk.
            if (programRunning) fault(RecordFault::ProgramNotEnded, "a start before the last one ended: " + Describe(line));
            endPlays(line, "before the program started again");
            programRunning = true;
            ++verdict.programStarts;
        } else if (StartsWith(what, programEnd) && line.table.empty()) {
            if (!OneOf(what.substr(programEnd.size()), programEndReasons)) {
                fault(RecordFault::EndUnknownReason, Describe(line));
            }
            if (!programRunning) fault(RecordFault::ProgramNotEnded, "an end with no start before it: " + Describe(line));
            endPlays(line, "before the program's end");
            programRunning = false;
            ++verdict.programEnds;
        } else if ((what == playStart || what == backgroundStart) && !line.table.empty()) {
            if (playing.count(line.table)) {
                fault(RecordFault::PlayNotEnded, U(line.table) + " began again with no end: " + Describe(line));
            }
            // A second start throws away the old tally, so the summary to come is judged from this
            // start alone.
            playing[line.table] = Tally{line.atMs, 0, 0, true};
            // Called for its side effect: the table gets its place in the verdict even if no round
            // follows.
            table(line.table);
            ++verdict.plays;
        } else if ((StartsWith(what, clickedRound) || StartsWith(what, postedRound)) && !line.table.empty() &&
                   what.substr(clickedRound.size()) == points) {
            TableFigures& t = table(line.table);
            ++(StartsWith(what, clickedRound) ? t.clicked : t.posted);
            recorded[line.table].push_back(line.atMs);
            // A round outside a play still counts for its table and is still matched by time; it
            // only enters no summary's tally.
            if (const auto it = playing.find(line.table); it != playing.end()) ++it->second.rounds;
        } else if ((StartsWith(what, heldBack) || what == lockedHeldBack) && !line.table.empty()) {
            // The screen-locked line has no reason of its own after a colon, so it is given one
            // here to be counted beside the others.
            const std::wstring written =
                what == lockedHeldBack ? std::wstring(L"屏幕已锁定") : what.substr(heldBack.size());
            const std::wstring_view w = written;
            // Counted under the title alone, whichever window was in the way.
            const bool named = StartsWith(w, blockedBy) && w.size() > blockedBy.size() + blockedByEnd.size() &&
                               w.substr(w.size() - blockedByEnd.size()) == blockedByEnd;
            // Index 3 is the title that blockedBy begins with, so reordering heldBackReasons means
            // changing this index.
            const std::wstring reason = named ? std::wstring(heldBackReasons[3]) : written;
            if (!named && what != lockedHeldBack && !OneOf(w, heldBackReasons)) {
                fault(RecordFault::UnknownHeldBack, Describe(line));
            }
            // A reason nobody knows is counted too, under its own words, next to the fault.
            ++verdict.heldBack[reason];
            ++table(line.table).heldBack;
            if (const auto it = playing.find(line.table); it != playing.end()) ++it->second.heldBack;
        } else if ((what == pauseStart || what == pauseEnd) && !line.table.empty()) {
            // Both the beginning and the end of a pause are counted, so one complete pause adds 2.
            ++verdict.pauses;
        } else if (StartsWith(what, playEnd) && !line.table.empty()) {
            const std::wstring reason = what.substr(playEnd.size());
            if (!OneOf(reason, playEndReasons)) fault(RecordFault::EndUnknownReason, Describe(line));
            ++verdict.ends[reason];
            const auto it = playing.find(line.table);
            if (it == playing.end()) {
                fault(RecordFault::EndWithoutStart, Describe(line));
                // The summary is still awaited and must be readable, but with `started` false its
                // numbers are not compared, as there is no start to count from. One missing start
                // line thus gives one fault.
                awaitingSummary = Ended{line.table, Tally{line.atMs, 0, 0, false}, &line};
            } else {
                // The tally is copied before the play is erased, since the iterator is dead
                // afterwards.
                awaitingSummary = Ended{line.table, it->second, &line};
                playing.erase(it);
            }
        } else if (StartsWith(what, summary)) {
            // Reached only when no end of play for this table was on the line before. After
            // another table's end it is the second of two SummaryMissing faults, the first being
            // for that end.
            fault(RecordFault::SummaryMissing, "a summary with no end of play before it: " + Describe(line));
        } else if (StartsWith(what, noticeRaised) || StartsWith(what, noticeOver)) {
            ++verdict.notices;
        } else if (what == fellBack && !line.table.empty()) {
            ++verdict.fallBacks;
        } else if (StartsWith(what, choice) && line.table.empty()) {
        } else if ((StartsWith(what, writerBehind) || StartsWith(what, dayFull)) && line.table.empty()) {
            fault(RecordFault::LinesLost, Describe(line));
        } else {
            fault(RecordFault::UnknownLine, Describe(line));
        }
    }
    if (awaitingSummary) fault(RecordFault::SummaryMissing, "no summary after " + Describe(*awaitingSummary->end));
    // Plays still open after the last line. A program end has already emptied `playing`, so
    // nothing is reported twice.
    if (!lines.empty()) endPlays(lines.back(), "by the record's end");
    if (lines.empty() || !StartsWith(lines.front().what, programStart) || !lines.front().table.empty()) {
        fault(RecordFault::ProgramNotEnded, lines.empty() ? "the record holds no line"
                                                          : "the record does not begin with the program's start");
    }
    if (lines.empty() || !StartsWith(lines.back().what, programEnd) || !lines.back().table.empty()) {
        fault(RecordFault::ProgramNotEnded,
              lines.empty() ? "the record holds no line" : "the record does not end with the program's end");
    }

    // Rounds, one to one and in order of time: a round's line is stamped to the second once its second press
    // is made.
    for (const std::wstring& title : std::vector<std::wstring>(order)) {
        TableFigures& t = figures[title];
        std::vector<std::int64_t> lineRounds = recorded[title];
        std::vector<std::int64_t> got, displaced;
        // Entries are picked by title, so a table named only in the record gets no rounds here and
        // each of its round lines must be excused or reported.
        for (const SeenTable& s : seen) {
            if (s.title != title) continue;
            got.insert(got.end(), s.roundsAtMs.begin(), s.roundsAtMs.end());
            displaced.insert(displaced.end(), s.displacedAtMs.begin(), s.displacedAtMs.end());
        }
        std::sort(lineRounds.begin(), lineRounds.end());
        std::sort(got.begin(), got.end());
        std::vector<bool> matched(got.size(), false), excused(displaced.size(), false);
        // Only moves forward. Both lists are sorted and the windows start later and later, so a
        // round passed over can't fit a later line, and a matched one is not used again.
        std::size_t next = 0;
        for (const std::int64_t at : lineRounds) {
            // A stamp stands for its whole second, hence the 999. The line at 23:58:19 covers up
            // to 23:58:19.999, and the round got at 23:58:18.900 is reached only because matchMs
            // widens the window at both ends.
            const std::int64_t from = at - limits.matchMs, to = at + 999 + limits.matchMs;
            while (next < got.size() && got[next] < from) ++next;
            if (next < got.size() && got[next] <= to) {
                matched[next++] = true;
                ++t.matched;
                continue;
            }
            bool moved = false;
            // The displaced presses are not sorted, so all are looked at. Those in the window are
            // used up by this one line and can't excuse another. The window starts
            // displacedBeforeMs earlier than for a round: in the made-up record the press at
            // 23:59:57.400 excuses the line at 23:59:58.
            for (std::size_t k = 0; k < displaced.size(); ++k) {
                if (!excused[k] && displaced[k] >= from - limits.displacedBeforeMs && displaced[k] <= to) {
                    excused[k] = moved = true;
                }
            }
            if (moved) {
                ++t.displaced;
            } else {
                fault(RecordFault::RoundNotSeen, U(title) + " round at " + ClockText(at).substr(0, 8) +
                                                     ": no round of that table got from " + ClockText(from) +
                                                     " to " + ClockText(to));
            }
        }
        for (std::size_t k = 0; k < got.size(); ++k) {
            // Skipped over or left behind by `next`, a round with no line is a fault. Displaced
            // presses that excused nothing are not reported.
            if (!matched[k]) {
                fault(RecordFault::RoundNotRecorded,
                      U(title) + " got a round at " + ClockText(got[k]) + " that no line of the record names");
            }
        }
    }
    // In the order of first mention: the tables of `seen` first, then those only the record names.
    for (const std::wstring& title : order) verdict.tables.push_back(figures[title]);
    return verdict;
}

namespace {

// A made-up record: day files of lines "HH:MM:SS<tab>table<tab>what", and what the tables got.
struct MadeUpDay {
    int year, month, day;
    std::vector<std::wstring> lines;
    bool bom = true;
    bool tornEnd = false;  // the last line without its CR LF, as a power cut leaves it
};
struct MadeUp {
    std::vector<MadeUpDay> days;
    std::vector<SeenTable> seen;
};

const std::wstring tableOne = L"百人牛牛 ［ 1000入场 - 第 1 桌 ］";
const std::wstring tableTwo = L"百人牛牛 ［ 1000入场 - 第 2 桌 ］";

// The reverse of what ParseRecord does with the table's field: an empty table is written as "-".
std::wstring Line(const wchar_t* clock, const std::wstring& table, const std::wstring& what) {
    return std::wstring(clock) + L"\t" + (table.empty() ? L"-" : table) + L"\t" + what;
}

// Two plays of table 1 the second of which crosses midnight, one with a round displaced by a move of the table,
// a background play of table 2 that ended when its picture could not be read, and every kind of line between.
MadeUp CleanRecord() {
    // Written out and not taken from RoundPoints, so the two must agree. If the click points
    // change, these lines become unknown and the clean case fails until they are changed as well.
    const std::wstring round = L"点击了一局：(616, 616) (616, 386)";
    MadeUp m;
    m.days.push_back({2026, 3, 14,
                      {Line(L"23:58:00", L"", L"程序启动，版本 1.0.0"),
                       Line(L"23:58:01", tableOne, L"开始挂机"),
                       Line(L"23:58:04", tableOne, round),
                       Line(L"23:58:10", tableOne, L"已跳过点击：你正在使用电脑"),
                       Line(L"23:58:10", tableOne, L"你正在使用电脑，暂停点击"),
                       Line(L"23:58:14", tableOne, L"暂停结束，恢复点击"),
                       Line(L"23:58:16", tableOne, L"已跳过点击：另一个窗口挡住了游戏桌（窗口“聊天窗口”）"),
                       Line(L"23:58:16", tableOne, L"提示：已跳过点击：另一个窗口挡住了游戏桌"),
                       Line(L"23:58:19", tableOne, round),
                       Line(L"23:58:21", tableOne, L"已解除：已跳过点击：另一个窗口挡住了游戏桌"),
                       Line(L"23:58:30", tableOne, L"结束挂机：你点击了结束挂机"),
                       Line(L"23:58:30", tableOne, L"本次挂机 2 局，用时 0:00:29，未点击 2 次"),
                       Line(L"23:59:50", tableOne, L"开始挂机"),
                       Line(L"23:59:58", tableOne, round)}});
    // The play begun at 23:59:50 ends here at 00:00:20, which makes its 0:00:30. It comes out
    // right only if the days are put in order and the date goes into each time.
    m.days.push_back({2026, 3, 15,
                      {Line(L"00:00:09", tableOne, round),
                       Line(L"00:00:20", tableOne, L"结束挂机：游戏桌窗口已关闭"),
                       Line(L"00:00:20", tableOne, L"本次挂机 2 局，用时 0:00:30，未点击 0 次"),
                       Line(L"00:00:30", tableTwo, L"开始后台挂机"),
                       Line(L"00:00:33", tableTwo, L"发送了一局：(616, 616) (616, 386)"),
                       Line(L"00:00:40", tableTwo, L"结束挂机：无法后台读取游戏桌的画面"),
                       Line(L"00:00:40", tableTwo, L"本次挂机 1 局，用时 0:00:10，未点击 0 次"),
                       Line(L"00:00:41", L"", L"已选择：百人牛牛 ［ 1000入场 - 第 2 桌 ］"),
                       Line(L"00:00:45", L"", L"程序结束：主窗口已关闭")}});
    m.seen.push_back({tableOne,
                      // The line of a round comes just after its second press, or in the next second.
                      {LocalMs(2026, 3, 14, 23, 58, 4, 300), LocalMs(2026, 3, 14, 23, 58, 18, 900),
                       LocalMs(2026, 3, 15, 0, 0, 9, 100)},
                      {LocalMs(2026, 3, 14, 23, 59, 57, 400)}});
    m.seen.push_back({tableTwo, {LocalMs(2026, 3, 15, 0, 0, 32, 800)}, {}});
    return m;
}

// The first line holding `words` anywhere.
std::wstring* Find(MadeUp& m, std::wstring_view words) {
    for (MadeUpDay& d : m.days) {
        for (std::wstring& line : d.lines) {
            if (line.find(words) != std::wstring::npos) return &line;
        }
    }
    return nullptr;
}
// Changes the first line found and does nothing if there is none. A case whose words no longer
// occur then leaves the record clean and fails for want of its fault.
void Replace(MadeUp& m, std::wstring_view from, std::wstring_view to) {
    std::wstring* line = Find(m, from);
    if (line) line->replace(line->find(from), from.size(), to);
}
// Takes out one line at most and returns at once, as erasing has made the iterator invalid.
void Remove(MadeUp& m, std::wstring_view words) {
    for (MadeUpDay& d : m.days) {
        for (auto it = d.lines.begin(); it != d.lines.end(); ++it) {
            if (it->find(words) != std::wstring::npos) {
                d.lines.erase(it);
                return;
            }
        }
    }
}

// Goes through real bytes and ParseRecord instead of handing lines straight to AuditRecord, so
// each case tests the reading as well.
RecordVerdict Judge(const MadeUp& m) {
    std::vector<DayBytes> days;
    for (const MadeUpDay& d : m.days) {
        DayBytes bytes{d.year, d.month, d.day, d.bom ? "\xEF\xBB\xBF" : ""};
        for (const std::wstring& line : d.lines) bytes.bytes += Utf8FromWide(line) + "\r\n";
        // Cuts the last CR LF, and so needs a day with at least one line.
        if (d.tornEnd) bytes.bytes.resize(bytes.bytes.size() - 2);
        days.push_back(std::move(bytes));
    }
    // Given out of order: the judge puts the days in order itself.
    std::reverse(days.begin(), days.end());
    const ParsedRecord parsed = ParseRecord(days);
    return AuditRecord(parsed.lines, m.seen, parsed.faults);
}

// One change to the clean record and the faults it must bring, a kind being named as often as it
// is to be found.
struct Case {
    const char* name;
    std::function<void(MadeUp&)> change;
    std::vector<RecordFault> expected;
};

}  // namespace

bool RecordAuditSelfCheck() {
    using F = RecordFault;
    const std::vector<Case> cases = {
        {"clean", [](MadeUp&) {}, {}},
        {"a round in the record that no table got",
         [](MadeUp& m) { m.seen[1].roundsAtMs.clear(); }, {F::RoundNotSeen}},
        {"a round a table got that the record does not name",
         [](MadeUp& m) { m.seen[0].roundsAtMs.push_back(LocalMs(2026, 3, 14, 23, 58, 25)); }, {F::RoundNotRecorded}},
        {"a round got 3 s after its line, outside the room",
         [](MadeUp& m) { m.seen[0].roundsAtMs[0] = LocalMs(2026, 3, 14, 23, 58, 8); },
         {F::RoundNotSeen, F::RoundNotRecorded}},
        {"a round whose presses were not displaced after all",
         [](MadeUp& m) { m.seen[0].displacedAtMs.clear(); }, {F::RoundNotSeen}},
        {"a held-back press with an unknown reason",
         [](MadeUp& m) { Replace(m, L"已跳过点击：你正在使用电脑", L"已跳过点击：网络断了"); }, {F::UnknownHeldBack}},
        {"a window in the way without its name",
         [](MadeUp& m) { Replace(m, L"（窗口“聊天窗口”）", L"（窗口“”）"); }, {F::UnknownHeldBack}},
        {"an end without a reason",
         [](MadeUp& m) { Replace(m, L"结束挂机：你点击了结束挂机", L"结束挂机："); }, {F::EndUnknownReason}},
        {"an end with a reason the program does not give",
         [](MadeUp& m) { Replace(m, L"结束挂机：游戏桌窗口已关闭", L"结束挂机：累了"); }, {F::EndUnknownReason}},
        {"an end without its summary",
         [](MadeUp& m) { Remove(m, L"本次挂机 2 局，用时 0:00:29"); }, {F::SummaryMissing}},
        {"a start never ended", [](MadeUp& m) {
             // The summary has to go along with the end, or it would add SummaryMissing. The fault
             // then comes at 23:59:50, when the same table starts again while its first play is
             // open.
             Remove(m, L"结束挂机：你点击了结束挂机");
             Remove(m, L"本次挂机 2 局，用时 0:00:29");
         }, {F::PlayNotEnded}},
        {"an end without its start", [](MadeUp& m) { Remove(m, L"开始后台挂机"); }, {F::EndWithoutStart}},
        {"a summary with one round too many",
         [](MadeUp& m) { Replace(m, L"本次挂机 2 局，用时 0:00:29", L"本次挂机 3 局，用时 0:00:29"); },
         {F::SummaryDisagrees}},
        {"a summary with a held-back press too few",
         [](MadeUp& m) { Replace(m, L"0:00:29，未点击 2 次", L"0:00:29，未点击 1 次"); }, {F::SummaryDisagrees}},
        {"a summary a minute long for 30 s of play",
         [](MadeUp& m) { Replace(m, L"用时 0:00:30", L"用时 0:01:30"); }, {F::SummaryDisagrees}},
        {"no program end", [](MadeUp& m) { Remove(m, L"程序结束："); }, {F::ProgramNotEnded}},
        {"no program start", [](MadeUp& m) { Remove(m, L"程序启动，"); },
         {F::ProgramNotEnded, F::ProgramNotEnded}},  // the record's first line, and the end's start
        {"a line of unknown words",
         [](MadeUp& m) { m.days[1].lines.insert(m.days[1].lines.begin(), Line(L"00:00:01", tableOne, L"下雨了")); },
         {F::UnknownLine}},
        {"lines the writer could not keep up with",
         [](MadeUp& m) {
             // Put between the round at 00:00:09 and the end at 00:00:20. Between an end and its
             // summary it would cause SummaryMissing as well.
             m.days[1].lines.insert(m.days[1].lines.begin() + 1, Line(L"00:00:10", L"", L"记录跟不上，少记了 3 件事"));
         },
         {F::LinesLost}},
        {"a day without its byte-order mark", [](MadeUp& m) { m.days[1].bom = false; }, {F::Unreadable}},
        {"a last line torn off before its CR LF", [](MadeUp& m) { m.days[1].tornEnd = true; }, {F::Unreadable}},
        {"a line without its fields",
         [](MadeUp& m) { m.days[0].lines.insert(m.days[0].lines.begin() + 3, L"23:58:05 " + tableOne + L" 开始挂机"); },
         {F::Unreadable}},
    };
    bool right = true;
    for (const Case& c : cases) {
        // A fresh record for each case, so that no change carries over to the next.
        MadeUp m = CleanRecord();
        c.change(m);
        const RecordVerdict verdict = Judge(m);
        std::vector<RecordFault> found;
        for (const auto& f : verdict.faults) found.push_back(f.first);
        std::vector<RecordFault> expected = c.expected;
        // Both sides are sorted, so the order of the faults does not matter but their number does:
        // a fault too many fails the case just as a missing one does.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        if (found == expected) continue;
        right = false;
        std::printf("record self-check: %s: expected %zu fault(s), found:\n", c.name, expected.size());
        for (const auto& [kind, what] : verdict.faults) std::printf("  %s: %s\n", FaultName(kind), what.c_str());
    }
    // What the clean record says, counted.
    const RecordVerdict clean = Judge(CleanRecord());
    // The cases above compare faults only, so a wrong count could pass them. By hand: 14 lines on
    // the first day and 9 on the second make 23, and table 1's 4 clicked rounds are 3 matched and
    // 1 displaced.
    const bool figures =
        clean.lines == 23 && clean.tables.size() == 2 && clean.tables[0].clicked == 4 && clean.tables[0].seen == 3 &&
        clean.tables[0].matched == 3 && clean.tables[0].displaced == 1 && clean.tables[0].heldBack == 2 &&
        clean.tables[1].posted == 1 && clean.tables[1].matched == 1 && clean.plays == 3 && clean.pauses == 2 &&
        clean.notices == 2 && clean.programStarts == 1 && clean.programEnds == 1 && clean.ends.size() == 3 &&
        clean.ends.at(L"你点击了结束挂机") == 1 && clean.heldBack.size() == 2 &&
        clean.heldBack.at(L"另一个窗口挡住了游戏桌") == 1 && clean.heldBack.at(L"你正在使用电脑") == 1;
    if (!figures) {
        right = false;
        std::printf("record self-check: the clean record's figures are not counted as they stand\n");
    }
    return right;
}

}  // namespace vesk::soak
