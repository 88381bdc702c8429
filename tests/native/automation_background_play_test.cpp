// Background play's decisions: when a table's picture can be played from, when posted rounds look ignored,
// what the icon says about several tables, where the view shows the probe, and the settings that keep it all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/core/BackgroundPlay.h"
#include "automation/core/TableSettings.h"
#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {
namespace {

// The picture checks need two colours that differ, one for the trigger and one for the table
// around it. If the two were equal, the mismatch rows would turn into matches.
constexpr Color trigger = triggerColor;
constexpr Color felt = 0x003A6B1E;

// These three build the looks that the check is fed: a picture with no screen colour to compare, a
// picture with one, and nothing painted. Where a flag is false the colour after it is a filler 0.
PictureLook Covered(Color picture) { return {true, picture, false, 0}; }
PictureLook Shown(Color picture, Color screen) { return {true, picture, true, screen}; }
PictureLook Blank() { return {false, 0, false, 0}; }

TEST(PictureCheck, VerdictsOverASeriesOfLooks) {
    using V = PictureCheck::Verdict;
    struct Case {
        const char* name;
        std::vector<PictureLook> looks;
        V last;
    };
    // A failure takes two bad looks in a row. A match sets the verdict to Agrees, and a later
    // covered look or a single mismatch leaves it there. A covered look with a picture proves
    // nothing, but it does end a run of mismatches or of blank looks, so mismatch, covered,
    // mismatch stays Unproven.
    const Case cases[] = {
        {"covered from the start: played, unproven", {Covered(felt), Covered(trigger)}, V::Unproven},
        {"uncovered and equal: proven", {Shown(felt, felt)}, V::Agrees},
        {"proven, then covered: still proven", {Shown(felt, felt), Covered(trigger)}, V::Agrees},
        {"one mismatch is a repaint between the reads", {Shown(felt, trigger)}, V::Unproven},
        {"two mismatches in a row fail", {Shown(felt, trigger), Shown(felt, trigger)}, V::Fails},
        {"a match between two mismatches forgives", {Shown(felt, trigger), Shown(felt, felt), Shown(felt, trigger)},
         V::Agrees},
        {"nothing painted twice fails, covered or not", {Blank(), Blank()}, V::Fails},
        {"nothing painted once, then a picture", {Blank(), Covered(felt)}, V::Unproven},
        {"a covered look between two mismatches ends the series",
         {Shown(felt, trigger), Covered(felt), Shown(felt, trigger)}, V::Unproven},
    };
    for (const Case& c : cases) {
        // The check carries its run of bad looks from one call to the next, so a case needs a new
        // one. Only the verdict after the last look is compared.
        PictureCheck check;
        V verdict = V::Unproven;
        for (const PictureLook& look : c.looks) verdict = check.Look(look);
        EXPECT_EQ(verdict, c.last) << c.name;
    }
}

TEST(RoundEffectWatch, ToldOnceAfterThreeRoundsInARowAndAgainOnlyAfterOneTookEffect) {
    RoundEffectWatch watch;
    // The first argument says whether the trigger still shows and the second whether a round was
    // posted before this look. Without a round the trigger is no sign of failure, so this call
    // does not count: the third call after it is the one that tells.
    EXPECT_FALSE(watch.Checked(true, false)) << "the trigger before any round";
    EXPECT_FALSE(watch.Checked(true, true));
    EXPECT_FALSE(watch.Checked(true, true));
    EXPECT_TRUE(watch.Checked(true, true)) << "third round in a row still showing the trigger";
    EXPECT_FALSE(watch.Checked(true, true)) << "told once";
    EXPECT_FALSE(watch.Checked(false, false)) << "a round took effect";
    // The look that found the trigger gone set the count back to 0 and also allowed telling again.
    // Without the second part, the third round below would stay silent.
    EXPECT_EQ(watch.Streak(), 0);
    EXPECT_FALSE(watch.Checked(true, true));
    EXPECT_FALSE(watch.Checked(true, true));
    EXPECT_TRUE(watch.Checked(true, true)) << "a new streak is told again";

    RoundEffectWatch broken;
    EXPECT_FALSE(broken.Checked(true, true));
    EXPECT_FALSE(broken.Checked(true, true));
    EXPECT_FALSE(broken.Checked(false, true)) << "the trigger went: the rounds work";
    // Two rounds without effect came before the break. Had it not cleared them, this would be the
    // third and would be told.
    EXPECT_FALSE(broken.Checked(true, true));
}

// The two titles differ only in the table number, so a mix-up of tables shows in the number. Their
// form is the one that ShortTableName cuts down to 1000场第1桌.
const Text table1 = "百人牛牛 ［ 1000入场 - 第 1 桌 ］";
const Text table2 = "百人牛牛 ［ 1000入场 - 第 2 桌 ］";

TEST(BackgroundStatus, TooltipSumsUpTheTablesAndNoticesNameTheirTable) {
    BackgroundStatus status;
    EXPECT_EQ(status.Tooltip(), "Vesk棋牌挂机辅助：未开始后台挂机");
    EXPECT_TRUE(status.Started({table1, table2}).empty());
    EXPECT_EQ(status.Tooltip(), "Vesk棋牌挂机辅助：后台挂机中，2 张游戏桌，已发送 0 局\n1000场第1桌 0局，1000场第2桌 0局");
    // The three numbers are hour, minute and second, and the tooltip pads them to two digits: 9,
    // 5, 7 reads 09:05:07. The round counts for the total and for the table named in the call.
    EXPECT_TRUE(status.Table(table1, TableEvent::RoundPosted, {9, 5, 7}).empty());
    EXPECT_EQ(status.Tooltip(),
              "Vesk棋牌挂机辅助：后台挂机中，2 张游戏桌，已发送 1 局，最近一局 09:05:07\n1000场第1桌 1局，1000场第2桌 0局")
        << "a table without rounds stands out";

    const std::vector<Notice> minimised = status.Table(table2, TableEvent::Minimised);
    // Asserted rather than expected, because the next line reads the first element and an empty
    // list has none.
    ASSERT_EQ(minimised.size(), 1u);
    EXPECT_EQ(minimised[0].title, "游戏桌“" + table2 + "”已最小化");
    EXPECT_TRUE(status.Table(table2, TableEvent::Minimised).empty()) << "once per cause";
    EXPECT_NE(status.Tooltip().find("已最小化"), Text::npos);
    // Found ends the minimised cause without a notice of its own. That is what lets the same event
    // speak again on the next line.
    EXPECT_TRUE(status.Table(table2, TableEvent::Found).empty());
    EXPECT_EQ(status.Table(table2, TableEvent::Minimised).size(), 1u) << "raised again after it was over";

    const std::vector<Notice> noEffect = status.Table(table1, TableEvent::NoEffect);
    ASSERT_EQ(noEffect.size(), 1u);
    EXPECT_EQ(noEffect[0].title, "后台点击可能没有生效");
    EXPECT_NE(noEffect[0].text.find(table1), Text::npos) << "the text names the table";
    EXPECT_NE(noEffect[0].text.find("后台挂机（不占用鼠标）"), Text::npos) << "and how to go back";

    const std::vector<Notice> stopped = status.Table(table2, TableEvent::StoppedNoRead);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].title, "无法后台读取“" + table2 + "”");
    // The stopped table leaves the count of playing tables but keeps its place in the second line
    // of the tooltip, with 0 rounds.
    EXPECT_EQ(status.TablesPlaying(), 1);
    EXPECT_NE(status.Tooltip().find("1 张游戏桌"), Text::npos);
    // A click comes without a table name. No table has fallen back to the mouse in this test, so
    // it raises the total of clicks and leaves both tables' own counts as they were.
    EXPECT_TRUE(status.RoundClicked({9, 6, 0}).empty());
    EXPECT_NE(status.Tooltip().find("已发送 1 局，已点击 1 局"), Text::npos);
    EXPECT_NE(status.Tooltip().find("1000场第1桌 1局，1000场第2桌 0局"), Text::npos)
        << "no table fell back: a click is nobody's";
    EXPECT_TRUE(status.Stopped().empty());
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // tooltip begins and leaves open what follows.
    EXPECT_EQ(status.Tooltip().rfind("Vesk棋牌挂机辅助：已结束后台挂机，已发送 1 局，已点击 1 局", 0), 0u);
}

