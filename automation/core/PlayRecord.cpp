/*
 * Turns events of play into lines for the day's record and works out the upkeep of the day files,
 * without touching a file itself. PlayRecord keeps one tally per table title: PlayStarted creates
 * it, rounds and held-back presses add to it, and TableEnded, PlayEnded or ProgramEnded writes its
 * summary and removes it. Each method returns its lines for the caller to write, and LineText
 * makes a line into text. Around this, DayFilesToRemove picks the files that are too old,
 * AppendStart says what must precede the next line, and DayBudget limits how much a day may hold.
 */
#include "automation/core/PlayRecord.h"

#include <cstdio>

#include "automation/core/NoticeTitles.h"
#include "automation/core/TableTitles.h"

namespace vesk::automation {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil): no time zone, no table.
std::int64_t DaysFromCivil(Date date) {
    // Counts the year from 1 March, so January and February belong to the year before and a leap
    // day falls at the very end, where it shifts no other month.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are moved down by 399 first to land in the
    // right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // March becomes month 0, and (153 * m + 2) / 5 gives the days before month m: 0 for March, 31
    // for April. For 2000-03-01 the era is 5 and the day of era 0, so the result is 5 * 146097 -
    // 719468 = 11017.
    const std::int64_t dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

Text Clock(TimeOfDay at) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.hour % 100, at.minute % 100, at.second % 100);
    return text;
}

// Hours run on past 24 and a part of a second is dropped: 3,725,900 ms gives "1:02:05".
Text Length(std::uint64_t ms) {
    const std::uint64_t seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

Text PointText(Point point) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", static_cast<int>(point.x), static_cast<int>(point.y));
    return text;
}

// A field of one line: tabs and line breaks would split it, so each becomes a space.
Text OneField(Text text) {
    // Working byte by byte does not harm GBK text, because the second byte of a pair is never as
    // low as a tab or a line break.
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// Verdicts without a title of their own, Blocked among them, share the general one for a skipped
// click.
NoticeKind HeldBackKind(PressVerdict why) {
    switch (why) {
        case PressVerdict::CursorMoved: return NoticeKind::SkippedCursorMoved;
        case PressVerdict::PlayerInput: return NoticeKind::SkippedPlayerInput;
        case PressVerdict::ModalLoop: return NoticeKind::SkippedMenuOpen;
        case PressVerdict::Locked: return NoticeKind::ScreenLocked;
        default: return NoticeKind::ClickSkipped;
    }
}

}  // namespace

std::string DayFileName(Date day) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d.txt", day.year % 10000, day.month % 100, day.day % 100);
    return name;
}

std::optional<Date> DayOfFile(std::string_view name) {
    // Ten characters of date and four of ending; the fixed positions read below rely on this
    // length.
    if (name.size() != 14) return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            value = value * 10 + (name[i] - '0');
        }
        return true;
    };
    Date day;
    if (!digits(0, 4, day.year) || name[4] != '-' || !digits(5, 2, day.month) || name[7] != '-' ||
        !digits(8, 2, day.day)) {
        return std::nullopt;
    }
    // Windows' names are not case-sensitive: "2026-01-01.TXT" is the same file.
    const std::string_view ending = name.substr(10);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so 'T' and 't' both match.
    if (ending[0] != '.' || (ending[1] | 0x20) != 't' || (ending[2] | 0x20) != 'x' || (ending[3] | 0x20) != 't') {
        return std::nullopt;
    }
    // The month is checked before DaysInMonth uses it as an index. Impossible dates such as
    // 2026-02-29 are refused, so a file of that name is never listed for removal.
    if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > DaysInMonth(day.year, day.month)) {
        return std::nullopt;
    }
    return day;
}

