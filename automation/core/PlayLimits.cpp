/*
 * Decides when play has reached its limit and which rounds may still begin. LimitWatch counts
 * rounds and turns the hours and the clock time into end points on the steady millisecond count;
 * after Start, Due compares these with the present moment. RoundGate is a separate counter behind
 * a mutex, where each Enter that returned true must be matched by one Leave. Neither class calls
 * the other, so the code that uses both has to carry a due limit over to Hold. The remaining
 * functions parse clock times and word the menu entries and notices.
 */
#include "automation/core/PlayLimits.h"

#include <algorithm>
#include <cstdio>

#include "automation/core/NoticeTitles.h"

namespace vesk::automation {

namespace {

constexpr std::uint64_t hourMs = 3'600'000;
constexpr std::uint64_t dayMs = 24 * hourMs;

}  // namespace

// The test and the count happen under one lock, so two tables cannot both take the last round of a
// budget. A budget of 0 refuses at once, while no budget never refuses.
bool RoundGate::Enter() {
    std::lock_guard<std::mutex> lock(lock_);
    if (held_ || (budget_ && begun_ >= *budget_)) return false;
    ++begun_;
    ++inClicks_;
    return true;
}

void RoundGate::Leave(bool played) {
    std::lock_guard<std::mutex> lock(lock_);
    if (inClicks_ > 0) --inClicks_;
    // An unplayed round gives its place back: with a budget of 5 all begun, Leave(false) brings
    // begun_ to 4 and one more may enter. The check for zero matters after Open or Budget has
    // cleared the count during a round, as the unsigned value would otherwise wrap to its maximum
    // and shut the gate.
    if (!played && begun_ > 0) --begun_;
}

void RoundGate::Hold() {
    std::lock_guard<std::mutex> lock(lock_);
    held_ = true;
}

// inClicks_ is left alone, since a round still in its clicks has its Leave to come.
void RoundGate::Open(std::optional<std::uint32_t> budget) {
    std::lock_guard<std::mutex> lock(lock_);
    held_ = false;
    budget_ = budget;
    begun_ = 0;
}

// Does not lift a hold: only Open does that.
void RoundGate::Budget(std::optional<std::uint32_t> budget) {
    std::lock_guard<std::mutex> lock(lock_);
    budget_ = budget;
    begun_ = 0;
}

bool RoundGate::InClicks() const {
    std::lock_guard<std::mutex> lock(lock_);
    return inClicks_ > 0;
}

std::optional<ClockTime> ParseClockTime(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Allows one or two digits before the colon and exactly two after it: "7:30" has its colon at
    // 1 and size 4, while "7:5" is one short. A second colon passes here but fails the digit test
    // below.
    if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return std::nullopt;
    int parts[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        const std::string_view digits = p == 0 ? text.substr(0, colon) : text.substr(colon + 1);
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    if (parts[0] > 23 || parts[1] > 59) return std::nullopt;
    return ClockTime{parts[0], parts[1]};
}

Text RoundsText(std::uint32_t rounds) { return std::to_string(rounds) + " 局"; }

Text HoursText(std::uint32_t hours) { return std::to_string(hours) + " 小时"; }

Text ClockTimeText(ClockTime at) {
    char text[32];
    std::snprintf(text, sizeof text, "到 %02d:%02d 结束", at.hour % 100, at.minute % 100);
    return text;
}

Notice LimitNotice(const Text& words) {
    return MakeNotice(NoticeKind::LimitReached, words + "，所有游戏桌都已停止点击（正在点的一局先点完）。\n"
                                                        "结束条件在通知区域图标的菜单“结束条件”中选择；要再挂机，点击开始挂机。");
}

Notice KeyTakenNotice(const Text& keyText, const Text& what, const char* line) {
    return MakeNotice(NoticeKind::HotKeyTaken,
                      keyText + " 已被另一个程序占用，不能用来" + what + "。\n要换一个键，在 VeskAutoPlay.ini 的 [Keys] 下写一行 " +
                          line + "=Ctrl+Alt+F9 这样的键（写 " + line + "=None 则不用快捷键），再重新打开本工具。");
}

std::uint64_t MsUntil(TimeOfDay now, ClockTime at) {
    const std::int64_t from = (now.hour * 3600LL + now.minute * 60LL + now.second) * 1000;
    const std::int64_t to = (at.hour * 3600LL + at.minute * 60LL) * 1000;
    // The remainder of a negative number is negative, so a day is added and the remainder taken
    // again: from 23:30 to 07:30 is -57,600,000, plus 86,400,000 gives 28,800,000, eight hours.
    // The cast keeps the first remainder signed; unsigned, the negative difference would wrap and
    // give a wrong length.
    const std::int64_t ahead = ((to - from) % static_cast<std::int64_t>(dayMs) + dayMs) % dayMs;
    return ahead == 0 ? dayMs : static_cast<std::uint64_t>(ahead);
}

void LimitWatch::Start(const PlayLimits& limits, std::uint64_t nowMs, TimeOfDay clock) {
    playing_ = true;
    // Without this reset, a limit equal to the last play's would look unchanged to Choose, and
    // with its end point cleared below it would never fall due.
    limits_ = {};
    rounds_ = 0;
    hoursEndMs_.reset();
    clockEndMs_.reset();
    // Every limit is a change from none.
    Choose(limits, nowMs, clock);
}

void LimitWatch::Choose(const PlayLimits& limits, std::uint64_t nowMs, TimeOfDay clock) {
    // Choosing the same number again keeps the rounds already counted.
    if (limits.rounds != limits_.rounds) rounds_ = 0;
    if (limits.hours != limits_.hours) {
        hoursEndMs_ = limits.hours ? std::optional<std::uint64_t>(nowMs + limits.hours * hourMs) : std::nullopt;
    }
    if (limits.stopAt != limits_.stopAt) {
        clockEndMs_ = limits.stopAt ? std::optional<std::uint64_t>(nowMs + MsUntil(clock, *limits.stopAt)) : std::nullopt;
    }
    limits_ = limits;
}

void LimitWatch::RoundDone() {
    if (playing_) ++rounds_;
}

// When several limits are due at once, the first in this order is the one reported: rounds, hours,
// clock time.
LimitReached LimitWatch::Due(std::uint64_t nowMs) const {
    if (!playing_) return LimitReached::None;
    if (limits_.rounds && rounds_ >= limits_.rounds) return LimitReached::Rounds;
    if (hoursEndMs_ && nowMs >= *hoursEndMs_) return LimitReached::Hours;
    if (clockEndMs_ && nowMs >= *clockEndMs_) return LimitReached::ClockTime;
    return LimitReached::None;
}

Text LimitWatch::Left(std::uint64_t nowMs) const {
    if (!playing_) return {};
    Text left;
    // The minimum keeps the unsigned subtraction from wrapping when more rounds were counted than
    // the limit allows.
    if (limits_.rounds) left = std::to_string(limits_.rounds - std::min(rounds_, limits_.rounds)) + " 局";
    std::optional<std::uint64_t> end;
    // Only the nearer of the two end points is shown.
    for (const std::optional<std::uint64_t>& e : {hoursEndMs_, clockEndMs_}) {
        if (e && (!end || *e < *end)) end = e;
    }
    if (end) {
        // Whole minutes, rounded up: "还剩 0:00" only once the end is here.
        const std::uint64_t minutes = (*end > nowMs ? *end - nowMs + 59'999 : 0) / 60'000;
        char time[32];
        // With 6,061,000 ms left, the rounding gives 102 minutes, printed as "1:42".
        std::snprintf(time, sizeof time, "%llu:%02u", static_cast<unsigned long long>(minutes / 60),
                      static_cast<unsigned>(minutes % 60));
        left += (left.empty() ? "" : "，") + Text(time);
    }
    return left.empty() ? left : "还剩 " + left;
}

// Reads limits_, which Stop leaves in place, so the words can still be asked for after play has
// stopped, until the next Start or Choose. None gives an empty text.
Text LimitWatch::ReachedWords(LimitReached reached) const {
    char text[64] = {};
    switch (reached) {
        case LimitReached::Rounds:
            std::snprintf(text, sizeof text, "已挂满 %u 局", static_cast<unsigned>(limits_.rounds));
            break;
        case LimitReached::Hours:
            std::snprintf(text, sizeof text, "已挂满 %u 小时", static_cast<unsigned>(limits_.hours));
            break;
        case LimitReached::ClockTime:
            if (limits_.stopAt) {
                std::snprintf(text, sizeof text, "已到 %02d:%02d", limits_.stopAt->hour % 100,
                              limits_.stopAt->minute % 100);
            }
            break;
        case LimitReached::None: break;
    }
    return text;
}

}  // namespace vesk::automation