// A table whose picture cannot be read stops without the player's word, and says both ways on; with it, it
// says the mouse is used, and the mouse's rounds are its own.
TEST(BackgroundStatus, AnUnreadableTableStopsUnlessTheMouseIsAllowed) {
    BackgroundStatus status;
    status.Started({table1, table2});
    const std::vector<Notice> stopped = status.Table(table2, TableEvent::StoppedNoMouse);
    ASSERT_EQ(stopped.size(), 1u);
    // The title is the same as for StoppedNoRead. Only the text tells the two stops apart, which
    // is why the next checks look into it.
    EXPECT_EQ(stopped[0].title, "无法后台读取“" + table2 + "”");
    EXPECT_NE(stopped[0].text.find("鼠标没有被动过"), Text::npos) << stopped[0].text;
    EXPECT_NE(stopped[0].text.find("去掉“后台挂机（不占用鼠标）”的勾"), Text::npos);
    EXPECT_NE(stopped[0].text.find("勾上“读不到画面时改用鼠标”"), Text::npos);
    EXPECT_EQ(status.TablesPlaying(), 1);
    const std::vector<Notice> fell = status.Table(table1, TableEvent::FellBack);
    ASSERT_EQ(fell.size(), 1u);
    EXPECT_NE(fell[0].text.find("马上改用鼠标点击"), Text::npos) << fell[0].text;
    // Table one fell back to the mouse just before, so this click is counted for it. The same call
    // in the first test, where no table had fallen back, was counted for neither.
    status.RoundClicked({9, 0, 0});
    EXPECT_NE(status.Tooltip().find("1000场第1桌 1局，1000场第2桌 0局"), Text::npos) << status.Tooltip();
}

