// The clicks a test expects against those the stand-in table logged, one failure line per difference.
#include "tests/wine/support/ExpectClicks.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/WineTest.h"

namespace vesk::test {
namespace {

// The tool sends each click's press and release together, but the table logs the release only when it handles
// it, which may come after the worker that sent it has ended: a click still pressed is given a moment.
std::vector<TableClick> SettledClicks(const StandinTable& table, std::uint64_t since, std::size_t count) {
    WaitUntil(
        [&] {
            const std::vector<TableClick> clicks = ClicksSince(table, since);
            if (clicks.size() < count) return false;
            for (const TableClick& click : clicks) {
                if (!click.released) return false;
            }
            return true;
        },
        static_cast<DWORD>(TimeSlack(1000)));
    return ClicksSince(table, since);
}

}  // namespace

void ExpectClicks(const StandinTable& table, std::uint64_t since, const std::vector<ExpectedClick>& expected) {
    const std::vector<TableClick> clicks = SettledClicks(table, since, expected.size());
    const std::string seen = DescribeClicks(clicks, since);
    ASSERT_EQ(clicks.size(), expected.size()) << "clicks seen:" << seen;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i + 1) + " of" + seen);
        const TableClick& click = clicks[i];
        EXPECT_EQ(click.press.view.x, expected[i].view.x);
        EXPECT_EQ(click.press.view.y, expected[i].view.y);
        EXPECT_NEAR(static_cast<std::int64_t>(click.press.timeMs - since), expected[i].afterMs,
                    TimeSlack(expected[i].slackMs));
        EXPECT_TRUE(click.released);
    }
}

void ExpectOneRound(const StandinTable& table, std::uint64_t since) {
    const std::vector<TableClick> clicks = SettledClicks(table, since, 2);
    ASSERT_EQ(clicks.size(), 2u) << "clicks seen:" << DescribeClicks(clicks, since);
    const automation::Point spots[] = {automation::firstClickPoint, automation::secondClickPoint};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(clicks[i].press.view.x, spots[i].x);
        EXPECT_EQ(clicks[i].press.view.y, spots[i].y);
        EXPECT_TRUE(clicks[i].released);
    }
}

bool LeftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

}  // namespace vesk::test
