// Background play against stand-in tables made in this process, each on a thread of its own: Wine's
// PrintWindow reaches only windows of the calling process, so this is where the table's own picture can be
// read under Wine. The cover over the tables is another process's window, the clicks are real posted
// messages, and the runs are the program's own, started and stopped as 开始挂机 and 结束挂机 do.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "automation/core/BackgroundPlay.h"
#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "automation/win/Play.h"
#include "harness/CoverProcess.h"
#include "harness/StandinProtocol.h"
#include "harness/StandinTable.h"
#include "harness/TableOnItsThread.h"
#include "harness/WineTest.h"
#include "recognition/Recognizer.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/ExpectClicks.h"

namespace vesk::test {
namespace {

using automation::TableEvent;

// What the runs told, from their own threads.
class Told final : public automation::PlayObserver {
public:
    void Pinned(HWND) override {}
    void Started(HWND) override {}
    void Stopped() override {}
    void Checked(HWND) override {}
    void RoundClicked() override {}
    void TableChanged(const Text& title, TableEvent event) override {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back({title, event});
    }
    void NeedPin() override { ++needPin; }
    int Count(const Text& title, TableEvent event) {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) {
            return e.first == title && e.second == event;
        }));
    }
    std::atomic<int> needPin{0};

private:
    std::mutex mutex_;
    std::vector<std::pair<Text, TableEvent>> events_;
};

const std::wstring table1 = standin::tableTitle;
const std::wstring table2 = L"百人牛牛 \uFF3B 1000入场 - 第 2 桌 \uFF3D";
const std::wstring table3 = L"百人牛牛 \uFF3B 1000入场 - 第 3 桌 \uFF3D";

struct CursorWatch {
    POINT rest{};
    int moved = 0;
    void Sample() {
        POINT p;
        GetCursorPos(&p);
        if (p.x != rest.x || p.y != rest.y) ++moved;
    }
};

class BackgroundPlay : public testing::Test {
protected:
    void SetUp() override {
        recognizer = new 识图1类;
        play.SetObserver(&told);
        play.SetMode(automation::PlayMode::Background);
        play.SetProbeInView(automation::Point{336, 638});
        SetCursorPos(1900, 1000);
        GetCursorPos(&cursor.rest);
    }
    void TearDown() override {
        play.Stop();
        EXPECT_TRUE(automation::WaitForWorkers(3000));
        play.SetObserver(nullptr);
        delete recognizer;
        recognizer = nullptr;
    }
    // Pumps this thread's messages for `ms`, sampling the cursor.
    void Watch(DWORD ms) {
        const std::uint64_t end = GetTickCount64() + ms;
        while (GetTickCount64() < end) {
            cursor.Sample();
            PumpFor(20);
        }
    }
    bool WatchUntil(const std::function<bool()>& done, DWORD ms) {
        const std::uint64_t end = GetTickCount64() + ms;
        while (GetTickCount64() < end) {
            if (done()) return true;
            cursor.Sample();
            PumpFor(20);
        }
        return done();
    }
    automation::Play play;
    Told told;
    CursorWatch cursor;
};

// Covered by another program's window and away from the corner, the table is read and played all the same;
// the clicks are messages, so the cursor never moves, the cover gets nothing, and the table stays where it
// lies in the z-order.
TEST_F(BackgroundPlay, ACoveredTableIsReadFromItsPictureAndClickedWithoutTheMouse) {
    TableOnItsThread table({200, 150}, true, table1);
    ASSERT_TRUE(table.Ready());
    RECT frame;
    GetWindowRect(table.Frame(), &frame);
    CoverProcess cover(frame);
    ASSERT_TRUE(cover.Ready());
    PumpFor(300);
    const HWND foreground = GetForegroundWindow();
    play.UseTables({table.Title()});
    const std::uint64_t start = GetTickCount64();
    play.Start();
    ASSERT_TRUE(WatchUntil([&] { return table.ClicksSince(start).size() >= 2; }, 5000)) << "no round";
    const std::vector<TableClick> clicks = table.ClicksSince(start);
    EXPECT_EQ(clicks[0].press.view.x, automation::firstClickPoint.x);
    EXPECT_EQ(clicks[0].press.view.y, automation::firstClickPoint.y);
    EXPECT_EQ(clicks[1].press.view.x, automation::secondClickPoint.x);
    EXPECT_EQ(clicks[1].press.view.y, automation::secondClickPoint.y);
    EXPECT_TRUE(clicks[0].released && clicks[1].released);
    EXPECT_NEAR(static_cast<std::int64_t>(clicks[0].press.timeMs - start), 500, workerSlack);
    EXPECT_NEAR(static_cast<std::int64_t>(clicks[1].press.timeMs - start), 1000, workerSlack);
    // The round rests its 10 s; the trigger gone meanwhile, the next checks click nothing.
    table.Arm(false);
    Watch(2000);
    EXPECT_EQ(table.ClicksSince(start).size(), 2u) << DescribeClicks(table.ClicksSince(start), start);
    EXPECT_EQ(cursor.moved, 0) << "the cursor moved";
    EXPECT_EQ(cover.Presses(), 0u) << "the cover got a press";
    EXPECT_EQ(GetForegroundWindow(), foreground) << "the table was activated";
    HWND above = table.Frame();
    bool coverAbove = false;
    while ((above = GetWindow(above, GW_HWNDPREV)) != nullptr) coverAbove = coverAbove || above == cover.Window();
    EXPECT_TRUE(coverAbove) << "the table was raised over the cover";
    EXPECT_EQ(play.Runs().front()->posted.load(), 1);
    EXPECT_EQ(told.Count(table.Title(), TableEvent::RoundPosted), 1);
}