// Ten minutes of play in virtual time: a table with no round while the other plays is named once, and its
// next round ends it; a room where no table plays is no table's fault.
TEST(BackgroundStatus, AQuietTableBesideAPlayingOneIsNamedOnce) {
    constexpr std::uint64_t minute = 60'000;
    BackgroundStatus status;
    status.Started({table1, table2});
    // Gives the tables a beginning to measure from before their first round. The times here are
    // milliseconds handed in by the test, so no real clock takes part.
    status.StartedAt(0);
    EXPECT_TRUE(status.LookForQuietTables(11 * minute).empty()) << "neither plays: the room is quiet";
    status.RoundAt(table1, 11 * minute);
    // Table two has been silent for a little over 11 minutes since the start, and table one played
    // a millisecond ago. Both are needed: the look at the same minute before that round named
    // nobody.
    EXPECT_TRUE(status.LookForQuietTables(11 * minute + 1).size() == 1u) << "table 2: 11 minutes, table 1 played";
    status.RoundAt(table1, 12 * minute);
    EXPECT_TRUE(status.LookForQuietTables(12 * minute).empty()) << "once";
    EXPECT_NE(status.Tooltip().find("很久没有一局了"), Text::npos);
    status.RoundAt(table2, 13 * minute);
    EXPECT_EQ(status.Tooltip().find("很久没有一局了"), Text::npos) << "its round ended it";
    // The silences are 9 and 8 minutes, both under ten, so neither table is due.
    EXPECT_TRUE(status.LookForQuietTables(21 * minute).empty()) << "table 1 last played at 12, table 2 at 13";
    status.RoundAt(table1, 23 * minute);
    // Table two last played at minute 13, so it is silent for exactly ten minutes, and that is
    // already enough. It can be named a second time because its round at minute 13 ended the first
    // notice.
    const std::vector<Notice> quiet = status.LookForQuietTables(23 * minute);
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_EQ(quiet[0].title, "“" + table2 + "”很久没有一局了");
    EXPECT_NE(quiet[0].text.find("10 分钟"), Text::npos);
}

