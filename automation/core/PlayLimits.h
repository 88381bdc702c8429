// How long a play may go on: so many rounds, so many hours, or until a clock time, counted from 开始挂机 (or
// from the moment a limit is chosen while playing) to the end they set. Pure, in virtual time.
#pragma once
#include <cstdint>
#include <optional>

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

// Milliseconds from `now` to the next time the clock shows `at` (a whole day when it shows it now).
std::uint64_t MsUntil(TimeOfDay now, ClockTime at);

}  // namespace vesk::automation
