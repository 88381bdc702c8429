// Background play against stand-in tables made in this process, each on a thread of its own: Wine's
// PrintWindow reaches only windows of the calling process, so this is where the table's own picture can be
// read under Wine. The cover over the tables is another process's window, the clicks are real posted
// messages, and the runs are the program's own, started and stopped as 开始挂机 and 结束挂机 do.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "automation/core/BackgroundPlay.h"
#include "automation/core/TableTitles.h"
#include "automation/core/Timeline.h"
#include "automation/win/Play.h"
#include "harness/CoverProcess.h"
#include "harness/EventLog.h"
#include "harness/StandinProtocol.h"
#include "harness/StandinTable.h"
#include "harness/TableThread.h"
#include "harness/TableWindow.h"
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

RECT WindowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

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
    EXPECT_TRUE(clicks[0].press.posted && clicks[1].press.posted) << "real input reached the table";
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

// A game that paints nothing for a picture cannot be played in the background: the first such table falls back
// to the foreground, pinned and clicked with the mouse, and a second one stops, as there is one mouse.
TEST_F(BackgroundPlay, TablesThatPaintNoPictureFallBackOneToTheForegroundAndTheOtherStops) {
    standin::TableOptions blank;
    blank.noPrint = true;
    TableOnItsThread pinned({0, 0}, true, table1, blank), other({760, 100}, true, table2, blank);
    ASSERT_TRUE(pinned.Ready() && other.Ready());
    // Nobody at the computer: the foreground run holds back for input of the last 3 s.
    ASSERT_TRUE(WaitUntil([] {
        LASTINPUTINFO info{sizeof info, 0};
        GetLastInputInfo(&info);
        return GetTickCount() - info.dwTime > automation::yieldAfterInput + 100;
    }, 5000));
    play.AllowMouseFallBack(true);
    play.UseTables({pinned.Title(), other.Title()});
    const std::uint64_t start = GetTickCount64();
    play.Start();
    ASSERT_TRUE(WaitUntil([&] {
        return told.Count(pinned.Title(), TableEvent::FellBack) + told.Count(other.Title(), TableEvent::FellBack) == 1 &&
               told.Count(pinned.Title(), TableEvent::StoppedNoRead) + told.Count(other.Title(), TableEvent::StoppedNoRead) == 1;
    }, 8000)) << "no fall back told";
    // Only the pinned table is where the foreground reads; whichever run fell back, only it clicks, with the mouse.
    const bool pinnedFellBack = told.Count(pinned.Title(), TableEvent::FellBack) == 1;
    if (pinnedFellBack) {
        ASSERT_TRUE(WaitUntil([&] { return pinned.ClicksSince(start).size() >= 2; }, 6000)) << "no round with the mouse";
        const std::vector<TableClick> clicks = pinned.ClicksSince(start);
        EXPECT_FALSE(clicks[0].press.posted);
        EXPECT_FALSE(clicks[1].press.posted);
        EXPECT_EQ(clicks[0].press.view.x, automation::firstClickPoint.x);
        EXPECT_EQ(clicks[1].press.view.y, automation::secondClickPoint.y);
    }
    PumpFor(1000);
    EXPECT_TRUE(other.ClicksSince(start).empty()) << DescribeClicks(other.ClicksSince(start), start);
    for (const TableClick& c : pinned.ClicksSince(start)) EXPECT_FALSE(c.press.posted) << "a posted click";
    // The table that stopped has left the play: 开始挂机 plays it again, and says again why it cannot.
    const Text stopped = pinnedFellBack ? other.Title() : pinned.Title();
    ASSERT_EQ(play.Runs().size(), 2u);
    play.Start();
    ASSERT_TRUE(WaitUntil([&] { return told.Count(stopped, TableEvent::StoppedNoRead) == 2; }, 8000))
        << "开始挂机 did nothing for the table that had stopped";
}

// The table that fell back to the mouse is the one 窗口固定 pins (not the first ticked), and, closed and opened
// again, it is found again and played with the mouse.
TEST_F(BackgroundPlay, ThePinIsForTheTableThatFellBackWhichIsFoundAgainWhenReopened) {
    // The desktop shell window the drag drops on, with a table of a title nobody ticked, out of the way.
    StandinTable desktop({.at = {1000, 740}, .desktop = true});
    ASSERT_TRUE(desktop.Ready());
    standin::TableOptions blank;
    blank.noPrint = true;
    TableOnItsThread painting({420, 60}, false, table2);
    auto fallsBack = std::make_unique<TableOnItsThread>(POINT{200, 120}, true, table3, blank);
    ASSERT_TRUE(painting.Ready() && fallsBack->Ready());
    play.AllowMouseFallBack(true);
    play.UseTables({painting.Title(), fallsBack->Title()});
    play.Start();
    ASSERT_TRUE(WaitUntil([&] { return told.Count(fallsBack->Title(), TableEvent::FellBack) == 1; }, 8000))
        << "no fall back told";
    const RECT before = WindowRectOf(painting.Frame());
    play.Pin();
    RECT pinned{};
    GetWindowRect(fallsBack->Frame(), &pinned);
    EXPECT_EQ(pinned.left, 0) << "the table that fell back was not pinned";
    EXPECT_EQ(pinned.top, 0);
    const RECT after = WindowRectOf(painting.Frame());
    EXPECT_EQ(after.left, before.left) << "the first ticked table was pinned instead";
    // Closed and opened again, at the corner: a new window of the same title, played with the mouse.
    const Text title = fallsBack->Title();
    fallsBack.reset();
    ASSERT_TRUE(WaitUntil([] {
        LASTINPUTINFO info{sizeof info, 0};
        GetLastInputInfo(&info);
        return GetTickCount() - info.dwTime > automation::yieldAfterInput + 100;
    }, 6000));
    fallsBack = std::make_unique<TableOnItsThread>(POINT{0, 0}, true, table3, blank);
    ASSERT_TRUE(fallsBack->Ready());
    const std::uint64_t reopened = GetTickCount64();
    // Up to a round's rest and a check's period after the last round of the table closed.
    ASSERT_TRUE(WaitUntil([&] { return fallsBack->ClicksSince(reopened).size() >= 2; }, 16000))
        << "the table opened again was not found";
    EXPECT_FALSE(fallsBack->ClicksSince(reopened)[0].press.posted) << "played with the mouse";
    EXPECT_EQ(title, fallsBack->Title());
}

