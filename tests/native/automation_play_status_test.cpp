// The notification-area state: event sequences and the tooltip and notices each yields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/core/BackgroundPlay.h"
#include "automation/core/NoticeTitles.h"
#include "automation/core/PlayStatus.h"
#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {
namespace {

// The expected texts below are joined from this title, so changing it moves input and expectation
// together. The click points in them, such as (616, 386), are written out and must be changed by
// hand.
const Text tableTitle = "百人牛牛 ［ 1000入场 - 第 1 桌 ］";
const Text mainTitle = "Vesk棋牌挂机辅助V1.0   永久免费";

// One step of a sequence, with room for the arguments of every kind; Feed reads only the fields
// that belong to the kind. The helpers below fill it by position, so the order of the fields is
// part of their contract: a new field belongs at the end, with a default, or values such as the
// time of a round land in the wrong place.
struct Event {
    enum Kind { Pin, Landed, Start, Stop, Check, Round, Skip, Rights } kind;
    Sight sight{};
    bool found = true;
    TimeOfDay at{};
    Spot spot = Spot::None;
    Text inTheWay;
    ProcessRights rights = ProcessRights::NotHigher;
};

Event PinFound(bool found) { return {Event::Pin, {}, found}; }
Event Landed(Sight sight = {}) { return {Event::Landed, sight}; }
Event Start(Sight sight = {}) { return {Event::Start, sight}; }
Event Stop() { return {Event::Stop}; }
Event Check(Sight sight = {}) { return {Event::Check, sight}; }
Event Round(int h, int m, int s) { return {Event::Round, {}, true, {h, m, s}}; }
// The window name is taken by value and moved into the event, so a case can pass a literal or a
// built Text. The unused sight, found and time before it are written out only because the list is
// filled by position.
Event Skip(Spot spot, Text inTheWay) { return {Event::Skip, {}, true, {}, spot, std::move(inTheWay)}; }
Event Rights(ProcessRights rights) { return {Event::Rights, {}, true, {}, Spot::None, {}, rights}; }
// Covers the two certain answers only. A refusal to answer is a third state with its own wording,
// so cases that need it call Rights with Denied directly.
Event RightsHigher(bool higher) { return Rights(higher ? ProcessRights::Higher : ProcessRights::NotHigher); }

// The helpers from here on start from a default Sight and change one thing. They rely on that
// default meaning all is well: a start and two checks with it are expected to raise nothing.
Sight Table(TableState state) {
    Sight sight;
    sight.table = state;
    return sight;
}
// Only a window of the tool's own brings its title along. For any other window the sight carries
// no name, which is why the expected words are then just 另一个窗口, while a skipped click can name the
// window because its event holds the name.
Sight CoveredAt(Spot spot, bool own) {
    Sight sight;
    sight.covered = spot;
    sight.coveredByOwnWindow = own;
    if (own) sight.ownWindowTitle = mainTitle;
    return sight;
}
Sight Locked() {
    Sight sight;
    sight.screenLocked = true;
    return sight;
}
Sight ProbeOutside() {
    Sight sight;
    sight.probeInView = false;
    return sight;
}
// Sets both flags, unlike ProbeOutside, so one look has two problems at once. The cases expect two
// notices from it, SpotsOffScreen before ProbeOutsideView, but only the first of them in the
// tooltip.
Sight OffScreen() {
    Sight sight;
    sight.spotsOnScreen = false;
    sight.probeInView = false;
    return sight;
}

// Turns one event into the matching call on the status and hands back what that call raised. The
// status keeps its state between calls, so the outcome of an event depends on those fed before it:
// a second PinFound(false) in a row yields nothing, yet yields a notice again after a
// PinFound(true).
std::vector<Notice> Feed(PlayStatus& status, const Event& event) {
    switch (event.kind) {
        case Event::Pin: return status.PinPressed(event.found);
        case Event::Landed: return status.PinLanded(event.sight);
        case Event::Start: return status.StartPressed(event.sight);
        case Event::Stop: return status.StopPressed();
        case Event::Check: return status.Checked(event.sight);
        case Event::Round: return status.RoundClicked(event.at);
        // Leaves out the verdict, so the words come from the default reason. The cases expect
        // those of another window in the way, the same title the later test expects for Blocked.
        case Event::Skip: return status.ClickSkipped(event.spot, event.inTheWay);
        case Event::Rights: return status.RightsLooked(event.rights);
    }
    // Reached only if kind holds a value outside the enumerators. The switch has no default, which
    // lets a compiler warn when a new kind is not handled.
    return {};
}

using C = NoticeCause;

struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<NoticeCause> raised;  // every notice, in the order raised
    // Compared once, after the last event, and in full: the state with its counts, then at most
    // one line with the leading cause. What the tooltip said midway through a sequence is not
    // looked at.
    Text tooltip;
    // Searched for in the texts of all notices joined together, so neither their order nor the
    // notice that holds them is checked. Left out when the causes and the tooltip say enough.
    std::vector<Text> noticesSay = {};  // words the notices must hold, together
};