// Three tables, three runs: each clicked at its own trigger only, and 结束挂机 ends all three.
TEST_F(BackgroundPlay, SeveralTablesPlayEachAtItsOwnTriggerAndOneStopEndsThemAll) {
    TableOnItsThread first({0, 0}, false, table1), second({300, 100}, false, table2), third({600, 200}, false, table3);
    ASSERT_TRUE(first.Ready() && second.Ready() && third.Ready());
    play.UseTables({first.Title(), second.Title(), third.Title()});
    const std::uint64_t start = GetTickCount64();
    play.Start();
    ASSERT_EQ(play.Runs().size(), 3u);
    Watch(2500);
    second.Arm(true);
    const std::uint64_t armed = GetTickCount64();
    ASSERT_TRUE(WatchUntil([&] { return second.ClicksSince(armed).size() >= 2; }, 4000)) << "table 2 got no round";
    second.Arm(false);
    third.Arm(true);
    const std::uint64_t thirdArmed = GetTickCount64();
    ASSERT_TRUE(WatchUntil([&] { return third.ClicksSince(thirdArmed).size() >= 2; }, 4000)) << "table 3 got no round";
    third.Arm(false);
    EXPECT_TRUE(first.ClicksSince(start).empty()) << DescribeClicks(first.ClicksSince(start), start);
    EXPECT_EQ(second.ClicksSince(start).size(), 2u) << DescribeClicks(second.ClicksSince(start), start);
    EXPECT_EQ(third.ClicksSince(start).size(), 2u) << DescribeClicks(third.ClicksSince(start), start);

    play.Stop();
    EXPECT_TRUE(play.Runs().empty());
    const std::uint64_t stopped = GetTickCount64();
    first.Arm(true);
    second.Arm(true);
    third.Arm(true);
    Watch(4500);
    EXPECT_TRUE(first.ClicksSince(stopped).empty() && second.ClicksSince(stopped).empty() &&
                third.ClicksSince(stopped).empty())
        << "a click after 结束挂机";
    EXPECT_TRUE(automation::WaitForWorkers(1000)) << "a run's thread goes on after the stop";
    EXPECT_EQ(cursor.moved, 0);
}

// A minimised table has no picture: its run says so once, clicks nothing, and plays again once restored.
TEST_F(BackgroundPlay, AMinimisedTableWaitsAndPlaysWhenRestored) {
    TableOnItsThread table({100, 100}, true, table1);
    ASSERT_TRUE(table.Ready());
    ShowWindow(table.Frame(), SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(table.Frame()) != FALSE; }, 3000));
    play.UseTables({table.Title()});
    const std::uint64_t start = GetTickCount64();
    play.Start();
    Watch(4500);
    EXPECT_TRUE(table.ClicksSince(start).empty());
    EXPECT_EQ(told.Count(table.Title(), TableEvent::Minimised), 1);
    ShowWindow(table.Frame(), SW_RESTORE);
    const std::uint64_t restored = GetTickCount64();
    ASSERT_TRUE(WatchUntil([&] { return table.ClicksSince(restored).size() >= 2; }, 5000)) << "no round once restored";
    EXPECT_EQ(told.Count(table.Title(), TableEvent::Found), 1);
}

// The start needs to know where the view shows the probe; before any pin it plays nothing and says so.
TEST_F(BackgroundPlay, WithoutAProbePointLearntFromAPinNothingPlays) {
    TableOnItsThread table({0, 0}, true, table1);
    ASSERT_TRUE(table.Ready());
    play.SetProbeInView(std::nullopt);
    play.UseTables({table.Title()});
    const std::uint64_t start = GetTickCount64();
    play.Start();
    EXPECT_TRUE(play.Runs().empty());
    EXPECT_EQ(told.needPin.load(), 1);
    Watch(1500);
    EXPECT_TRUE(table.ClicksSince(start).empty());
}

}  // namespace
}  // namespace vesk::test