TEST(BackgroundStatus, ShortNamesOfTables) {
    EXPECT_EQ(ShortTableName(table1), "1000场第1桌");
    EXPECT_EQ(ShortTableName("百人牛牛 ［ 5000入场 - 第 3 桌 ］"), "5000场第3桌");
    EXPECT_EQ(ShortTableName("斗地主"), "斗地主");
    // A title without the entry and table numbers is shortened as plain text. The expected value
    // comes from ShortenTitle itself, so this fixes the limit of 12 and not the way of shortening.
    EXPECT_EQ(ShortTableName("一张名字很长很长很长很长很长的游戏桌"), ShortenTitle("一张名字很长很长很长很长很长的游戏桌", 12));
}

// Ticked and unticked while playing: the count follows the ticks, and a table no longer ticked takes its
// notices (and its stop) with it.
TEST(BackgroundStatus, TheCountAndTheNoticesFollowTheTicks) {
    // A title outside the usual form shows that a table is followed by its full title and not by
    // numbers taken from it.
    const Text table3 = "table three";
    BackgroundStatus status;
    status.Started({table1, table2});
    ASSERT_EQ(status.Table(table2, TableEvent::StoppedNoRead).size(), 1u);
    ASSERT_EQ(status.Table(table1, TableEvent::Missing).size(), 1u);
    EXPECT_EQ(status.TablesPlaying(), 1);
    // Starting again with the same tables clears the stop of table two and nothing more: the count
    // goes from 1 to 2 while the missing notice of table one stays.
    EXPECT_TRUE(status.Started({table1, table2}).empty());
    EXPECT_EQ(status.TablesPlaying(), 2) << "开始挂机 while playing: the stopped table plays again";
    EXPECT_NE(status.Tooltip().find("未找到游戏桌"), Text::npos) << "the others' notices stand: " << status.Tooltip();
    // The restart also made the stop an unused cause again. Otherwise the player would see the
    // table stop a second time without a reason.
    ASSERT_EQ(status.Table(table2, TableEvent::StoppedNoRead).size(), 1u) << "and says again why it stops";
    status.TablesChosen({table1, table3});
    // Table one goes on, table two leaves together with its stop, and table three joins as
    // playing. A stop left behind by table two would make this 1.
    EXPECT_EQ(status.TablesPlaying(), 2) << "table two, stopped, unticked; table three ticked";
    EXPECT_NE(status.Tooltip().find("2 张游戏桌"), Text::npos) << status.Tooltip();
    EXPECT_NE(status.Tooltip().find("未找到游戏桌"), Text::npos) << "table one's notice stays: " << status.Tooltip();
    status.TablesChosen({table3});
    EXPECT_EQ(status.TablesPlaying(), 1);
    EXPECT_EQ(status.Tooltip().find("未找到游戏桌"), Text::npos) << "table one's notice went with its tick: " << status.Tooltip();
    // The cause went with the tick, so the same event gives a notice again although no Found came
    // between.
    EXPECT_EQ(status.Table(table1, TableEvent::Missing).size(), 1u) << "raised anew if it comes back";
    // Hidden (not minimised) is out of play too, with a notice of its own.
    const std::vector<Notice> hidden = status.Table(table3, TableEvent::Hidden);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0].title, "游戏桌“" + table3 + "”被隐藏了");
    // A table that does not answer is named once, until it answers again.
    const std::vector<Notice> hung = status.Table(table3, TableEvent::NotAnswering);
    ASSERT_EQ(hung.size(), 1u);
    EXPECT_EQ(hung[0].title, "游戏桌“" + table3 + "”没有响应");
    EXPECT_TRUE(status.Table(table3, TableEvent::NotAnswering).empty());
    EXPECT_TRUE(status.Table(table3, TableEvent::Found).empty());
    EXPECT_EQ(status.Table(table3, TableEvent::NotAnswering).size(), 1u);
}

