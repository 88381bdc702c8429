// Judges the clicks a soak run left in the stand-in table's logs: which ones a check cycle of the tool
// explains, which ones a change of the table explains, and which ones are stray.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "automation/core/PressDecision.h"
#include "harness/StandinTable.h"

namespace vesk::soak {

using test::TableRecord;

// How long after its read of the trigger a cycle's click may come. A cycle clicks 500 and 1000 ms after the
// read, whatever the trigger does meanwhile; the late side adds room for a loaded machine under Wine, where
// a 250 ms pause has been seen to take well over a second.
struct AuditLimits {
    std::uint64_t earliestAfterReadMs = 450;
    std::uint64_t latestAfterReadMs = 1000 + 2500;
    // A "stop" is noted once the tool has handled 结束挂机; a click it made just before reaches the table's
    // log a moment later.
    std::uint64_t inFlightAfterStopMs = 250;
    // After the player's input the tool makes no press for this long. Counted strictly, but for the one moment
    // the tool cannot see: input within its echo allowance after its own move (a step before a press) or its
    // own first click (two steps before the second press), give or take this much of the pauses' jitter.
    std::uint64_t playerQuietMs = automation::yieldAfterInput;
    std::uint64_t blindJitterMs = 30;
    // A cycle's second click comes 500 ms after its first; the late side as above.
    std::uint64_t pairGapMinMs = 400;
    std::uint64_t pairGapMaxMs = 3000;
};

struct Stray {
    TableRecord press;
    std::string why;
};

struct Audit {
    std::size_t presses = 0;     // every press the tables logged, any button
    std::size_t onPoints = 0;    // left clicks at a click point with the trigger in sight before them
    std::size_t displaced = 0;   // left clicks off the points, the table having moved, closed or reopened since the read
    std::size_t unreleased = 0;  // left presses with no release at the same point before the next press
    std::size_t whilePlayerActive = 0;  // presses within the quiet time after the player's input (also stray)
    std::vector<Stray> strays;
    std::uint64_t shownMs = 0;   // how long the trigger stood at the probe point in all
    // The table's rounds: a left press on the first point followed, as the next left press, by one on the
    // second a cycle's gap later, stray or not; each at its second press. What the record's rounds are held to.
    std::vector<std::uint64_t> roundsAt;
    std::vector<std::uint64_t> displacedAt;  // the displaced presses
};

// `events` are the tables' records and the driver's own records, in any order: "minimise" / "restore" (the
// latter carrying the view's origin after the restore), "start" / "stop" for the tool's buttons, and "player"
// for each mouse move or key press of someone else's (button: mouse or key). A press before the first start or after a stop, until
// the next start, is stray; so is any press within `playerQuietMs` after the player's input, unless 开始挂机
// came between them (pressing the tool's button is the player asking it to play).
Audit AuditClicks(std::vector<TableRecord> events, const AuditLimits& limits = {});

}  // namespace vesk::soak
