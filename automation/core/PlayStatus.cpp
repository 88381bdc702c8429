// The play state and its notices. A notice is raised when its cause appears or its words change (another
// spot covered, our own window instead of another), and not again while the same cause holds: the checks
// run every two seconds and a balloon each time would bury the user. Each notice says what is wrong and, on
// a line of its own, what to do: a balloon that does not wrap long lines (Wine's) still shows both.
#include "automation/core/PlayStatus.h"

#include <cstdio>

#include "automation/core/NoticeTitles.h"
#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {

namespace {

const std::vector<NoticeCause> tableCauses = {NoticeCause::TableNotFound, NoticeCause::TableGone};
// What a check's look decides; rights and skipped clicks have events of their own.
const std::vector<NoticeCause> lookCauses = {NoticeCause::ScreenLocked,   NoticeCause::TableNotFound,
                                             NoticeCause::TableGone,      NoticeCause::SpotsOffScreen,
                                             NoticeCause::ProbeOutsideView, NoticeCause::Covered};
// Most pressing first: the tooltip names the first that holds.
const std::vector<NoticeCause> allCauses = {NoticeCause::ScreenLocked,     NoticeCause::PlayerBusy,
                                            NoticeCause::HigherRights,
                                            NoticeCause::TableNotFound,    NoticeCause::TableGone,
                                            NoticeCause::SpotsOffScreen,   NoticeCause::ProbeOutsideView,
                                            NoticeCause::Covered,          NoticeCause::ClickSkipped};
// A window's title can be as long as it likes; the notice keeps room for its own words.
constexpr std::size_t maxNameBytes = 60;

const char* SpotName(Spot spot) {
    switch (spot) {
        case Spot::Probe: return "检查点 (336, 638)";
        case Spot::FirstClick: return "第一个点击点 (616, 616)";
        case Spot::SecondClick: return "第二个点击点 (616, 386)";
        case Spot::None: break;
    }
    return "";
}

Notice NotFound(const Text& tableTitle, const std::vector<Text>& openTables) {
    // The notice's fields hold 63 and 255 characters; a title of up to 255 is shortened to fit them.
    Notice notice = MakeNotice(NoticeKind::TableNotFound,
                               "没有找到标题为“" + ShortenTitle(tableTitle, 60) + "”的游戏桌窗口。",
                               ShortenTitle(tableTitle, 54));
    if (openTables.empty()) {
        notice.text += "\n请先登录游戏、打开这张桌子，再点击窗口固定和开始挂机。";
        return notice;
    }
    notice.text += "目前打开的游戏桌有";
    for (std::size_t i = 0; i < openTables.size() && i < 3; ++i) {
        notice.text += (i ? "、“" : "“") + ShortenTitle(openTables[i], 36) + "”";
    }
    if (openTables.size() > 3) notice.text += "等";
    notice.text += "。\n要玩其中一张，请在通知区域图标的菜单“选择游戏桌”中选择它。";
    return notice;
}

Notice Closed() {
    return MakeNotice(NoticeKind::TableClosed, "挂机时游戏桌窗口被关闭了。\n请重新打开游戏桌，点击窗口固定，再点击开始挂机。");
}

Notice Hidden() {
    return MakeNotice(NoticeKind::TableHidden,
                      "游戏桌窗口被最小化或隐藏了，检查点看不到它。\n请把游戏桌窗口恢复显示，留在屏幕左上角。");
}

Notice OffScreen() {
    return MakeNotice(NoticeKind::SpotsOffScreen,
                      "游戏桌的检查点或点击点落在屏幕之外（屏幕太小，或显示缩放太大）。\n请调高屏幕分辨率，"
                      "或把显示缩放设为 100%，再点击窗口固定和开始挂机。");
}

Notice OutsideView() {
    return MakeNotice(NoticeKind::ProbeOutsideView,
                      "检查点 (336, 638) 不在游戏桌的画面上：游戏桌没有固定在屏幕左上角。\n请点击窗口固定，再点击开始挂机。");
}

// The drag was made and the table is not where the probe looks: the game did not follow it (a maximised
// table, a table larger than the screen), or it was dropped on a monitor other than the primary one.
Notice NotPinned() {
    return MakeNotice(NoticeKind::NotPinned,
            "窗口固定后，检查点 (336, 638) 仍不在游戏桌的画面上：游戏桌没有停在主显示器的左上角。\n请取消游戏桌的"
            "最大化，再点击窗口固定；或把游戏桌拖到主显示器的左上角，再点击开始挂机。");
}

Notice Covered(const Sight& sight) {
    if (sight.coveredByOwnWindow) {
        return MakeNotice(NoticeKind::CoveredByMainWindow,
                          "主窗口“" + sight.ownWindowTitle + "”挡住了游戏桌的" + SpotName(sight.covered) +
                              "。\n挂机时工具会在检查前自动把主窗口移开，挡不开时把它最小化，无需手动拖动。");
    }
    return MakeNotice(NoticeKind::CoveredByOtherWindow, Text("另一个窗口挡住了游戏桌的") + SpotName(sight.covered) +
                                                            "。\n请移开这个窗口，让游戏桌完整地露出来。");
}

Notice Locked() {
    return MakeNotice(NoticeKind::ScreenLocked,
                      "屏幕已锁定，或正显示安全桌面（如管理员权限确认窗口），工具不会点击。\n解锁屏幕或关闭确认窗口后，"
                      "下一次检查会照常进行。");
}

// A game that will not show its rights is most likely elevated, but not surely: the notice says "可能", so
// that a player checks before running the tool elevated for nothing.
Notice Higher(ProcessRights rights) {
    if (rights == ProcessRights::Denied) {
        return MakeNotice(NoticeKind::MaybeHigherRights,
                          "游戏不肯告诉本工具它的权限，可能是以管理员身份运行的；那样 Windows 会丢弃本工具的点击。\n"
                          "请先在任务管理器里确认（见使用说明），确实如此再以管理员身份运行本工具。");
    }
    return MakeNotice(NoticeKind::HigherRights,
                      "游戏以管理员身份运行，本工具没有：Windows 会丢弃本工具的点击。\n请关闭本工具，右键点击它，选择"
                      "“以管理员身份运行”，再点击窗口固定和开始挂机。");
}

Text ShortName(const Text& name) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const std::size_t cut = GbkCutPoint({bytes, name.size()}, maxNameBytes);
    return cut < name.size() ? name.substr(0, cut) + "…" : name;
}

