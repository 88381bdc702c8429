// The picture is trusted until the screen says otherwise: a covered table can only be read from it, and a
// table that was never uncovered since the start is played all the same. What a posted round did cannot be
// seen except in the trigger that stays, so that is told, never acted on: the game's phases are its own.
#include "automation/core/BackgroundPlay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "automation/core/NoticeTitles.h"
#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {

namespace {

// The tooltip's problem line goes first to what stops play.
const NoticeCause problemOrder[] = {NoticeCause::NeedPin,   NoticeCause::PictureUnreadable, NoticeCause::TableNotFound,
                                    NoticeCause::TableGone, NoticeCause::TableHung,         NoticeCause::NoEffect,
                                    NoticeCause::QuietTable};

// Notice titles hold 63 characters; the table's own words leave room for the notice's.
constexpr std::size_t titleInNotice = 30;

Text Clock(TimeOfDay at) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.hour, at.minute, at.second);
    return text;
}

// The digits right before `after`, or right after `before` up to `after` (spaces around them dropped).
std::optional<Text> NumberBefore(const Text& title, const Text& after) {
    const std::size_t at = title.find(after);
    if (at == Text::npos) return std::nullopt;
    std::size_t begin = at;
    while (begin > 0 && title[begin - 1] >= '0' && title[begin - 1] <= '9') --begin;
    if (begin == at) return std::nullopt;
    return title.substr(begin, at - begin);
}

std::optional<Text> NumberBetween(const Text& title, const Text& before, const Text& after) {
    const std::size_t from = title.rfind(before);
    if (from == Text::npos) return std::nullopt;
    const std::size_t to = title.find(after, from + before.size());
    if (to == Text::npos) return std::nullopt;
    Text number;
    for (std::size_t i = from + before.size(); i < to; ++i) {
        if (title[i] >= '0' && title[i] <= '9') number += title[i];
        else if (title[i] != ' ') return std::nullopt;
    }
    if (number.empty()) return std::nullopt;
    return number;
}

}  // namespace

Text ShortTableName(const Text& title) {
    const std::optional<Text> room = NumberBefore(title, "入场");
    const std::optional<Text> table = NumberBetween(title, "第", "桌");
    if (room && table) return *room + "场第" + *table + "桌";
    return ShortenTitle(title, 12);
}

PictureCheck::Verdict PictureCheck::Look(const PictureLook& look) {
    const bool fault = !look.painted || (look.uncovered && look.picture != look.screen);
    if (!fault) {
        faults_ = 0;
        if (look.uncovered) proven_ = true;
        return proven_ ? Verdict::Agrees : Verdict::Unproven;
    }
    if (++faults_ >= pictureFaultsToFail) return Verdict::Fails;
    return proven_ ? Verdict::Agrees : Verdict::Unproven;
}

bool RoundEffectWatch::Checked(bool triggerShows, bool afterRound) {
    if (!triggerShows) {
        streak_ = 0;
        told_ = false;
        return false;
    }
    if (!afterRound) return false;
    if (++streak_ < noEffectRounds || told_) return false;
    told_ = true;
    return true;
}

std::vector<Notice> BackgroundStatus::Started(std::vector<Text> tables) {
    if (phase_ == Phase::Playing) {
        // 开始挂机 while playing starts again only the tables that had stopped: what the others told stands.
        for (const Text& title : stopped_) Clear(title, NoticeCause::PictureUnreadable);
        stopped_.clear();
        tables_ = std::move(tables);
        return {};
    }
    phase_ = Phase::Playing;
    tables_ = std::move(tables);
    stopped_.clear();
    active_.clear();
    tableRounds_.clear();
    lastRoundMs_.clear();
    fellBack_.clear();
    return {};
}

void BackgroundStatus::StartedAt(std::uint64_t nowMs) {
    startMs_ = nowMs;
    lastRoundMs_.clear();
}

void BackgroundStatus::RoundAt(const Text& title, std::uint64_t nowMs) {
    lastRoundMs_[title] = nowMs;
    Clear(title, NoticeCause::QuietTable);
}