const Text idle = "Vesk棋牌挂机辅助：未开始挂机";
// Holds for a running play with no round yet. Cases with rounds write the whole line out, because
// the count and the time of the last round change it.
const Text playing = "Vesk棋牌挂机辅助：挂机中，已点击 0 局";

TEST(PlayStatus, EventSequencesYieldTheirTooltipAndNotices) {
    // A cause is told when it appears or its words change, and again after it was cleared. Take
    // the skip that returns: the first Skip raises a notice, Check leaves it standing, Round
    // clears it, and the second Skip raises another. The number of skips is not cleared by the
    // round, so the tooltip ends with 2. In the case of the long name, the 31 single-byte letters
    // put the two-byte characters at odd offsets, so a cut at an even number of bytes would split
    // one.
    const Case cases[] = {
        {"nothing yet", {}, {}, idle},
        {"pin finds the table", {PinFound(true)}, {}, idle},
        {"pin without the table names it",
         {PinFound(false)},
         {C::TableNotFound},
         idle + "\n未找到游戏桌“" + tableTitle + "”",
         {"没有找到标题为“" + tableTitle + "”的游戏桌窗口"}},
        {"start without the table: not found once, not again at the checks nor a second pin",
         {PinFound(false), Start(Table(TableState::Missing)), Check(Table(TableState::Missing)), PinFound(false),
          Check(Table(TableState::Missing))},
         {C::TableNotFound},
         playing + "\n未找到游戏桌“" + tableTitle + "”"},
        {"found again clears the cause, so a later loss is told again",
         {PinFound(false), PinFound(true), PinFound(false)},
         {C::TableNotFound, C::TableNotFound},
         idle + "\n未找到游戏桌“" + tableTitle + "”"},
        {"all well while playing", {Start(), Check(), Check()}, {}, playing},
        {"rounds counted with the time of the last",
         {Start(), Round(9, 5, 7), Check(), Round(14, 30, 0)},
         {},
         "Vesk棋牌挂机辅助：挂机中，已点击 2 局，最近一局 14:30:00"},
        {"stop says play has ended, with the rounds played",
         {Start(), Round(9, 5, 7), Stop()},
         {},
         "Vesk棋牌挂机辅助：已结束挂机，已点击 1 局，最近一局 09:05:07"},
        {"a round reported just after the stop (clicked before it) still counts",
         {Start(), Stop(), Round(10, 0, 0)},
         {},
         "Vesk棋牌挂机辅助：已结束挂机，已点击 1 局，最近一局 10:00:00"},
        {"stop before any start changes nothing", {Stop()}, {}, idle},
        {"start again after stop is playing again", {Start(), Stop(), Start()}, {}, playing},
        {"our main window over a click spot: told once, with its title, while it stays",
         {Start(CoveredAt(Spot::SecondClick, true)), Check(CoveredAt(Spot::SecondClick, true)),
          Check(CoveredAt(Spot::SecondClick, true))},
         {C::Covered},
         playing + "\n主窗口挡住了游戏桌",
         {"主窗口“" + mainTitle + "”挡住了游戏桌的第二个点击点 (616, 386)", "自动把主窗口移开"}},
        {"a cover that moves to another spot or another window is a changed cause",
         {Start(CoveredAt(Spot::SecondClick, true)), Check(CoveredAt(Spot::FirstClick, true)),
          Check(CoveredAt(Spot::FirstClick, false)), Check(CoveredAt(Spot::FirstClick, false))},
         {C::Covered, C::Covered, C::Covered},
         playing + "\n另一个窗口挡住了游戏桌",
         {"第二个点击点", "第一个点击点", "另一个窗口挡住了游戏桌的第一个点击点"}},
        {"a cover that goes and comes back is told again",
         {Start(CoveredAt(Spot::Probe, false)), Check(), Check(CoveredAt(Spot::Probe, false))},
         {C::Covered, C::Covered},
         playing + "\n另一个窗口挡住了游戏桌",
         {"检查点 (336, 638)"}},
        {"probe outside the view", {Start(ProbeOutside()), Check(ProbeOutside())}, {C::ProbeOutsideView},
         playing + "\n游戏桌不在屏幕左上角", {"请点击窗口固定"}},
        {"the pin lands the table where the probe looks: nothing to tell", {PinFound(true), Landed(), Start()}, {},
         playing},
        {"the pin leaves the probe off the table: told at once, in the pin's words, not again at the start",
         {PinFound(true), Landed(ProbeOutside()), Start(ProbeOutside()), Check(ProbeOutside())},
         {C::ProbeOutsideView},
         playing + "\n窗口固定后，检查点不在游戏桌上",
         {"检查点 (336, 638) 仍不在游戏桌的画面上", "主显示器的左上角"}},
        {"a second pin that lands clears it; a later slip is told in the check's words",
         {PinFound(true), Landed(ProbeOutside()), PinFound(true), Landed(), Start(), Check(ProbeOutside())},
         {C::ProbeOutsideView, C::ProbeOutsideView},
         playing + "\n游戏桌不在屏幕左上角",
         {"窗口固定后", "请点击窗口固定，再点击开始挂机"}},
        {"the pin with the spots off every screen: both told at the pin, neither again at the start",
         {PinFound(true), Landed(OffScreen()), Start(OffScreen())},
         {C::SpotsOffScreen, C::ProbeOutsideView},
         playing + "\n游戏桌的点击点在屏幕之外"},
        {"a locked screen after the pin says nothing of the table",
         {PinFound(true), Landed(Locked())}, {}, idle},
        {"spots off the screen come first in the tooltip",
         {Start(OffScreen())},
         {C::SpotsOffScreen, C::ProbeOutsideView},
         playing + "\n游戏桌的点击点在屏幕之外",
         {"显示缩放"}},
        {"closed while playing: told once, not as never found",
         {Start(), Round(1, 2, 3), Check(Table(TableState::Missing)), Check(Table(TableState::Missing))},
         {C::TableGone},
         "Vesk棋牌挂机辅助：挂机中，已点击 1 局，最近一局 01:02:03\n游戏桌窗口已关闭",
         {"挂机时游戏桌窗口被关闭了"}},
        {"hidden, then closed: the words change, so both are told",
         {Start(), Check(Table(TableState::Hidden)), Check(Table(TableState::Missing))},
         {C::TableGone, C::TableGone},
         playing + "\n游戏桌窗口已关闭",
         {"最小化或隐藏", "被关闭"}},
        {"a missing table clears the problems seen on it",
         {Start(CoveredAt(Spot::FirstClick, false)), Check(Table(TableState::Missing)),
          Check(Table(TableState::Missing))},
         {C::Covered, C::TableGone},
         playing + "\n游戏桌窗口已关闭"},
        {"a new start that cannot find the table says not found, not closed",
         {Start(), Check(Table(TableState::Missing)), Start(Table(TableState::Missing))},
         {C::TableGone, C::TableNotFound},
         playing + "\n未找到游戏桌“" + tableTitle + "”"},
        {"a skipped click names the window in the way, is counted, and told once while the same window stays",
         {Start(), Skip(Spot::SecondClick, "聊天"), Skip(Spot::SecondClick, "聊天"), Round(8, 0, 0)},
         {C::ClickSkipped},
         "Vesk棋牌挂机辅助：挂机中，已点击 1 局，最近一局 08:00:00，跳过点击 2 次",
         {"窗口“聊天”挡住了游戏桌的第二个点击点 (616, 386)", "没有点下去", "请关闭或移开这个窗口"}},
        {"a skip stays in the tooltip until a round gets both presses through, then is told again",
         {Start(), Skip(Spot::FirstClick, "Notepad"), Check(), Round(8, 0, 0), Skip(Spot::FirstClick, "Notepad")},
         {C::ClickSkipped, C::ClickSkipped},
         "Vesk棋牌挂机辅助：挂机中，已点击 1 局，最近一局 08:00:00，跳过点击 2 次\n已跳过点击：另一个窗口挡住了游戏桌",
         {"第一个点击点 (616, 616)"}},
        {"a long window name is cut, never through a character",
         {Start(), Skip(Spot::FirstClick, Text(31, 'a') + "窗口窗口窗口窗口窗口窗口窗口窗口窗口窗口窗口窗口窗口窗口窗口窗口")},
         {C::ClickSkipped},
         playing + "，跳过点击 1 次\n已跳过点击：另一个窗口挡住了游戏桌",
         {"窗口“" + Text(31, 'a') + "窗口窗口窗口窗口窗口窗口窗口…”"}},
        {"the game at higher rights: told on the pin and not again at the start, with what to do",
         {RightsHigher(true), PinFound(true), Start(), RightsHigher(true)},
         {C::HigherRights},
         playing + "\n游戏以更高的权限运行",
         {"以管理员身份运行", "Windows 会丢弃本工具的点击"}},
        {"a game that refuses to say is only maybe higher: the notice says so and sends the player to check first",
         {Rights(ProcessRights::Denied), Start()},
         {C::HigherRights},
         playing + "\n游戏可能以更高的权限运行",
         {"可能是以管理员身份运行的", "任务管理器"}},
        {"a refusal that turns into a plain higher is told again, now flatly",
         {Rights(ProcessRights::Denied), Rights(ProcessRights::Higher), Rights(ProcessRights::Higher)},
         {C::HigherRights, C::HigherRights},
         "Vesk棋牌挂机辅助：未开始挂机\n游戏以更高的权限运行"},
        {"rights equal again clear the cause", {RightsHigher(true), RightsHigher(false), Start()}, {C::HigherRights},
         playing},
        {"a check does not clear the rights: only a look at them does",
         {Start(), RightsHigher(true), Check(), Check()},
         {C::HigherRights},
         playing + "\n游戏以更高的权限运行"},
        {"locked: told once, ahead of everything in the tooltip; the first check after unlocking is as usual",
         {Start(CoveredAt(Spot::FirstClick, false)), Check(Locked()), Check(Locked()), Check()},
         {C::Covered, C::ScreenLocked},
         playing,
         {"屏幕已锁定", "解锁屏幕"}},
        {"locked heads the tooltip over higher rights",
         {Start(), RightsHigher(true), Check(Locked())},
         {C::HigherRights, C::ScreenLocked},
         playing + "\n屏幕已锁定，暂停点击"},
        {"a pin that finds the table clears the closed table",
         {Start(), Check(Table(TableState::Missing)), PinFound(true), Check()},
         {C::TableGone},
         playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh status for each case, since causes already told would otherwise silence the
        // notices of the next one.
        PlayStatus status(tableTitle);
        std::vector<Notice> raised;
        for (const Event& event : c.events) {
            // Notices are gathered over the whole sequence, so a notice raised too often or by the
            // wrong event shows up as an extra or misplaced cause. Moving out of the returned
            // vector is fine because it lives only for this loop.
            for (Notice& notice : Feed(status, event)) raised.push_back(std::move(notice));
        }
        std::vector<NoticeCause> causes;
        Text allText;
        for (const Notice& notice : raised) {
            causes.push_back(notice.cause);
            // The bar keeps expected words from matching across the end of one notice and the
            // start of the next.
            allText += notice.text + "|";
        }
        EXPECT_EQ(causes, c.raised);
        EXPECT_EQ(status.Tooltip(), c.tooltip);
        for (const Text& words : c.noticesSay) EXPECT_NE(allText.find(words), Text::npos) << "missing: " << words;
    }
}

// The longest texts still fit the notification area's fields (127, 63 and 255 UTF-16 units).
TEST(PlayStatus, LongestTextsFitTheNotificationArea) {
    PlayStatus status(tableTitle);
    // One look with three problems: a cover, spots off the screen and the probe out of view. They
    // do not hide one another among the notices, so this start alone should raise three.
    Sight sight = CoveredAt(Spot::SecondClick, true);
    sight.ownWindowTitle = Text(120, 'W');
    sight.spotsOnScreen = false;
    sight.probeInView = false;
    std::vector<Notice> notices = status.StartPressed(sight);
    for (Notice& notice : status.Checked(Table(TableState::Hidden))) notices.push_back(notice);
    for (Notice& notice : status.Checked(Table(TableState::Missing))) notices.push_back(notice);
    for (Notice& notice : status.StartPressed(Table(TableState::Missing))) notices.push_back(notice);
    // The name alone is longer than the 255 characters a notice may have, so the check below
    // passes only if the status shortens it.
    for (Notice& notice : status.ClickSkipped(Spot::SecondClick, Text(300, 'W'))) notices.push_back(notice);
    for (Notice& notice : status.RightsLooked(ProcessRights::Denied)) notices.push_back(notice);
    for (Notice& notice : status.Checked(Locked())) notices.push_back(notice);
    // Three from the first start and one from each of the six calls after it. Without this count,
    // a notice that was no longer raised would drop out of the length checks unnoticed.
    ASSERT_EQ(notices.size(), 9u);
    for (const Notice& notice : notices) {
        // Counts characters, not bytes, because a Chinese character takes two bytes in GBK but one
        // UTF-16 unit: 40 of them are 80 bytes and still fit the 63 units of a title.
        EXPECT_LE(GbkCharacters(notice.title), 63u) << notice.title;
        EXPECT_LE(GbkCharacters(notice.text), 255u) << notice.text;
    }
    for (int i = 0; i < 3; ++i) status.RoundClicked({23, 59, 59});
    // The skips come after the rounds because a finished round clears the skipped click from the
    // tooltip. With the one skipped above, the count reaches four.
    for (int i = 0; i < 3; ++i) status.ClickSkipped(Spot::FirstClick, "x");
    status.StopPressed();
    EXPECT_LE(GbkCharacters(status.Tooltip()), 127u) << status.Tooltip();
}

// The guide is checked against this table, so every notice must take its title from it, once.
TEST(PlayStatus, EveryNoticeKindHasOneTitleInTheTable) {
    // Relies on the kinds being numbered without gaps from 0 and on AlertsHeldBack being the last.
    // When a kind is added behind it, this bound must move too.
    for (int kind = 0; kind <= static_cast<int>(NoticeKind::AlertsHeldBack); ++kind) {
        int entries = 0;
        // Adds 1 for each match, so a kind with no title gives 0 and one listed twice gives 2;
        // both fail.
        for (const NoticeTitle& entry : noticeTitles) entries += static_cast<int>(entry.kind) == kind;
        EXPECT_EQ(entries, 1) << "kind " << kind;
    }
    for (const NoticeTitle& entry : noticeTitles) {
        // A long argument tries the room left in each title. For the table not found, the fixed
        // words and the two quotation marks are 8 characters, and with 54 more the title has 62 of
        // the 63 allowed.
        const Notice notice = MakeNotice(entry.kind, "text", Text(54, 'T'));
        EXPECT_EQ(notice.cause, entry.cause);
        EXPECT_EQ(notice.title.find("%s"), Text::npos) << notice.title;
        EXPECT_LE(GbkCharacters(notice.title), 63u) << notice.title;
    }
    // The loop above shows only that no placeholder is left, which would also hold if the argument
    // were dropped. This shows that it lands between the quotation marks.
    EXPECT_EQ(MakeNotice(NoticeKind::TableNotFound, "", "桌").title, "未找到游戏桌“桌”");
}

TEST(PlayStatus, CharactersCountGbkPairsOnce) {
    EXPECT_EQ(GbkCharacters(""), 0u);
    EXPECT_EQ(GbkCharacters("ab"), 2u);
    // Written as bytes, so the test does not depend on the encoding the compiler gives to
    // literals.
    EXPECT_EQ(GbkCharacters("\xC4\xE3\xBA\xC3"), 2u);  // 你好
    // The z also ends the hex escape. A letter from a to f in its place would be read as a further
    // digit of it.
    EXPECT_EQ(GbkCharacters("a\xC4\xE3z"), 3u);
    // The last byte announces a second one that is not there. It must count as one character,
    // without reading past the end.
    EXPECT_EQ(GbkCharacters("\xC4"), 1u);  // a lone lead byte at the end
}

}  // namespace
}  // namespace vesk::automation