std::vector<std::string> DayFilesToRemove(const std::vector<std::string>& names, Date today) {
    // Today is one of the days kept, hence the minus one: with today 2026-03-31 the oldest kept
    // day is 2026-03-02, and the file of 2026-03-01 goes.
    const std::int64_t oldestKept = DaysFromCivil(today) - (recordDaysKept - 1);
    std::vector<std::string> old;
    for (const std::string& name : names) {
        const std::optional<Date> day = DayOfFile(name);
        if (day && DaysFromCivil(*day) < oldestKept) old.push_back(name);
    }
    return old;
}

std::string AppendStart(std::uint64_t size, char lastByte) {
    if (size == 0) return "\xEF\xBB\xBF";
    return lastByte == '\n' ? "" : "\r\n";
}

// Ordinary lines may fill the day up to 5,242,880 - 256 = 5,242,624 bytes. The first line that
// would pass this is refused with Full, and from then on even a shorter line that would fit is
// dropped, so the record has no gaps before its closing line.
DayBudget::Verdict DayBudget::Take(std::uint64_t bytes) {
    if (full_) return Verdict::Drop;
    if (used_ + bytes + recordFullRoom <= recordDayLimit) {
        used_ += bytes;
        return Verdict::Write;
    }
    full_ = true;
    return Verdict::Full;
}

Text LineText(const RecordLine& line) {
    return Clock(line.at) + "\t" + (line.table.empty() ? Text("-") : OneField(line.table)) + "\t" + OneField(line.what);
}

RecordLine DayFullLine(TimeOfDay at) { return {at, {}, "今天的记录已满 5 MB，今天余下的事不再记录"}; }

std::vector<TableNotice> NoticesOver(const std::vector<TableNotice>& before, const std::vector<TableNotice>& after) {
    std::vector<TableNotice> over;
    for (const TableNotice& was : before) {
        bool holds = false;
        for (const TableNotice& is : after) {
            // The cause is compared, not the kind or the title: when CoveredByMainWindow gives way
            // to CoveredByOtherWindow on the same table, the trouble still holds and nothing is
            // reported as over.
            holds = holds || (is.table == was.table && is.notice.cause == was.notice.cause);
        }
        if (!holds) over.push_back(was);
    }
    return over;
}

PlayRecord::Lines PlayRecord::ProgramStarted(Moment at, const Text& version) {
    return {{at.clock, {}, "程序启动，版本 " + version}};
}

PlayRecord::Lines PlayRecord::ProgramEnded(Moment at, ProgramEnd why) {
    // The summaries come before the program's own last line. With no table playing this is empty,
    // and only that last line is returned.
    Lines lines = PlayEnded(at, PlayEnd::ProgramEnd);
    Text words;
    switch (why) {
        case ProgramEnd::Exit: words = "从图标菜单退出"; break;
        case ProgramEnd::Closed: words = "主窗口已关闭"; break;
        case ProgramEnd::SessionEnd: words = "Windows 注销或关机"; break;
        case ProgramEnd::RuntimeError: words = "运行错误"; break;
    }
    lines.push_back({at.clock, {}, "程序结束：" + words});
    return lines;
}

// Tallies are keyed by title, so a title given twice gets one tally and one starting line.
PlayRecord::Lines PlayRecord::PlayStarted(Moment at, const std::vector<Text>& tables, bool background) {
    Lines lines;
    for (const Text& table : tables) {
        // A table already playing goes on with its tally: only the stopped ones start again.
        if (!tallies_.emplace(table, Tally{at.ms, 0, 0}).second) continue;
        lines.push_back({at.clock, table, background ? "开始后台挂机" : "开始挂机"});
    }
    return lines;
}

PlayRecord::Lines PlayRecord::PlayEnded(Moment at, PlayEnd why, const Text& words) {
    Lines lines;
    for (const auto& [table, tally] : tallies_) {
        for (RecordLine& line : End(at, table, tally, why, words)) lines.push_back(std::move(line));
    }
    // Cleared only after the loop, since End reads the tallies it walks through. A second call
    // then finds none and returns no lines.
    tallies_.clear();
    return lines;
}