TEST(BackgroundStatus, EveryTooltipFitsTheNotificationArea) {
    // Far longer than a notice or a tooltip can hold, so wherever a text contains the title it has
    // to be shortened.
    const Text longTitle(250, 'T');
    BackgroundStatus status;
    status.Started({longTitle, table1});
    for (int i = 0; i < 5; ++i) status.Table(longTitle, TableEvent::RoundPosted, {23, 59, 59});
    // The events follow each other with no Found between them, and the tooltip is measured after
    // each one, whether or not it gave a notice. So the length is also checked while several
    // conditions of the same table stand together.
    for (TableEvent event : {TableEvent::Missing, TableEvent::Minimised, TableEvent::Hidden, TableEvent::FellBack,
                             TableEvent::NoEffect, TableEvent::NotAnswering}) {
        for (const Notice& n : status.Table(longTitle, event)) {
            // The Windows notification area has room for 64 characters of title, 256 of text and
            // 128 of tooltip, each with a closing null. That leaves the 63, 255 and 127 checked
            // here.
            EXPECT_LE(GbkCharacters(n.title), 63u) << n.title;
            EXPECT_LE(GbkCharacters(n.text), 255u) << n.text;
        }
        EXPECT_LE(GbkCharacters(status.Tooltip()), 127u) << status.Tooltip();
    }
    const std::vector<Notice> needPin = BackgroundStatus().NeedPin();
    ASSERT_EQ(needPin.size(), 1u);
    EXPECT_EQ(needPin[0].title, "后台挂机前请先点击一次窗口固定");
    EXPECT_LE(GbkCharacters(needPin[0].text), 255u);
}