Notice Skipped(Spot spot, const Text& inTheWay, PressVerdict why) {
    switch (why) {
        case PressVerdict::CursorMoved:
            return MakeNotice(NoticeKind::SkippedCursorMoved,
                              Text("按下之前，鼠标已不在工具移到的") + SpotName(spot) +
                                  "上，为免点错地方，这次点击没有点下去。\n不用管：鼠标不动 3 秒后，下一次检查会照常点击。");
        case PressVerdict::PlayerInput:
            return MakeNotice(NoticeKind::SkippedPlayerInput,
                              Text("按下之前有人用了鼠标或键盘，为免打扰你，") + SpotName(spot) +
                                  "这次没有点下去。\n不用管：鼠标和键盘停下 3 秒后，下一次检查会照常点击。");
        case PressVerdict::ModalLoop:
            return MakeNotice(NoticeKind::SkippedMenuOpen,
                              Text("图标的菜单开着，或主窗口正被拖动，这时点下去只会关掉菜单，") + SpotName(spot) +
                                  "这次没有点下去。\n关掉菜单后，下一次检查会照常点击。");
        default: break;
    }
    const Text name = ShortName(inTheWay);
    return MakeNotice(NoticeKind::ClickSkipped,
                      "窗口“" + name + "”挡住了游戏桌的" + SpotName(spot) +
                          "，为免点到它，这次点击没有点下去。\n请关闭或移开这个窗口；移开后，下一次检查会照常点击。");
}

