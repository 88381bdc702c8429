// Judges the presses that tables played in the background logged during a soak: each one must be a round's
// posted click at a click point, released, made while that table's trigger showed and play ran; each stretch
// in which play ran and the trigger showed long enough for a check must have brought a round.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "harness/StandinTable.h"

namespace vesk::soak {

using test::TableRecord;

struct BackgroundLimits {
    // A round's first press comes 500 ms after its read and the second 500 ms after the first; the late sides
    // leave room for a loaded machine under Wine, where a 250 ms pause has been seen to take over a second.
    std::uint64_t earliestAfterReadMs = 450;
    std::uint64_t latestAfterReadMs = 1000 + 2500;
    std::uint64_t pairGapMinMs = 400;
    std::uint64_t pairGapMaxMs = 3000;
    // A "stop" is noted once Play::Stop() returned; a click posted just before reaches the table a moment later.
    std::uint64_t inFlightAfterStopMs = 250;
    // A check comes every 2 s; a stretch this long with the trigger showing and play running must hold one.
    std::uint64_t checkDueMs = 2000 + 1500;
    // After a round the run rests 10 s before its next check; this much later still counts as the rest.
    std::uint64_t restMs = 10000 + 1000;
};

struct TableAudit {
    std::size_t presses = 0;   // every press the table logged, any button
    std::size_t rounds = 0;    // first and second press in order, both posted, released, in the trigger's time
    std::size_t cutByStop = 0; // a first press whose second never came because 结束挂机 came between them
    std::size_t lost = 0;      // stretches of the trigger and play long enough for a check, with no round
    std::uint64_t triggerMs = 0;  // how long the trigger showed while play ran
    std::vector<std::uint64_t> roundsAt;  // each round's second press, what the record's rounds are held to
    std::vector<std::string> strays;  // each press no round explains, and why
    std::vector<std::string> lostAt;  // each lost stretch
};

// `table` is one table's own log (arm, disarm, press, release...); `play` holds the driver's "start" and
// "stop" records, noted when play began and once Play::Stop() had returned. `endMs` ends the soak.
TableAudit AuditBackgroundTable(const std::vector<TableRecord>& table, const std::vector<TableRecord>& play,
                                std::uint64_t endMs, const BackgroundLimits& limits = {});

// The judge on a made-up log with one press of each kind it must tell apart; false when it misjudges one.
bool BackgroundAuditSelfCheck();

}  // namespace vesk::soak