namespace vesk::automation {
namespace {

// Each reason for a press not made has a notice of its own words, raised when the reason changes; a stopped
// run and a locked screen are told elsewhere, and the player's pause only while playing.
TEST(PlayStatus, SkippedPressesSayWhyAndThePlayersPauseIsToldOnce) {
    PlayStatus status(tableTitle);
    // The pause is told only during play, so the status has to be started before the PlayerBusy
    // calls below.
    status.StartPressed({});
    struct Case {
        PressVerdict why;
        const char* title;
    };
    // The spot and the window stay the same in all four cases, so the reason is the only thing
    // that changes from one to the next, and that alone must raise a new notice.
    const Case cases[] = {
        {PressVerdict::Blocked, "已跳过点击：另一个窗口挡住了游戏桌"},
        {PressVerdict::CursorMoved, "已跳过点击：鼠标被移开了"},
        {PressVerdict::PlayerInput, "已跳过点击：你正在使用电脑"},
        {PressVerdict::ModalLoop, "已跳过点击：本工具的菜单开着"},
    };
    for (const Case& c : cases) {
        const std::vector<Notice> raised = status.ClickSkipped(Spot::SecondClick, "聊天窗口", c.why);
        // Stops the test here on a wrong count, because the lines below read the first element.
        ASSERT_EQ(raised.size(), 1u) << c.title;
        EXPECT_EQ(raised[0].title, Text(c.title));
        EXPECT_NE(raised[0].text.find("第二个点击点 (616, 386)"), Text::npos) << raised[0].text;
        EXPECT_LE(GbkCharacters(raised[0].text), 255u) << raised[0].text;
        // The repeat is silent but still counts as a skipped click: four reasons, two calls each,
        // make the 8 the tooltip shows after the loop.
        EXPECT_TRUE(status.ClickSkipped(Spot::SecondClick, "聊天窗口", c.why).empty()) << "told again: " << c.title;
    }
    EXPECT_NE(status.Tooltip().find("跳过点击 8 次"), Text::npos) << status.Tooltip();

    const std::vector<Notice> busy = status.PlayerBusy(true);
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(busy[0].title, Text("你正在使用电脑，暂停点击"));
    EXPECT_LE(GbkCharacters(busy[0].text), 255u);
    EXPECT_TRUE(status.PlayerBusy(true).empty()) << "one notice while it lasts";
    // The search begins with the line break, so the pause must start a line of its own. It has to
    // show although the last skipped click was never cleared by a round.
    EXPECT_NE(status.Tooltip().find("\n你正在使用电脑，暂停点击"), Text::npos) << status.Tooltip();
    EXPECT_LE(GbkCharacters(status.Tooltip()), 127u);
    EXPECT_TRUE(status.PlayerBusy(false).empty());
    EXPECT_EQ(status.Tooltip().find("暂停点击"), Text::npos) << status.Tooltip();
    EXPECT_EQ(status.PlayerBusy(true).size(), 1u) << "a new pause is told again";
    // The stop comes while the pause still holds, with no PlayerBusy(false) before it, so ending
    // the play must itself take the pause out of the tooltip.
    status.StopPressed();
    EXPECT_EQ(status.Tooltip().find("暂停点击"), Text::npos) << "a stopped tool holds nothing back";
    EXPECT_TRUE(status.PlayerBusy(true).empty()) << "nothing held back when not playing";
}

}  // namespace
}  // namespace vesk::automation