Text Clock(TimeOfDay at) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.hour % 100, at.minute % 100, at.second % 100);
    return text;
}

}  // namespace

Text PlayEndWords(PlayEnd why) {
    switch (why) {
        case PlayEnd::Player: return "你点击了结束挂机";
        case PlayEnd::Limit: return "达到了结束条件";
        case PlayEnd::TableClosed: return "游戏桌窗口已关闭";
        case PlayEnd::Unreadable: return "无法后台读取游戏桌的画面";
        case PlayEnd::ModeChanged: return "换了挂机方式";
        case PlayEnd::Unticked: return "你取消了勾选";
        case PlayEnd::ProgramEnd: return "程序结束";
        case PlayEnd::StopKey: return "你按了结束挂机的快捷键";
    }
    return {};
}

PlayStatus::PlayStatus(Text tableTitle) : tableTitle_(std::move(tableTitle)) {}

std::vector<Notice> PlayStatus::PinPressed(bool tableFound, std::vector<Text> openTables) {
    // The pin looks the table up afresh and the checks then use what it found.
    tableSeen_ = tableFound;
    if (tableFound) return Update({}, tableCauses);
    return Update({NotFound(tableTitle_, openTables)}, tableCauses);
}

std::vector<Notice> PlayStatus::PinLanded(const Sight& sight) {
    std::vector<Notice> now;
    if (sight.table == TableState::Shown && !sight.screenLocked) {
        if (!sight.spotsOnScreen) now.push_back(OffScreen());
        if (!sight.probeInView) now.push_back(NotPinned());
    }
    return Update(now, {NoticeCause::SpotsOffScreen, NoticeCause::ProbeOutsideView});
}

std::vector<Notice> PlayStatus::TableChosen(Text tableTitle) {
    tableTitle_ = std::move(tableTitle);
    active_.erase(NoticeCause::TableNotFound);
    return {};
}

std::vector<Notice> PlayStatus::StartPressed(const Sight& sight) {
    phase_ = Phase::Playing;
    tableSeen_ = false;
    return Look(sight);
}

std::vector<Notice> PlayStatus::StopPressed(PlayEnd why, Text words) {
    if (phase_ == Phase::Playing) phase_ = Phase::Stopped;
    ended_ = why;
    endWords_ = words.empty() ? PlayEndWords(why) : std::move(words);
    left_.clear();
    // A stopped tool holds nothing back.
    active_.erase(NoticeCause::PlayerBusy);
    return {};
}

std::vector<Notice> PlayStatus::Checked(const Sight& sight) { return Look(sight); }

std::vector<Notice> PlayStatus::RoundClicked(TimeOfDay at) {
    ++rounds_;
    lastRound_ = at;
    // Both presses reached the table: whatever was in the way has gone.
    return Update({}, {NoticeCause::ClickSkipped});
}

std::vector<Notice> PlayStatus::ClickSkipped(Spot spot, const Text& inTheWay, PressVerdict why) {
    ++skipped_;
    return Update({Skipped(spot, inTheWay, why)}, {NoticeCause::ClickSkipped});
}

std::vector<Notice> PlayStatus::PlayerBusy(bool busy) {
    if (!busy || phase_ != Phase::Playing) return Update({}, {NoticeCause::PlayerBusy});
    return Update({MakeNotice(NoticeKind::PlayerBusy,
                              "你正在用鼠标或键盘：一局可以开始时，工具既不移动鼠标也不点击，免得抢走你的鼠标。\n"
                              "鼠标和键盘停下 3 秒后，下一次检查会照常点击。")},
                  {NoticeCause::PlayerBusy});
}

