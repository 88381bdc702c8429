// How long a play may go on: so many rounds, so many hours, or until a clock time, counted from 开始挂机 (or
// from the moment a limit is chosen while playing) to the end they set. Pure, in virtual time.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "automation/core/PlayStatus.h"
#include "runtime/core/Bytes.h"

namespace vesk::automation {

struct ClockTime {
    int hour = 0, minute = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

struct PlayLimits {
    std::uint32_t rounds = 0;  // 0: no limit
    std::uint32_t hours = 0;   // 0: no limit
    std::optional<ClockTime> stopAt;
    friend bool operator==(const PlayLimits&, const PlayLimits&) = default;
};
constexpr std::uint32_t maxLimitRounds = 100000;
constexpr std::uint32_t maxLimitHours = 72;

enum class LimitReached : std::uint8_t { None, Rounds, Hours, ClockTime };

// Time runs on a steady count of milliseconds, so that a change of the system clock neither shortens nor
// lengthens play; a clock time becomes such a length once, when it starts counting: the next time the clock
// shows it after that moment (a day later when it shows it right then).
class LimitWatch {
public:
    // 开始挂机: every limit counts afresh from `nowMs`, the clock then showing `clock`.
    void Start(const PlayLimits& limits, std::uint64_t nowMs, TimeOfDay clock);
    // Chosen while playing: each limit that changed counts from now; the others go on as they were.
    void Choose(const PlayLimits& limits, std::uint64_t nowMs, TimeOfDay clock);
    // Both presses of a round made or posted, on any table.
    void RoundDone();
    // The limit play has reached, if any; the caller lets a round being clicked finish first.
    LimitReached Due(std::uint64_t nowMs) const;
    // Play ended: nothing counts until the next Start.
    void Stop() { playing_ = false; }
    bool Playing() const { return playing_; }

    // GBK: what is left while playing, "还剩 37 局", "还剩 1:42" or both; empty without a limit.
    Text Left(std::uint64_t nowMs) const;
    // GBK: which limit ended play, for the notice, the tooltip and the record.
    Text ReachedWords(LimitReached reached) const;

private:
    PlayLimits limits_;
    bool playing_ = false;
    std::uint32_t rounds_ = 0;  // rounds since the rounds limit began counting
    std::optional<std::uint64_t> hoursEndMs_, clockEndMs_;
};

// Which rounds may still begin, shared by every run of a play: a round begins at its first press and ends
// after its second, made or not. Once a limit is due no round begins, and play is ended only when none is in
// its clicks, so that no table is left with half a round; a budget of rounds lets no more begin than the
// limit has left, however many tables play at once. Any thread.
class RoundGate {
public:
    // Before a round's first press: false when it may not begin (held, or the budget spent).
    bool Enter();
    // After its second press, or where the round was cut off; `played`: both presses made or posted.
    void Leave(bool played);
    // A limit is due: no round begins from now on until Open.
    void Hold();
    // Rounds begin freely again, with `budget` more at most (none: no bound), counted from now.
    void Open(std::optional<std::uint32_t> budget = std::nullopt);
    // A new budget while playing, counted from now; rounds in their clicks are not counted in it.
    void Budget(std::optional<std::uint32_t> budget);
    bool InClicks() const;

private:
    mutable std::mutex lock_;
    bool held_ = false;
    std::optional<std::uint32_t> budget_;
    std::uint32_t begun_ = 0;     // rounds begun against the budget, those that ended unplayed given back
    std::uint32_t inClicks_ = 0;
};

// "HH:MM" or "H:MM", 00:00 to 23:59.
std::optional<ClockTime> ParseClockTime(std::string_view text);
// GBK, as the menu shows each choice: "50 局", "2 小时", "到 07:30 结束".
Text RoundsText(std::uint32_t rounds);
Text HoursText(std::uint32_t hours);
Text ClockTimeText(ClockTime at);

// The notice of play ended by `words` (ReachedWords).
Notice LimitNotice(const Text& words);
// The notice of a key that another program holds: `what` (GBK) is 结束挂机 or 开始挂机, `line` the line of
// VeskAutoPlay.ini that sets it ("Stop" or "Start").
Notice KeyTakenNotice(const Text& keyText, const Text& what, const char* line);

// Milliseconds from `now` to the next time the clock shows `at` (a whole day when it shows it now).
std::uint64_t MsUntil(TimeOfDay now, ClockTime at);

}  // namespace vesk::automation