std::vector<Notice> BackgroundStatus::LookForQuietTables(std::uint64_t nowMs) {
    if (phase_ != Phase::Playing) return {};
    std::vector<Notice> notices;
    for (const Text& title : tables_) {
        if (std::find(stopped_.begin(), stopped_.end(), title) != stopped_.end()) continue;
        const auto own = lastRoundMs_.find(title);
        const std::uint64_t since = own == lastRoundMs_.end() ? startMs_ : own->second;
        if (nowMs < since + quietTableMs) continue;
        // Quiet while another table played: a table that does not take the clicks, not a quiet room.
        const bool othersPlayed = std::any_of(lastRoundMs_.begin(), lastRoundMs_.end(), [&](const auto& round) {
            return round.first != title && round.second > since;
        });
        if (!othersPlayed) continue;
        const Text shown = ShortenTitle(title, titleInNotice);
        // Appended rather than joined with +: the joined literal trips a false -Wrestrict in GCC 12.
        Text text = "后台挂机已经 ";
        text += std::to_string(quietTableMs / 60'000);
        text += " 分钟，别的游戏桌在玩，这张一局也没有：它可能断线、弹出了窗口，或者游戏不接受后台点击。\n"
                "请把它露出来看看；它有一局后这条提示就解除。";
        for (Notice& n : Raise(title, NoticeCause::QuietTable, MakeNotice(NoticeKind::QuietTable, text, shown))) {
            notices.push_back(std::move(n));
        }
    }
    return notices;
}

void BackgroundStatus::TablesChosen(std::vector<Text> tables) {
    if (phase_ != Phase::Playing) return;
    tables_ = std::move(tables);
    const auto ticked = [&](const Text& title) {
        return std::find(tables_.begin(), tables_.end(), title) != tables_.end();
    };
    stopped_.erase(std::remove_if(stopped_.begin(), stopped_.end(), [&](const Text& t) { return !ticked(t); }),
                   stopped_.end());
    for (auto it = active_.begin(); it != active_.end();) {
        const Text& title = it->first.first;
        it = !title.empty() && !ticked(title) ? active_.erase(it) : std::next(it);
    }
}

std::vector<Notice> BackgroundStatus::NeedPin() {
    phase_ = Phase::NotStarted;
    return Raise({}, NoticeCause::NeedPin,
                 MakeNotice(NoticeKind::NeedPin,
                            "后台挂机从游戏桌自己的画面读取检查点，需要知道检查点在游戏桌上的位置。\n请打开游戏桌，"
                            "点击一次窗口固定（之后游戏桌可以移开或被遮住），再点击开始挂机。"));
}

std::vector<Notice> BackgroundStatus::Stopped(Text why) {
    if (phase_ == Phase::Playing) phase_ = Phase::Stopped;
    endWhy_ = std::move(why);
    left_.clear();
    return {};
}

std::vector<Notice> BackgroundStatus::Table(const Text& title, TableEvent event, TimeOfDay at) {
    const Text shown = ShortenTitle(title, titleInNotice);
    switch (event) {
        case TableEvent::Found:
            Clear(title, NoticeCause::TableNotFound);
            Clear(title, NoticeCause::TableGone);
            Clear(title, NoticeCause::TableHung);
            return {};
        case TableEvent::NotAnswering:
            return Raise(title, NoticeCause::TableHung,
                         MakeNotice(NoticeKind::TableNotAnswering,
                                    "这张游戏桌的程序没有响应，暂时无法读取和点击它。\n它恢复响应后会自动继续；一直没有响应"
                                    "时，请关闭并重新打开这张游戏桌。",
                                    shown));
        case TableEvent::Missing:
            Clear(title, NoticeCause::TableGone);
            return Raise(title, NoticeCause::TableNotFound,
                         MakeNotice(NoticeKind::TableNotFound,
                                    "后台挂机时没有找到这张游戏桌的窗口。\n打开它之后会自动继续，不用再点击开始挂机。",
                                    shown));
        case TableEvent::Minimised:
            return Raise(title, NoticeCause::TableGone,
                         MakeNotice(NoticeKind::BackgroundMinimised,
                                    "最小化的游戏桌没有画面，无法后台挂机。\n把它还原（不必放在最前面）后会自动继续。",
                                    shown));
        case TableEvent::Hidden:
            return Raise(title, NoticeCause::TableGone,
                         MakeNotice(NoticeKind::BackgroundHidden,
                                    "这张游戏桌的窗口被隐藏了（不是最小化），不挂它。\n它重新显示后会自动继续。",
                                    shown));
        case TableEvent::FellBack:
            fellBack_ = title;
            return Raise(title, NoticeCause::PictureUnreadable,
                         MakeNotice(NoticeKind::PictureUnreadable,
                                    "这个游戏不给出游戏桌的画面，或画面和屏幕上的不一样，无法后台挂机。\n你勾了“读不到画面时"
                                    "改用鼠标”：这张游戏桌马上改用鼠标点击，游戏桌需窗口固定在屏幕左上角，不能被遮住。",
                                    shown));
        case TableEvent::StoppedNoMouse: {
            if (std::find(stopped_.begin(), stopped_.end(), title) == stopped_.end()) stopped_.push_back(title);
            return Raise(title, NoticeCause::PictureUnreadable,
                         MakeNotice(NoticeKind::PictureUnreadable,
                                    "这个游戏不给出游戏桌的画面，无法后台挂机，这张游戏桌已停止；鼠标没有被动过。\n要玩它："
                                    "在图标菜单中去掉“后台挂机（不占用鼠标）”的勾，改用前台挂机；或者勾上“读不到画面时"
                                    "改用鼠标”，再点开始挂机。",
                                    shown));
        }
        case TableEvent::StoppedNoRead: {
            if (std::find(stopped_.begin(), stopped_.end(), title) == stopped_.end()) stopped_.push_back(title);
            return Raise(title, NoticeCause::PictureUnreadable,
                         MakeNotice(NoticeKind::PictureUnreadable,
                                    "这个游戏不给出游戏桌的画面，或画面和屏幕上的不一样，无法后台挂机。\n前台挂机一次只能"
                                    "玩一张游戏桌，已有另一张在前台挂机，这张已停止。",
                                    shown));
        }
        case TableEvent::NoEffect:
            return Raise(title, NoticeCause::NoEffect,
                         MakeNotice(NoticeKind::NoEffect,
                                    "游戏桌“" + shown + "”：已连续 " + std::to_string(noEffectRounds) +
                                        " 局发送点击后，检查点仍是开局的颜色：这个游戏可能不接受后台点击。\n如果游戏桌没"
                                        "有反应，请在图标菜单中取消“后台挂机（不占用鼠标）”，改用前台挂机。"));
        case TableEvent::RoundPosted:
            ++posted_;
            ++tableRounds_[title];
            lastRound_ = at;
            Clear(title, NoticeCause::TableNotFound);
            Clear(title, NoticeCause::TableGone);
            return {};
    }
    return {};
}

std::vector<Notice> BackgroundStatus::RoundClicked(TimeOfDay at) {
    ++clicked_;
    if (!fellBack_.empty()) ++tableRounds_[fellBack_];
    lastRound_ = at;
    return {};
}

int BackgroundStatus::TablesPlaying() const {
    if (phase_ != Phase::Playing) return 0;
    return static_cast<int>(tables_.size() - std::min(tables_.size(), stopped_.size()));
}

Text BackgroundStatus::Tooltip() const {
    Text tip = "Vesk棋牌挂机辅助：";
    Text rounds = "已发送 " + std::to_string(posted_) + " 局";
    if (clicked_) rounds += "，已点击 " + std::to_string(clicked_) + " 局";
    if (lastRound_) rounds += "，最近一局 " + Clock(*lastRound_);
    switch (phase_) {
        case Phase::NotStarted: tip += "未开始后台挂机"; break;
        case Phase::Playing:
            tip += "后台挂机中，" + std::to_string(TablesPlaying()) + " 张游戏桌，" + (left_.empty() ? "" : left_ + "，") +
                   rounds;
            break;
        case Phase::Stopped: tip += (endWhy_.empty() ? "已结束后台挂机，" : "已结束后台挂机：" + endWhy_ + "，") + rounds; break;
    }
    // Each table's own count, so that one without rounds stands out beside the others.
    if (phase_ != Phase::NotStarted && !tables_.empty()) {
        Text counts;
        for (const Text& title : tables_) {
            const auto it = tableRounds_.find(title);
            // Appended piece by piece: a literal joined in front of a string trips a false -Wrestrict in GCC 12.
            if (!counts.empty()) counts += "，";
            counts += ShortTableName(title);
            counts += ' ';
            counts += std::to_string(it == tableRounds_.end() ? 0 : it->second);
            counts += "局";
        }
        const std::size_t room = 127 - std::min<std::size_t>(127, GbkCharacters(tip) + 1);
        if (room > 0) {
            tip += '\n';
            tip += ShortenTitle(counts, room);
        }
    }
    for (NoticeCause cause : problemOrder) {
        for (const auto& [key, notice] : active_) {
            if (key.second != cause) continue;
            const std::size_t room = 127 - std::min<std::size_t>(127, GbkCharacters(tip) + 1);
            if (room == 0) return tip;
            return tip + "\n" + ShortenTitle(notice.title, room);
        }
    }
    return tip;
}

std::vector<std::pair<Text, Notice>> BackgroundStatus::Active() const {
    std::vector<std::pair<Text, Notice>> active;
    for (const auto& [key, notice] : active_) active.emplace_back(key.first, notice);
    return active;
}

std::vector<Notice> BackgroundStatus::Raise(const Text& title, NoticeCause cause, Notice notice) {
    const auto key = std::make_pair(title, cause);
    const auto it = active_.find(key);
    if (it != active_.end() && it->second.title == notice.title && it->second.text == notice.text) return {};
    active_[key] = notice;
    return {std::move(notice)};
}

void BackgroundStatus::Clear(const Text& title, NoticeCause cause) { active_.erase({title, cause}); }

std::optional<Point> LayoutPointUnder(Point screen, Point viewOrigin, Point viewSize, Scale scale) {
    const std::int32_t dx = screen.x - viewOrigin.x, dy = screen.y - viewOrigin.y;
    if (dx < 0 || dy < 0 || dx >= viewSize.x || dy >= viewSize.y || scale.physical <= 0 || scale.layout <= 0) {
        return std::nullopt;
    }
    // The layout pixel that Windows shows over this physical one, as it hands the mouse to an unaware window.
    const auto layout = [&](std::int32_t p) {
        return static_cast<std::int32_t>((2LL * p + 1) * scale.layout / (2LL * scale.physical));
    };
    return Point{layout(dx), layout(dy)};
}

}  // namespace vesk::automation