std::vector<Notice> PlayStatus::RightsLooked(ProcessRights rights) {
    if (rights != ProcessRights::NotHigher) return Update({Higher(rights)}, {NoticeCause::HigherRights});
    return Update({}, {NoticeCause::HigherRights});
}

std::vector<Notice> PlayStatus::Look(const Sight& sight) {
    std::vector<Notice> now;
    if (sight.screenLocked) {
        // Nothing on a locked screen is the user's to mend; the rest is looked at again once it is unlocked.
        now.push_back(Locked());
    } else if (sight.table == TableState::Missing) {
        // A table that was there and went is another matter than one never found.
        now.push_back(tableSeen_ ? Closed() : NotFound(tableTitle_, sight.openTables));
    } else {
        tableSeen_ = true;
        if (sight.table == TableState::Hidden) {
            now.push_back(Hidden());
        } else {
            if (!sight.spotsOnScreen) now.push_back(OffScreen());
            if (!sight.probeInView) {
                // Said once already after the pin, in the pin's words.
                const auto said = active_.find(NoticeCause::ProbeOutsideView);
                now.push_back(said != active_.end() ? said->second : OutsideView());
            }
            if (sight.covered != Spot::None) now.push_back(Covered(sight));
        }
    }
    return Update(now, lookCauses);
}

std::vector<Notice> PlayStatus::Update(const std::vector<Notice>& now, const std::vector<NoticeCause>& scope) {
    for (NoticeCause cause : scope) {
        bool holds = false;
        for (const Notice& notice : now) holds = holds || notice.cause == cause;
        if (!holds) active_.erase(cause);
    }
    std::vector<Notice> raised;
    for (const Notice& notice : now) {
        const auto it = active_.find(notice.cause);
        if (it != active_.end() && it->second.title == notice.title && it->second.text == notice.text) continue;
        raised.push_back(notice);
        active_.insert_or_assign(notice.cause, notice);
    }
    return raised;
}

std::vector<Notice> PlayStatus::Active() const {
    std::vector<Notice> active;
    for (const auto& [cause, notice] : active_) active.push_back(notice);
    return active;
}

Text PlayStatus::Tooltip() const {
    Text tip = "Vesk棋牌挂机辅助：";
    Text rounds = "已点击 " + std::to_string(rounds_) + " 局";
    if (lastRound_) rounds += "，最近一局 " + Clock(*lastRound_);
    if (skipped_) rounds += "，跳过点击 " + std::to_string(skipped_) + " 次";
    // The first play of the day says what it always said; a later one adds the day's rounds.
    if (earlierToday_) rounds += "，今天共 " + std::to_string(earlierToday_ + rounds_) + " 局";
    switch (phase_) {
        case Phase::NotStarted: tip += "未开始挂机"; break;
        case Phase::Playing: tip += "挂机中，" + (left_.empty() ? "" : left_ + "，") + rounds; break;
        case Phase::Stopped:
            // The player knows why when they stopped it; any other end says its reason first.
            tip += ended_ == PlayEnd::Player || ended_ == PlayEnd::StopKey ? "已结束挂机，" + rounds
                                                                           : "已结束挂机：" + endWords_ + "，" + rounds;
            break;
    }
    // The most pressing problem, in the words of its notice's title.
    Text problem;
    for (NoticeCause cause : allCauses) {
        const auto it = active_.find(cause);
        if (it == active_.end()) continue;
        problem = "\n" + it->second.title;
        break;
    }
    // A table the player chose, in what room the tooltip's 127 characters leave.
    if (tableTitle_ != defaultTableTitle) {
        const Text label = "\n游戏桌：";
        const std::size_t used = GbkCharacters(tip) + GbkCharacters(problem) + GbkCharacters(label);
        if (used + 8 <= 127) tip += label + ShortenTitle(tableTitle_, 127 - used);
    }
    return tip + problem;
}

}  // namespace vesk::automation
