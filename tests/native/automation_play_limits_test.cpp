// The limits of a play in virtual time: rounds over every table, hours on a steady clock, a clock time past
// midnight, a limit chosen while playing, and what the tooltip says is left.
#include <gtest/gtest.h>

#include "automation/core/PlayLimits.h"

namespace vesk::automation {
namespace {

constexpr std::uint64_t minute = 60'000, hour = 60 * minute;

TEST(LimitWatch, EachLimitEndsPlayAtItsOwnMoment) {
    struct Case {
        const char* name;
        PlayLimits limits;
        TimeOfDay startClock;
        int rounds;              // rounds done before the look
        std::uint64_t lookedMs;  // after the start
        LimitReached due;
    };
    const Case cases[] = {
        {"no limit, a day and many rounds", {}, {8, 0, 0}, 100000, 24 * hour, LimitReached::None},
        {"one round short", {.rounds = 50}, {8, 0, 0}, 49, hour, LimitReached::None},
        {"the 50th round, on whichever table", {.rounds = 50}, {8, 0, 0}, 50, hour, LimitReached::Rounds},
        {"a minute short of two hours", {.hours = 2}, {8, 0, 0}, 0, 2 * hour - minute, LimitReached::None},
        {"two hours", {.hours = 2}, {8, 0, 0}, 0, 2 * hour, LimitReached::Hours},
        {"07:30 from 23:00, just before", {.stopAt = ClockTime{7, 30}}, {23, 0, 0}, 0, 8 * hour + 29 * minute,
         LimitReached::None},
        {"07:30 from 23:00, past midnight", {.stopAt = ClockTime{7, 30}}, {23, 0, 0}, 0, 8 * hour + 30 * minute,
         LimitReached::ClockTime},
        {"a clock time shown at the start is a day away", {.stopAt = ClockTime{9, 0}}, {9, 0, 0}, 0, 23 * hour,
         LimitReached::None},
        {"the first of two limits to come ends play", {.rounds = 500, .hours = 1}, {8, 0, 0}, 10, hour,
         LimitReached::Hours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LimitWatch watch;
        watch.Start(c.limits, 1000, c.startClock);
        for (int i = 0; i < c.rounds; ++i) watch.RoundDone();
        EXPECT_EQ(watch.Due(1000 + c.lookedMs), c.due);
    }
}

TEST(LimitWatch, ChosenWhilePlayingCountsFromThatMomentAndTheNextStartCountsAfresh) {
    LimitWatch watch;
    watch.Start({}, 0, {8, 0, 0});
    for (int i = 0; i < 30; ++i) watch.RoundDone();
    watch.Choose({.rounds = 5}, 10 * minute, {8, 10, 0});
    for (int i = 0; i < 4; ++i) watch.RoundDone();
    EXPECT_EQ(watch.Due(11 * minute), LimitReached::None) << "the 30 rounds before the choice do not count";
    EXPECT_EQ(watch.Left(11 * minute), "还剩 1 局");
    // An hour chosen now leaves the rounds counted so far as they are.
    watch.Choose({.rounds = 5, .hours = 1}, 20 * minute, {8, 20, 0});
    EXPECT_EQ(watch.Left(20 * minute), "还剩 1 局，1:00");
    watch.RoundDone();
    EXPECT_EQ(watch.Due(21 * minute), LimitReached::Rounds);
    EXPECT_EQ(watch.ReachedWords(LimitReached::Rounds), "已挂满 5 局");
    watch.Stop();
    EXPECT_EQ(watch.Due(2 * hour), LimitReached::None) << "ended: nothing is due";
    EXPECT_EQ(watch.Left(2 * hour), "");
    watch.Start({.rounds = 5}, 3 * hour, {11, 0, 0});
    EXPECT_EQ(watch.Left(3 * hour), "还剩 5 局") << "the next start counts afresh";
}

// The system clock set forward or back while playing changes neither the hours nor a clock time already
// counting: both run on the steady count.
TEST(LimitWatch, AChangeOfTheSystemClockMovesNoEnd) {
    LimitWatch watch;
    watch.Start({.hours = 1, .stopAt = ClockTime{10, 0}}, 0, {8, 0, 0});
    // The same limits seen again with the clock an hour ahead: nothing changed, nothing counts anew.
    watch.Choose({.hours = 1, .stopAt = ClockTime{10, 0}}, 30 * minute, {9, 30, 0});
    EXPECT_EQ(watch.Due(hour - 1), LimitReached::None);
    EXPECT_EQ(watch.Due(hour), LimitReached::Hours);
    LimitWatch clock;
    clock.Start({.stopAt = ClockTime{10, 0}}, 0, {8, 0, 0});
    clock.Choose({.stopAt = ClockTime{10, 0}}, 30 * minute, {7, 30, 0});
    EXPECT_EQ(clock.Due(2 * hour - 1), LimitReached::None);
    EXPECT_EQ(clock.Due(2 * hour), LimitReached::ClockTime);
    EXPECT_EQ(clock.ReachedWords(LimitReached::ClockTime), "已到 10:00");
}

TEST(LimitWatch, WhatIsLeftInWholeMinutesRoundedUp) {
    LimitWatch watch;
    watch.Start({.hours = 2}, 0, {8, 0, 0});
    EXPECT_EQ(watch.Left(0), "还剩 2:00");
    EXPECT_EQ(watch.Left(18 * minute + 1), "还剩 1:42");
    EXPECT_EQ(watch.Left(2 * hour - 1), "还剩 0:01");
    EXPECT_EQ(watch.Left(2 * hour), "还剩 0:00");
    EXPECT_EQ(watch.ReachedWords(LimitReached::Hours), "已挂满 2 小时");
}

TEST(LimitWatch, MsUntilTheNextTimeTheClockShowsIt) {
    EXPECT_EQ(MsUntil({23, 0, 0}, {0, 15}), 75 * minute);
    EXPECT_EQ(MsUntil({6, 59, 30}, {7, 0}), 30'000u);
    EXPECT_EQ(MsUntil({7, 0, 0}, {7, 0}), 24 * hour);
    EXPECT_EQ(MsUntil({7, 0, 1}, {7, 0}), 24 * hour - 1000);
}

TEST(RoundGate, ALimitDueLetsTheRoundInItsClicksFinishAndBeginsNoOther) {
    RoundGate gate;
    gate.Open();
    ASSERT_TRUE(gate.Enter()) << "table 1's first press";
    EXPECT_TRUE(gate.InClicks());
    gate.Hold();  // the hours are up between its two presses
    EXPECT_FALSE(gate.Enter()) << "table 2 begins no round";
    EXPECT_TRUE(gate.InClicks()) << "play waits for table 1's second press";
    gate.Leave(true);
    EXPECT_FALSE(gate.InClicks()) << "now play may end";
    gate.Open();
    EXPECT_TRUE(gate.Enter()) << "the next start begins rounds again";
}

TEST(RoundGate, ABudgetOfRoundsHoldsAcrossTablesAndGetsBackARoundNotPlayed) {
    RoundGate gate;
    gate.Open(2);
    ASSERT_TRUE(gate.Enter());   // table 1
    ASSERT_TRUE(gate.Enter());   // table 2, at the same time
    EXPECT_FALSE(gate.Enter()) << "a third table would be a round too many";
    gate.Leave(false);           // table 2's second press held back for the player: no round
    EXPECT_TRUE(gate.Enter()) << "that round may still be played";
    gate.Leave(true);
    gate.Leave(true);
    EXPECT_FALSE(gate.Enter()) << "two rounds played";
    gate.Budget(1);              // a limit chosen while playing counts from then
    EXPECT_TRUE(gate.Enter());
    gate.Leave(true);
    EXPECT_FALSE(gate.Enter());
    gate.Budget(std::nullopt);
    EXPECT_TRUE(gate.Enter()) << "no limit";
}

TEST(PlayLimits, ClockTimesAndTheMenusWords) {
    const std::pair<const char*, std::optional<ClockTime>> times[] = {
        {"07:30", ClockTime{7, 30}}, {"7:30", ClockTime{7, 30}}, {"00:00", ClockTime{0, 0}},
        {"23:59", ClockTime{23, 59}}, {"24:00", std::nullopt},   {"12:60", std::nullopt},
        {"7:3", std::nullopt},        {"730", std::nullopt},      {":30", std::nullopt},
        {"07:30:00", std::nullopt},   {"ab:cd", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& [text, at] : times) EXPECT_EQ(ParseClockTime(text), at) << text;
    EXPECT_EQ(RoundsText(50), "50 局");
    EXPECT_EQ(HoursText(8), "8 小时");
    EXPECT_EQ(ClockTimeText({7, 5}), "到 07:05 结束");
}

}  // namespace
}  // namespace vesk::automation