// A table hidden by its game or the player (not minimised) is out of play until it shows again.
TEST_F(BackgroundPlay, AHiddenTableWaitsAndPlaysWhenShown) {
    TableOnItsThread table({100, 100}, true, table1);
    ASSERT_TRUE(table.Ready());
    ShowWindow(table.Frame(), SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(table.Frame()) == FALSE; }, 3000));
    play.UseTables({table.Title()});
    const std::uint64_t start = GetTickCount64();
    play.Start();
    Watch(4500);
    EXPECT_TRUE(table.ClicksSince(start).empty()) << DescribeClicks(table.ClicksSince(start), start);
    EXPECT_EQ(told.Count(table.Title(), TableEvent::Hidden), 1);
    ShowWindow(table.Frame(), SW_SHOWNOACTIVATE);
    const std::uint64_t shown = GetTickCount64();
    ASSERT_TRUE(WatchUntil([&] { return table.ClicksSince(shown).size() >= 2; }, 5000)) << "no round once shown";
}

int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{sizeof entry};
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// A table whose thread hangs is asked whether it answers before it is asked to paint: it holds no worker, so
// that 结束挂机 ends every one and 开始挂机 adds none beside a stuck one; one notice names it, and it plays again
// once it answers.
TEST_F(BackgroundPlay, AHungTableHoldsNoWorkerAndIsNamed) {
    TableOnItsThread table({100, 100}, true, table1);
    ASSERT_TRUE(table.Ready());
    play.UseTables({table.Title()});
    const int before = ThreadsOfThisProcess();
    const std::uint64_t start = GetTickCount64();
    play.Start();
    ASSERT_TRUE(WatchUntil([&] { return table.ClicksSince(start).size() >= 2; }, 5000)) << "no first round";
    table.Hang(9000);
    const std::uint64_t hung = GetTickCount64();
    for (int i = 0; i < 3; ++i) {
        Watch(2500);
        play.Stop();
        Watch(300);
        play.Start();
    }
    Watch(500);
    const int during = ThreadsOfThisProcess();
    EXPECT_LE(during, before + 1) << "threads before the start " << before << ", after three restarts " << during;
    EXPECT_GE(told.Count(table.Title(), TableEvent::NotAnswering), 1);
    // Its answer back: played again by the run now playing.
    ASSERT_TRUE(WatchUntil([&] { return table.ClicksSince(hung + 9000).size() >= 2; }, 8000))
        << "no round once the table answered";
}

// Posted clicks the game ignores leave the trigger showing: after three such rounds in a row, one notice
// naming the table; a game that takes them hears nothing of it.
TEST_F(BackgroundPlay, RoundsTheGameIgnoresAreToldOnceAfterThreeInARow) {
    standin::TableOptions deaf, taking;
    deaf.plays = taking.plays = true;
    deaf.ignorePosted = true;
    TableOnItsThread ignoring({100, 100}, true, table1, deaf), playing({300, 150}, true, table2, taking);
    ASSERT_TRUE(ignoring.Ready() && playing.Ready());
    play.UseTables({ignoring.Title(), playing.Title()});
    const std::uint64_t start = GetTickCount64();
    play.Start();
    // Rounds at about 0, 11 and 22 s; the check after the third, at about 33 s, still sees the trigger.
    ASSERT_TRUE(WaitUntil([&] { return told.Count(ignoring.Title(), TableEvent::NoEffect) == 1; }, 40000))
        << ignoring.ClicksSince(start).size() / 2 << " rounds";
    EXPECT_EQ(told.Count(playing.Title(), TableEvent::NoEffect), 0);
    EXPECT_GE(ignoring.ClicksSince(start).size(), 6u);
    EXPECT_EQ(playing.ClicksSince(start).size(), 2u) << "the round taken, the trigger gone";
    PumpFor(11500);
    EXPECT_EQ(told.Count(ignoring.Title(), TableEvent::NoEffect), 1) << "told once";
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
