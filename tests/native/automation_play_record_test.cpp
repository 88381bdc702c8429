// The record of play: its lines, its day files, its 5 MB a day, a line a power cut tore, and why play ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/core/PlayRecord.h"

namespace vesk::automation {
namespace {

// Checks the record of play from single events to the upkeep of its day files. A Moment pairs the
// clock time printed in a line with a millisecond count from which playing time is measured, so a
// test sets both. PlayRecord keeps a tally for each table between its start and its end, and its
// events hand back lines that LineText turns into tab-separated text. The remaining tests cover
// the helpers around the file: naming and expiring days, choosing what to put before an append,
// and limiting a day's size.
Moment At(int hour, int minute, int second, std::uint64_t ms = 0) { return {{hour, minute, second}, ms}; }

// Lets a test compare whole lines as the player would read them, in the order the record gave
// them.
std::vector<Text> Texts(const PlayRecord::Lines& lines) {
    std::vector<Text> texts;
    for (const RecordLine& line : lines) texts.push_back(LineText(line));
    return texts;
}

// Each event of play as the player reads it: time, table (or "-"), what happened.
TEST(PlayRecord, EachEventIsOneLineInThePlayersWords) {
    const Text table = "斗地主 - 1号桌";
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each row can call a
        // different event. Rows about the program or a saved choice ignore the table's title, and
        // their lines show "-" in its place.
        PlayRecord::Lines (*event)(PlayRecord&, const Text&);
        std::vector<Text> lines;
    };
    // The flag of RoundPlayed picks the wording, clicked for false and posted for true. In the
    // last row each tab, CR and LF of the title becomes one space, because a raw tab would add a
    // field and a raw line break would split the record.
    const Case cases[] = {
        {"the program's start",
         [](PlayRecord& r, const Text&) { return r.ProgramStarted(At(8, 0, 1), "1.0.0"); },
         {"08:00:01\t-\t程序启动，版本 1.0.0"}},
        {"a round clicked",
         [](PlayRecord& r, const Text& t) { return r.RoundPlayed(At(8, 0, 2), t, false); },
         {"08:00:02\t斗地主 - 1号桌\t点击了一局：(616, 616) (616, 386)"}},
        {"a round posted",
         [](PlayRecord& r, const Text& t) { return r.RoundPlayed(At(8, 0, 3), t, true); },
         {"08:00:03\t斗地主 - 1号桌\t发送了一局：(616, 616) (616, 386)"}},
        {"a press held back for the player",
         [](PlayRecord& r, const Text& t) { return r.PressHeldBack(At(8, 0, 4), t, PressVerdict::PlayerInput, {}); },
         {"08:00:04\t斗地主 - 1号桌\t已跳过点击：你正在使用电脑"}},
        {"a press held back for the cursor",
         [](PlayRecord& r, const Text& t) { return r.PressHeldBack(At(8, 0, 4), t, PressVerdict::CursorMoved, {}); },
         {"08:00:04\t斗地主 - 1号桌\t已跳过点击：鼠标被移开了"}},
        {"a press held back for the menu",
         [](PlayRecord& r, const Text& t) { return r.PressHeldBack(At(8, 0, 4), t, PressVerdict::ModalLoop, {}); },
         {"08:00:04\t斗地主 - 1号桌\t已跳过点击：本工具的菜单开着"}},
        {"a press held back for a window, which is named",
         [](PlayRecord& r, const Text& t) { return r.PressHeldBack(At(8, 0, 5), t, PressVerdict::Blocked, "记事本"); },
         {"08:00:05\t斗地主 - 1号桌\t已跳过点击：另一个窗口挡住了游戏桌（窗口“记事本”）"}},
        {"a pause for the player begins",
         [](PlayRecord& r, const Text& t) { return r.PlayerPause(At(8, 0, 6), t, true); },
         {"08:00:06\t斗地主 - 1号桌\t你正在使用电脑，暂停点击"}},
        {"and ends",
         [](PlayRecord& r, const Text& t) { return r.PlayerPause(At(8, 0, 9), t, false); },
         {"08:00:09\t斗地主 - 1号桌\t暂停结束，恢复点击"}},
        {"a notice",
         [](PlayRecord& r, const Text& t) {
             // The notice's third text stays out of the line; the line carries the second one
             // after its prefix.
             return r.NoticeRaised(At(8, 1, 0), t, {NoticeCause::TableGone, "游戏桌窗口已关闭", "……"});
         },
         {"08:01:00\t斗地主 - 1号桌\t提示：游戏桌窗口已关闭"}},
        {"its cause gone",
         [](PlayRecord& r, const Text& t) {
             return r.NoticeOver(At(8, 2, 0), t, {NoticeCause::TableGone, "游戏桌窗口已关闭", "……"});
         },
         {"08:02:00\t斗地主 - 1号桌\t已解除：游戏桌窗口已关闭"}},
        {"a fall back to the mouse",
         [](PlayRecord& r, const Text& t) { return r.FellBack(At(8, 3, 0), t); },
         {"08:03:00\t斗地主 - 1号桌\t读不到画面，改用鼠标点击"}},
        {"a saved choice",
         [](PlayRecord& r, const Text&) { return r.ChoiceSaved(At(8, 4, 0), "后台挂机"); },
         {"08:04:00\t-\t已选择：后台挂机"}},
        {"a title with a tab and a line break stays one line of three fields",
         [](PlayRecord& r, const Text&) { return r.RoundPlayed(At(23, 59, 59), "桌\t一\r\n", false); },
         {"23:59:59\t桌 一  \t点击了一局：(616, 616) (616, 386)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No play has been started in this record, yet each event still yields its line: reporting
        // does not depend on a running tally.
        PlayRecord record;
        EXPECT_EQ(Texts(c.event(record, table)), c.lines);
    }
}

// Every end of play names its reason, and each table it played gets its summary: rounds, time, presses held back.
TEST(PlayRecord, EveryEndOfPlayGivesItsReasonAndEachTablesSummary) {
    struct Case {
        PlayEnd why;
        const char* words;
        // Left empty, the reason's own words are used. A limit can thus be recorded either in
        // general terms or as the exact time that was reached.
        const char* given = "";  // the words the end came with, in place of the reason's own
    };
    const Case cases[] = {
        {PlayEnd::Player, "你点击了结束挂机"},     {PlayEnd::Limit, "达到了结束条件"},
        {PlayEnd::TableClosed, "游戏桌窗口已关闭"}, {PlayEnd::Unreadable, "无法后台读取游戏桌的画面"},
        {PlayEnd::ModeChanged, "换了挂机方式"},     {PlayEnd::ProgramEnd, "程序结束"},
        {PlayEnd::Unticked, "你取消了勾选"},       {PlayEnd::StopKey, "你按了结束挂机的快捷键"},
        {PlayEnd::Limit, "已到 07:30", "已到 07:30"}, {PlayEnd::StopKey, "你按了快捷键 Ctrl+Alt+S", "你按了快捷键 Ctrl+Alt+S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        PlayRecord record;
        // One line comes back for each table, in the order the titles were given, and the flag
        // true makes it say that play runs in the background.
        EXPECT_EQ(Texts(record.PlayStarted(At(9, 0, 0, 1000), {"A桌", "B桌"}, true)),
                  (std::vector<Text>{"09:00:00\tA桌\t开始后台挂机", "09:00:00\tB桌\t开始后台挂机"}));
        // Tallies are kept by title: both rounds go to the first table and the held-back press to
        // the second, as the two summaries below show.
        record.RoundPlayed(At(9, 0, 2), "A桌", true);
        record.RoundPlayed(At(9, 0, 14), "A桌", true);
        record.PressHeldBack(At(9, 0, 20), "B桌", PressVerdict::PlayerInput, {});
        EXPECT_EQ(record.Rounds(), 2u);
        // The count runs from 1000 to 3724999, a difference of 3723.999 seconds, which is cut to
        // 1:02:03. Forgetting to subtract the start would give 1:02:04, so the nonzero start
        // matters here.
        EXPECT_EQ(Texts(record.PlayEnded(At(10, 2, 3, 1000 + 3723'999), c.why, c.given)),
                  (std::vector<Text>{"10:02:03\tA桌\t结束挂机：" + Text(c.words),
                                     "10:02:03\tA桌\t本次挂机 2 局，用时 1:02:03，未点击 0 次",
                                     "10:02:03\tB桌\t结束挂机：" + Text(c.words),
                                     "10:02:03\tB桌\t本次挂机 0 局，用时 1:02:03，未点击 1 次"}));
        EXPECT_FALSE(record.Playing());
        // The first end removed the tables from play, so repeating it writes no second reason or
        // summary.
        EXPECT_TRUE(record.PlayEnded(At(10, 3, 0), c.why).empty()) << "nothing left to end";
    }
}

TEST(PlayRecord, OneTableEndsWhileTheOthersPlayOnAndStartsAgainWithAFreshTally) {
    PlayRecord record;
    record.PlayStarted(At(9, 0, 0, 0), {"A桌", "B桌"}, true);
    record.RoundPlayed(At(9, 0, 2), "B桌", true);
    EXPECT_EQ(Texts(record.TableEnded(At(9, 1, 0, 60'000), "B桌", PlayEnd::TableClosed)),
              (std::vector<Text>{"09:01:00\tB桌\t结束挂机：游戏桌窗口已关闭",
                                 "09:01:00\tB桌\t本次挂机 1 局，用时 0:01:00，未点击 0 次"}));
    // Ending a table that is no longer playing gives no lines, so a closing reported twice is
    // recorded once.
    EXPECT_TRUE(record.TableEnded(At(9, 1, 1), "B桌", PlayEnd::TableClosed).empty());
    EXPECT_TRUE(record.Playing());
    EXPECT_EQ(record.TablesPlaying(), std::vector<Text>{"A桌"});
    // 开始挂机 while A plays: only B starts, A keeps its tally.
    EXPECT_EQ(Texts(record.PlayStarted(At(9, 2, 0, 120'000), {"A桌", "B桌"}, true)),
              (std::vector<Text>{"09:02:00\tB桌\t开始后台挂机"}));
    record.RoundPlayed(At(9, 2, 2), "A桌", true);
    // The first table has played since 0 and shows three minutes with its one round. The second
    // started again at 120000, so it shows one minute and no rounds; its earlier round was already
    // summed up when it ended.
    const std::vector<Text> end = Texts(record.PlayEnded(At(9, 3, 0, 180'000), PlayEnd::Player));
    // Each table gives two lines, the reason and then the summary, so the summaries stand at 1 and
    // 3. The size must hold before those places are read.
    ASSERT_EQ(end.size(), 4u);
    EXPECT_EQ(end[1], "09:03:00\tA桌\t本次挂机 1 局，用时 0:03:00，未点击 0 次");
    EXPECT_EQ(end[3], "09:03:00\tB桌\t本次挂机 0 局，用时 0:01:00，未点击 0 次");
}

// The program's end ends play first, then says why the program ended.
TEST(PlayRecord, TheProgramsEndSaysWhy) {
    struct Case {
        ProgramEnd why;
        const char* words;
    };
    const Case cases[] = {{ProgramEnd::Exit, "从图标菜单退出"},
                          {ProgramEnd::Closed, "主窗口已关闭"},
                          {ProgramEnd::SessionEnd, "Windows 注销或关机"},
                          {ProgramEnd::RuntimeError, "运行错误"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        PlayRecord idle;
        // With nothing playing there is no table to sum up, so the program's own line stands
        // alone.
        EXPECT_EQ(Texts(idle.ProgramEnded(At(7, 0, 0), c.why)),
                  (std::vector<Text>{"07:00:00\t-\t程序结束：" + Text(c.words)}));
        PlayRecord playing;
        playing.PlayStarted(At(6, 0, 0, 0), {"A桌"}, false);
        // The tables' lines come first and name the program's end as their reason, while the
        // particular cause appears in the last line. The 3600000 milliseconds since the start give
        // 1:00:00.
        EXPECT_EQ(Texts(playing.ProgramEnded(At(7, 0, 0, 3'600'000), c.why)),
                  (std::vector<Text>{"07:00:00\tA桌\t结束挂机：程序结束",
                                     "07:00:00\tA桌\t本次挂机 0 局，用时 1:00:00，未点击 0 次",
                                     "07:00:00\t-\t程序结束：" + Text(c.words)}));
    }
}

// A notice is over when its table no longer holds its cause; another text for the same cause is not an end.
TEST(PlayRecord, ANoticeIsOverWhenItsTableNoLongerHoldsItsCause) {
    const Notice closed{NoticeCause::TableGone, "游戏桌窗口已关闭", "a"};
    const Notice covered{NoticeCause::Covered, "另一个窗口挡住了游戏桌", "b"};
    const Notice coveredElsewhere{NoticeCause::Covered, "另一个窗口挡住了游戏桌", "c"};
    const std::vector<TableNotice> before = {{"A桌", closed}, {"A桌", covered}, {"B桌", closed}};
    const std::vector<TableNotice> after = {{"A桌", coveredElsewhere}, {"B桌", closed}};
    // Table and cause together decide whether a notice is still held. The second table's closed
    // notice does not keep the first table's alive, and the changed third text of the covered
    // notice does not end it.
    const std::vector<TableNotice> over = NoticesOver(before, after);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].table, "A桌");
    EXPECT_EQ(over[0].notice.cause, NoticeCause::TableGone);
    // A notice that appears only afterwards is new, not over.
    EXPECT_TRUE(NoticesOver({}, after).empty());
    // With nothing held any more, all three earlier notices are over, including the same cause on
    // two different tables.
    EXPECT_EQ(NoticesOver(before, {}).size(), 3u);
}

TEST(DayFiles, NamesAreTheDayAndNothingElseCounts) {
    EXPECT_EQ(DayFileName({2026, 1, 5}), "2026-01-05.txt");
    struct Case {
        const char* name;
        std::optional<Date> day;
    };
    // The name must be a real calendar day, with four, two and two digits and the extension in
    // either case. The leap day of 2024 passes and that of 2023 does not, and a suffix after the
    // extension makes it someone else's file.
    const Case cases[] = {
        {"2026-12-13.txt", Date{2026, 12, 13}}, {"2026-12-13.TXT", Date{2026, 12, 13}},
        {"2024-02-29.txt", Date{2024, 2, 29}},  {"2023-02-29.txt", std::nullopt},
        {"2026-13-01.txt", std::nullopt},       {"2026-12-00.txt", std::nullopt},
        {"2026-12-13.log", std::nullopt},       {"2026-12-13.txt.bak", std::nullopt},
        {"2026-1-13.txt", std::nullopt},        {"备份.txt", std::nullopt},
        {"VeskAutoPlay.ini", std::nullopt},     {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Date> day = DayOfFile(c.name);
        // This stops the test on a mismatch, so the comparison below does not read an empty day.
        ASSERT_EQ(day.has_value(), c.day.has_value());
        if (day) {
            EXPECT_EQ(*day, *c.day);
        }
    }
}

// Thirty days are kept, today among them; only day files older than that go, across months and years.
TEST(DayFiles, ThirtyDaysAreKeptAndOnlyOlderDayFilesGo) {
    const std::vector<std::string> names = {
        "2026-12-13.txt",  // today
        "2026-11-14.txt",  // the 30th day, kept
        "2026-11-13.txt",  // the 31st: goes
        "2025-12-31.txt",  // goes
        "2026-12-20.txt",  // after today (a clock set back): stays
        "notes.txt",       "2020-01-01.txt.bak", "2020-01-01.TXT",
    };
    // Today counts as the first of the thirty days, so the oldest one kept lies 29 days back: 13
    // December gives 14 November. Names come back in the order and spelling they had in the list,
    // so the capital extension is preserved for whoever deletes the file.
    EXPECT_EQ(DayFilesToRemove(names, {2026, 12, 13}),
              (std::vector<std::string>{"2026-11-13.txt", "2025-12-31.txt", "2020-01-01.TXT"}));
    // Across the new year and a leap day.
    EXPECT_EQ(DayFilesToRemove({"2023-12-31.txt", "2024-01-01.txt", "2024-02-29.txt"}, {2024, 1, 30}),
              (std::vector<std::string>{"2023-12-31.txt"}));
    EXPECT_TRUE(DayFilesToRemove({}, {2026, 1, 1}).empty());
}

// A new file starts with the byte-order mark; a line a power cut tore ends before the next line begins.
TEST(DayFiles, AppendingStartsWithTheMarkOrEndsATornLine) {
    // The arguments are the file's size and its last byte. An empty file has no line to finish and
    // gets the mark instead.
    EXPECT_EQ(AppendStart(0, 0), "\xEF\xBB\xBF");
    // A final LF means the last line is whole, so nothing goes in between.
    EXPECT_EQ(AppendStart(40, '\n'), "");
    EXPECT_EQ(AppendStart(37, '\xE6'), "\r\n") << "torn in the middle of a character";
    EXPECT_EQ(AppendStart(39, '\r'), "\r\n") << "torn between CR and LF";
    // The mark's last byte is not an LF, so a file holding nothing else is treated like a torn
    // line, and its first record follows an empty line.
    EXPECT_EQ(AppendStart(3, '\xBF'), "\r\n") << "only the mark";
}

TEST(DayBudget, FiveMegabytesADayThenOneLineSaysTheRestIsNotKept) {
    // The budget starts from the bytes already in the file, and room for the closing line is set
    // aside. That leaves exactly 100 bytes: 60 and 40 fill them to the last one, and a single byte
    // more is refused.
    DayBudget budget(recordDayLimit - recordFullRoom - 100);
    EXPECT_EQ(budget.Take(60), DayBudget::Verdict::Write);
    EXPECT_EQ(budget.Take(40), DayBudget::Verdict::Write);
    EXPECT_EQ(budget.Take(1), DayBudget::Verdict::Full);
    // Full is returned once, so the closing line is written a single time. After that even a
    // length of 0 is dropped.
    EXPECT_EQ(budget.Take(1), DayBudget::Verdict::Drop);
    EXPECT_EQ(budget.Take(0), DayBudget::Verdict::Drop);
    // A file already over the limit (written by hand, or by an older copy) takes nothing more.
    DayBudget over(recordDayLimit + 10);
    // A file past the limit from the start still gets Full for its first line rather than Drop, so
    // the day's gap is announced there as well.
    EXPECT_EQ(over.Take(10), DayBudget::Verdict::Full);
    EXPECT_EQ(LineText(DayFullLine({23, 0, 0})), "23:00:00\t-\t今天的记录已满 5 MB，今天余下的事不再记录");
}

}  // namespace
}  // namespace vesk::automation