PlayRecord::Lines PlayRecord::TableEnded(Moment at, const Text& table, PlayEnd why) {
    const auto it = tallies_.find(table);
    // A table that has no tally, because it never started or has already ended, adds nothing to
    // the record.
    if (it == tallies_.end()) return {};
    Lines lines = End(at, table, it->second, why);
    tallies_.erase(it);
    return lines;
}

PlayRecord::Lines PlayRecord::End(Moment at, const Text& table, const Tally& tally, PlayEnd why, const Text& words) {
    // A moment before the start counts as zero length; the unsigned subtraction would otherwise
    // wrap to an enormous time.
    const std::uint64_t played = at.ms >= tally.startMs ? at.ms - tally.startMs : 0;
    return {{at.clock, table, "结束挂机：" + (words.empty() ? PlayEndWords(why) : words)},
            {at.clock, table,
             "本次挂机 " + std::to_string(tally.rounds) + " 局，用时 " + Length(played) + "，未点击 " +
                 std::to_string(tally.heldBack) + " 次"}};
}

PlayRecord::Lines PlayRecord::RoundPlayed(Moment at, const Text& table, bool posted) {
    // Only the count needs a tally: the line is returned even for a table that is not playing.
    if (const auto it = tallies_.find(table); it != tallies_.end()) ++it->second.rounds;
    return {{at.clock, table,
             Text(posted ? "发送了一局：" : "点击了一局：") + PointText(firstClickPoint) + " " +
                 PointText(secondClickPoint)}};
}

PlayRecord::Lines PlayRecord::PressHeldBack(Moment at, const Text& table, PressVerdict why, const Text& inTheWay) {
    if (const auto it = tallies_.find(table); it != tallies_.end()) ++it->second.heldBack;
    // Takes the title from the notice table, so the record and the notice on screen use the same
    // words; the empty text is not used.
    Text what = MakeNotice(HeldBackKind(why), {}).title;
    // The window in the way is named only for Blocked, and its title is shortened to keep the line
    // readable.
    if (why == PressVerdict::Blocked && !inTheWay.empty()) what += "（窗口“" + ShortenTitle(inTheWay, 40) + "”）";
    return {{at.clock, table, what}};
}

PlayRecord::Lines PlayRecord::PlayerPause(Moment at, const Text& table, bool begins) {
    if (begins) return {{at.clock, table, MakeNotice(NoticeKind::PlayerBusy, {}).title}};
    return {{at.clock, table, "暂停结束，恢复点击"}};
}

PlayRecord::Lines PlayRecord::NoticeRaised(Moment at, const Text& table, const Notice& notice) {
    return {{at.clock, table, "提示：" + notice.title}};
}

PlayRecord::Lines PlayRecord::NoticeOver(Moment at, const Text& table, const Notice& notice) {
    return {{at.clock, table, "已解除：" + notice.title}};
}

PlayRecord::Lines PlayRecord::FellBack(Moment at, const Text& table) {
    return {{at.clock, table, "读不到画面，改用鼠标点击"}};
}

PlayRecord::Lines PlayRecord::ChoiceSaved(Moment at, const Text& what) { return {{at.clock, {}, "已选择：" + what}}; }

PlayRecord::Lines PlayRecord::AlertTold(Moment at, const Text& what) { return {{at.clock, {}, "手机提醒：" + what}}; }

// The titles come in the map's sorted order, not in the order the tables were started.
std::vector<Text> PlayRecord::TablesPlaying() const {
    std::vector<Text> tables;
    for (const auto& [table, tally] : tallies_) tables.push_back(table);
    return tables;
}

// Ask before PlayEnded or ProgramEnded, which clear the tallies; after them the sum is 0.
std::uint32_t PlayRecord::Rounds() const {
    std::uint32_t rounds = 0;
    for (const auto& [table, tally] : tallies_) rounds += tally.rounds;
    return rounds;
}

}  // namespace vesk::automation