TEST(LayoutPointUnder, ThroughTheTablesScale) {
    struct Case {
        Point screen, origin;
        std::int32_t physical, layout;
        std::optional<Point> want;
    };
    const Point size{1080, 1050};
    // The origin is taken off first and the scale undone after it: at 3 to 2, 504 * 2 / 3 = 336
    // and 957 * 2 / 3 = 638. The right edge is outside, so with a width of 1080 the last column is
    // 1079. A scale with 0 gives no point instead of a division by zero.
    const Case cases[] = {
        {{336, 638}, {0, 0}, 1, 1, Point{336, 638}},
        {{336, 638}, {10, 20}, 1, 1, Point{326, 618}},
        {{504, 957}, {0, 0}, 3, 2, Point{336, 638}},  // 150 %: the probe where the stretched table shows it
        {{5, 5}, {10, 10}, 1, 1, std::nullopt},       // left of and above the view
        {{1080, 5}, {0, 0}, 1, 1, std::nullopt},      // one past its right edge
        {{5, 5}, {0, 0}, 0, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = LayoutPointUnder(c.screen, c.origin, size, {c.physical, c.layout});
        // Asserted first, so that once a point was found the wanted one exists too and may be read
        // below.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.screen.x << "," << c.screen.y;
        if (got) {
            EXPECT_EQ(got->x, c.want->x);
            EXPECT_EQ(got->y, c.want->y);
        }
    }
}

// Views the string's own bytes without copying them, so the string must live as long as the view
// is read. A temporary passed inside a call lives until that call has returned.
ByteView V(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

TEST(BackgroundSettings, ModeProbeAndTickedTablesReadBackAsWritten) {
    SettingsToWrite written;
    written.utf8Titles = {"table one", "table two", "table three"};
    written.mode = PlayMode::Background;
    written.probeInView = Point{336, 638};
    const std::string file = SettingsFile(written);
    // The file is compared byte for byte, with its UTF-8 mark, its CRLF line ends and the order of
    // its lines. The first title and the later ones use the same key, and only their order tells
    // them apart when the file is read.
    EXPECT_EQ(file, "\xEF\xBB\xBF[Table]\r\nTitle=table one\r\nTitle=table two\r\nTitle=table three\r\n[Play]\r\n"
                    "Mode=background\r\nProbeInView=336,638\r\n");
    const TableSettings read = ReadTableSettings(V(file));
    EXPECT_EQ(read.fault, SettingsFault::None);
    EXPECT_EQ(read.title, "table one");
    EXPECT_EQ(read.moreTitles, (std::vector<std::string>{"table two", "table three"}));
    EXPECT_EQ(read.mode, PlayMode::Background);
    ASSERT_TRUE(read.probeInView);
    EXPECT_EQ(read.probeInView->x, 336);
    EXPECT_EQ(read.probeInView->y, 638);
    // Foreground play with one table writes the file it always did.
    EXPECT_EQ(SettingsFile({{"table one"}, PlayMode::Foreground, std::nullopt}), TableSettingsFile("table one"));
}

TEST(BackgroundSettings, OddValuesFallBackWithoutRefusingTheFile) {
    struct Case {
        const char* name;
        std::string file;
        PlayMode mode;
        bool probeKnown;
        std::size_t moreTitles;
        // The default lets most rows leave the fault out, which says that their odd value is
        // passed over in silence.
        SettingsFault fault = SettingsFault::None;
    };
    // An unusable mode or point falls back and is no fault, and neither is a file without a title.
    // A point needs two plain numbers; -1 and 10001 lie outside its range. Repeats are dropped
    // against the first title as well as the later ones: a, c, a, c leaves a as the title and one
    // more. Only the empty title is reported, and c after it is still taken.
    const Case cases[] = {
        {"no [Play]", "[Table]\nTitle=a\n", PlayMode::Foreground, false, 0},
        {"any case", "[play]\nmode = BACKGROUND\nprobeinview = 1 , 2\n", PlayMode::Background, true, 0},
        {"unknown mode is the foreground", "[Play]\nMode=hidden\n", PlayMode::Foreground, false, 0},
        {"probe with one number", "[Play]\nProbeInView=336\n", PlayMode::Foreground, false, 0},
        {"probe negative", "[Play]\nProbeInView=-1,5\n", PlayMode::Foreground, false, 0},
        {"probe too large", "[Play]\nProbeInView=10001,5\n", PlayMode::Foreground, false, 0},
        {"probe with letters", "[Play]\nProbeInView=3x,5\n", PlayMode::Foreground, false, 0},
        {"a Title in [Play] is no table", "[Play]\nTitle=b\n[Table]\nTitle=a\n", PlayMode::Foreground, false, 0},
        {"a later empty title is passed over, and named", "[Table]\nTitle=a\nTitle=\nTitle=c\n", PlayMode::Foreground,
         false, 1, SettingsFault::EmptyTitle},
        {"a repeated title counts once", "[Table]\nTitle=a\nTitle=c\nTitle=a\nTitle=c\n", PlayMode::Foreground, false,
         1},
    };
    for (const Case& c : cases) {
        const TableSettings read = ReadTableSettings(V(c.file));
        EXPECT_EQ(read.fault, c.fault) << c.name;
        EXPECT_EQ(read.mode, c.mode) << c.name;
        EXPECT_EQ(read.probeInView.has_value(), c.probeKnown) << c.name;
        EXPECT_EQ(read.moreTitles.size(), c.moreTitles) << c.name;
    }
    // One bad line costs that line only: the mode, the point and every valid title stay.
    const TableSettings faulty = ReadTableSettings(
        V("[Table]\nTitle=\nTitle=b\nTitle=a\tb\nTitle=c\n[Play]\nMode=background\nProbeInView=336,638\n"));
    EXPECT_EQ(faulty.fault, SettingsFault::EmptyTitle) << "the first bad line is named";
    EXPECT_EQ(faulty.line, 2u);
    EXPECT_EQ(faulty.title, "b");
    EXPECT_EQ(faulty.moreTitles, (std::vector<std::string>{"c"}));
    EXPECT_EQ(faulty.moreTitleLines, (std::vector<std::size_t>{5}));
    EXPECT_EQ(faulty.mode, PlayMode::Background);
    EXPECT_TRUE(faulty.probeInView.has_value());
}

}  // namespace
}  // namespace vesk::automation
