// The play state and its notices. A notice is raised when its cause appears or its words change (another
// spot covered, our own window instead of another), and not again while the same cause holds: the checks
// run every two seconds and a balloon each time would bury the user. Each notice says what is wrong and, on
// a line of its own, what to do: a balloon that does not wrap long lines (Wine's) still shows both.
#include "automation/core/PlayStatus.h"

#include <cstdio>

#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {

namespace {

const std::vector<NoticeCause> tableCauses = {NoticeCause::TableNotFound, NoticeCause::TableGone};
const std::vector<NoticeCause> allCauses = {NoticeCause::TableNotFound, NoticeCause::TableGone,
                                            NoticeCause::SpotsOffScreen, NoticeCause::ProbeOutsideView,
                                            NoticeCause::Covered};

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
    Notice notice{NoticeCause::TableNotFound, "未找到游戏桌“" + ShortenTitle(tableTitle, 54) + "”",
                  "没有找到标题为“" + ShortenTitle(tableTitle, 60) + "”的游戏桌窗口。"};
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
    return {NoticeCause::TableGone, "游戏桌窗口已关闭",
            "挂机时游戏桌窗口被关闭了。\n请重新打开游戏桌，点击窗口固定，再点击开始挂机。"};
}

Notice Hidden() {
    return {NoticeCause::TableGone, "游戏桌窗口被最小化或隐藏",
            "游戏桌窗口被最小化或隐藏了，检查点看不到它。\n请把游戏桌窗口恢复显示，留在屏幕左上角。"};
}

Notice OffScreen() {
    return {NoticeCause::SpotsOffScreen, "游戏桌的点击点在屏幕之外",
            "游戏桌的检查点或点击点落在屏幕之外（屏幕太小，或显示缩放太大）。\n请调高屏幕分辨率，"
            "或把显示缩放设为 100%，再点击窗口固定和开始挂机。"};
}

Notice OutsideView() {
    return {NoticeCause::ProbeOutsideView, "游戏桌不在屏幕左上角",
            "检查点 (336, 638) 不在游戏桌的画面上：游戏桌没有固定在屏幕左上角。\n请点击窗口固定，再点击开始挂机。"};
}

Notice Covered(const Sight& sight) {
    if (sight.coveredByOwnWindow) {
        return {NoticeCause::Covered, "主窗口挡住了游戏桌",
                "主窗口“" + sight.ownWindowTitle + "”挡住了游戏桌的" + SpotName(sight.covered) +
                    "。\n请把主窗口拖到游戏桌右边，不要让它挡住游戏桌。"};
    }
    return {NoticeCause::Covered, "另一个窗口挡住了游戏桌",
            Text("另一个窗口挡住了游戏桌的") + SpotName(sight.covered) + "。\n请移开这个窗口，让游戏桌完整地露出来。"};
}

Text Clock(TimeOfDay at) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.hour % 100, at.minute % 100, at.second % 100);
    return text;
}

}  // namespace

PlayStatus::PlayStatus(Text tableTitle) : tableTitle_(std::move(tableTitle)) {}

std::vector<Notice> PlayStatus::PinPressed(bool tableFound, std::vector<Text> openTables) {
    // The pin looks the table up afresh and the checks then use what it found.
    tableSeen_ = tableFound;
    if (tableFound) return Update({}, tableCauses);
    return Update({NotFound(tableTitle_, openTables)}, tableCauses);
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

std::vector<Notice> PlayStatus::StopPressed() {
    if (phase_ == Phase::Playing) phase_ = Phase::Stopped;
    return {};
}

std::vector<Notice> PlayStatus::Checked(const Sight& sight) { return Look(sight); }

std::vector<Notice> PlayStatus::RoundClicked(TimeOfDay at) {
    ++rounds_;
    lastRound_ = at;
    return {};
}

std::vector<Notice> PlayStatus::Look(const Sight& sight) {
    std::vector<Notice> now;
    if (sight.table == TableState::Missing) {
        // A table that was there and went is another matter than one never found.
        now.push_back(tableSeen_ ? Closed() : NotFound(tableTitle_, sight.openTables));
    } else {
        tableSeen_ = true;
        if (sight.table == TableState::Hidden) {
            now.push_back(Hidden());
        } else {
            if (!sight.spotsOnScreen) now.push_back(OffScreen());
            if (!sight.probeInView) now.push_back(OutsideView());
            if (sight.covered != Spot::None) now.push_back(Covered(sight));
        }
    }
    return Update(now, allCauses);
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

Text PlayStatus::Tooltip() const {
    Text tip = "Vesk棋牌挂机辅助：";
    Text rounds = "已点击 " + std::to_string(rounds_) + " 局";
    if (lastRound_) rounds += "，最近一局 " + Clock(*lastRound_);
    switch (phase_) {
        case Phase::NotStarted: tip += "未开始挂机"; break;
        case Phase::Playing: tip += "挂机中，" + rounds; break;
        case Phase::Stopped: tip += "已结束挂机，" + rounds + "；每两秒的检查仍在进行，直到关闭主窗口"; break;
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
