// Test helper: what the end-to-end tests expect of the clicks the stand-in table saw, on a loose time line.
#pragma once
#include <cstdint>
#include <vector>

#include "automation/core/Timeline.h"
#include "harness/StandinTable.h"

namespace vesk::test {

// This machine is shared and noisy; the time lines are checked loosely.
constexpr std::int64_t workerSlack = 150;
constexpr std::int64_t tickSlack = 300;

struct ExpectedClick {
    std::int64_t afterMs;  // from the press of a button of the tool
    automation::Point view;
    std::int64_t slackMs;
};

// The table's left clicks from `since` on are exactly `expected`: at those view points, at about those
// times, each pressed and released in one.
void ExpectClicks(const StandinTable& table, std::uint64_t since, const std::vector<ExpectedClick>& expected);

// The table's left clicks from `since` on are one round, whenever it came: the first spot then the second,
// each pressed and released in one.
void ExpectOneRound(const StandinTable& table, std::uint64_t since);

bool LeftButtonDown();

}  // namespace vesk::test