namespace vesk::automation {
namespace {

// Any end but 结束挂机 says its reason first; a later play of the day counts the day's rounds, the first says
// what it always said.
TEST(PlayStatus, TheTooltipGivesTheReasonOfAnEndAndTheDaysRounds) {
    struct Case {
        const char* name;
        PlayEnd why;
        // Added to the rounds of this play for the total of the day: 40 and 2 give 今天共 42 局. At 0
        // the total would only repeat the count, and the tooltip leaves it out.
        std::uint32_t earlierToday;
        const char* tip;
        // The exact reason, given by the caller. For a limit it replaces the general 达到了结束条件; for
        // the stop key it is passed but must not show in the tooltip.
        const char* words = "";
    };
    const Case cases[] = {
        {"the player", PlayEnd::Player, 0, "Vesk棋牌挂机辅助：已结束挂机，已点击 2 局，最近一局 09:00:10"},
        {"the table closed", PlayEnd::TableClosed, 0,
         "Vesk棋牌挂机辅助：已结束挂机：游戏桌窗口已关闭，已点击 2 局，最近一局 09:00:10"},
        {"a limit", PlayEnd::Limit, 0, "Vesk棋牌挂机辅助：已结束挂机：达到了结束条件，已点击 2 局，最近一局 09:00:10"},
        {"a later play of the day", PlayEnd::Player, 40,
         "Vesk棋牌挂机辅助：已结束挂机，已点击 2 局，最近一局 09:00:10，今天共 42 局"},
        {"which limit", PlayEnd::Limit, 0, "Vesk棋牌挂机辅助：已结束挂机：已挂满 2 局，已点击 2 局，最近一局 09:00:10",
         "已挂满 2 局"},
        {"the stop key: the player knows why", PlayEnd::StopKey, 0,
         "Vesk棋牌挂机辅助：已结束挂机，已点击 2 局，最近一局 09:00:10", "你按了快捷键 Ctrl+Alt+S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The braces matter: with parentheses, this line would declare a function taking a Text
        // parameter named defaultTableTitle.
        PlayStatus status{Text(defaultTableTitle)};
        status.RoundsEarlierToday(c.earlierToday);
        status.StartPressed({});
        status.RoundClicked({9, 0, 0});
        // The second round is ten seconds later, which shows that the tooltip gives the time of
        // the latest round and not of the first.
        status.RoundClicked({9, 0, 10});
        status.StopPressed(c.why, c.words);
        EXPECT_EQ(status.Tooltip(), c.tip);
    }
}

// What a limit leaves shows while playing, in both kinds of play, and goes with the end.
TEST(PlayStatus, TheTooltipSaysWhatALimitLeavesWhilePlaying) {
    PlayStatus status{Text(defaultTableTitle)};
    status.StartPressed({});
    // Finished words from the caller, placed between the state and the count. They outlast the
    // round that follows and stay until the end of the play.
    status.Left("还剩 1 局");
    status.RoundClicked({9, 0, 0});
    EXPECT_EQ(status.Tooltip(), "Vesk棋牌挂机辅助：挂机中，还剩 1 局，已点击 1 局，最近一局 09:00:00");
    // The status repeats the words without comparing them with its own count: they say 2 rounds
    // while the tooltip goes on to say that 1 was clicked.
    status.StopPressed(PlayEnd::Limit, "已挂满 2 局");
    EXPECT_EQ(status.Tooltip(), "Vesk棋牌挂机辅助：已结束挂机：已挂满 2 局，已点击 1 局，最近一局 09:00:00");
    // Background play has a status class of its own. It speaks of rounds sent, not clicked, and
    // adds a line with the count of each table, in the order the names were given.
    BackgroundStatus background;
    background.Started({"a", "b"});
    background.Left("还剩 1:42");
    EXPECT_EQ(background.Tooltip(), "Vesk棋牌挂机辅助：后台挂机中，2 张游戏桌，还剩 1:42，已发送 0 局\na 0局，b 0局");
    // The end takes only words, no PlayEnd. The number of tables and what the limit left disappear
    // from the first line, while the line of counts per table stays.
    background.Stopped("已到 07:30");
    EXPECT_EQ(background.Tooltip(), "Vesk棋牌挂机辅助：已结束后台挂机：已到 07:30，已发送 0 局\na 0局，b 0局");
}

}  // namespace
}  // namespace vesk::automation
