// The stand-in table's answers to background play: its picture through PrintWindow, the source of each click
// in its log, and the variants that take a round when clicked, ignore posted clicks or print nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "harness/StandinProtocol.h"
#include "harness/StandinTable.h"
#include "harness/TableWindow.h"
#include "harness/WineTest.h"
#include "runtime/win/Handles.h"

namespace {

using namespace vesk::test;

constexpr COLORREF prefill = RGB(0x12, 0x34, 0x56);

// ---- the picture, from a table of this process: Wine's PrintWindow reaches no other ----

// PrintWindow of the frame or its view (which starts at the frame's corner) into a bitmap prefilled with
// `prefill`; the colour at the trigger's centre.
std::optional<COLORREF> PrintedTrigger(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    vesk::WindowDc screen(nullptr);
    vesk::MemoryDc memory(CreateCompatibleDC(screen.Get()));
    vesk::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.Get(), rect.right - rect.left, rect.bottom - rect.top));
    if (!memory || !bitmap) return std::nullopt;
    vesk::SelectGuard select(memory.get(), bitmap.get());
    const RECT all{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    const HBRUSH brush = CreateSolidBrush(prefill);
    FillRect(memory.get(), &all, brush);
    DeleteObject(brush);
    PrintWindow(window, memory.get(), 0);
    return GetPixel(memory.get(), vesk::standin::triggerCentre.x, vesk::standin::triggerCentre.y);
}

struct InProcessTable {
    explicit InProcessTable(const vesk::standin::TableOptions& options)
        : table(vesk::standin::Table::Create(GetModuleHandleW(nullptr), {150, 60}, vesk::standin::tableTitle,
                                             options, log)) {
        PumpFor(200);
    }
    void Command(WPARAM command) {
        SendMessageW(table->Frame(), RegisterWindowMessageW(vesk::standin::commandMessageName), command, 0);
    }
    vesk::standin::EventLog log{L""};
    std::unique_ptr<vesk::standin::Table> table;
};

TEST(TablePicture, PrintWindowOfTheFrameHasTheViewPaintedIn) {
    InProcessTable desk({.armed = true});
    ASSERT_NE(desk.table, nullptr);
    EXPECT_EQ(PrintedTrigger(desk.table->Frame()), vesk::standin::armedColor);
    desk.Command(vesk::standin::commandDisarm);
    EXPECT_EQ(PrintedTrigger(desk.table->Frame()), vesk::standin::disarmedColor);
}

TEST(TablePicture, NoPrintLeavesThePictureAsItWas) {
    InProcessTable desk({.armed = true, .noPrint = true});
    ASSERT_NE(desk.table, nullptr);
    EXPECT_EQ(PrintedTrigger(desk.table->Frame()), prefill);
    const HWND view = FindWindowExW(desk.table->Frame(), nullptr, vesk::standin::viewClass, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(PrintedTrigger(view), prefill);
    RECT shown{};
    GetWindowRect(view, &shown);
    // The screen shows the table all the same.
    EXPECT_TRUE(WaitForScreenColor({shown.left + vesk::standin::triggerCentre.x,
                                    shown.top + vesk::standin::triggerCentre.y},
                                   vesk::standin::armedColor));
}

// ---- clicks across processes, posted or of real input ----

// The left presses and releases the table logged from `sinceMs` on.
std::vector<TableRecord> LeftButtons(const StandinTable& table, std::uint64_t sinceMs) {
    std::vector<TableRecord> found;
    for (const TableRecord& record : table.Records()) {
        if (record.timeMs >= sinceMs && record.button == "left" && (record.kind == "press" || record.kind == "release"))
            found.push_back(record);
    }
    return found;
}

// As background play clicks: a move, then the press and the release, posted to the view.
void PostClick(HWND view, POINT at) {
    const LPARAM point = MAKELPARAM(at.x, at.y);
    PostMessageW(view, WM_MOUSEMOVE, 0, point);
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(view, WM_LBUTTONUP, 0, point);
}

// Through the system's input, as foreground play clicks.
void InputClick(HWND view, POINT at) {
    ClientToScreen(view, &at);
    SetCursorPos(at.x, at.y);
    PumpFor(50);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

bool SameView(const TableRecord& record, POINT at) { return record.view.x == at.x && record.view.y == at.y; }

constexpr POINT firstMark = vesk::standin::clickMarks[0];
constexpr POINT secondMark = vesk::standin::clickMarks[1];

TEST(TableClicks, PostedClicksAreLoggedAsPostedAndLeaveTheCursorWhereItWas) {
    StandinTable table;
    ASSERT_TRUE(table.Ready());
    MoveCursorAwayFrom(table.Frame());
    POINT before{}, after{};
    GetCursorPos(&before);
    const std::uint64_t start = GetTickCount64();
    PostClick(table.View(), firstMark);
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 2; }, 3000));
    GetCursorPos(&after);
    const std::vector<TableRecord> clicks = LeftButtons(table, start);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].kind, "press");
    EXPECT_EQ(clicks[1].kind, "release");
    for (const TableRecord& record : clicks) {
        EXPECT_TRUE(SameView(record, firstMark)) << record.view.x << "," << record.view.y;
        EXPECT_TRUE(record.posted) << record.kind;
    }
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(LeftClicks(clicks).size(), 1u) << "a posted press and release make one whole click";
    EXPECT_TRUE(LeftClicks(clicks)[0].released);
}

TEST(TableClicks, ARealClickIsLoggedAsInput) {
    StandinTable table;
    ASSERT_TRUE(table.Ready());
    const std::uint64_t start = GetTickCount64();
    InputClick(table.View(), firstMark);
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 2; }, 3000));
    const std::vector<TableRecord> clicks = LeftButtons(table, start);
    ASSERT_EQ(clicks.size(), 2u);
    for (const TableRecord& record : clicks) {
        EXPECT_TRUE(SameView(record, firstMark)) << record.view.x << "," << record.view.y;
        EXPECT_FALSE(record.posted) << record.kind;
    }
    MoveCursorAwayFrom(table.Frame());
}

// A posted click while the real button is up, then a real one: each line keeps its own source.
TEST(TableClicks, PostedAndRealClicksInTurnAreToldApart) {
    StandinTable table;
    ASSERT_TRUE(table.Ready());
    const std::uint64_t start = GetTickCount64();
    // Each waited for: the table takes posted messages before input that waits in its queue.
    InputClick(table.View(), firstMark);
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 2; }, 3000));
    PostClick(table.View(), secondMark);
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 4; }, 3000));
    InputClick(table.View(), secondMark);
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 6; }, 3000));
    const std::vector<TableRecord> clicks = LeftButtons(table, start);
    ASSERT_EQ(clicks.size(), 6u);
    const bool posted[] = {false, false, true, true, false, false};
    for (size_t i = 0; i < clicks.size(); ++i) EXPECT_EQ(clicks[i].posted, posted[i]) << "line " << i;
    MoveCursorAwayFrom(table.Frame());
}

// ---- the table that takes a round when clicked ----

struct PlayCase {
    const char* name;
    bool ignorePosted;
    bool realInput;  // otherwise posted
    POINT at;
    bool disarms;
};

class TablePlays : public testing::TestWithParam<PlayCase> {};

TEST_P(TablePlays, AClickAtTheSecondMarkTakesTheRoundWhereTheTableAcceptsIt) {
    const PlayCase& c = GetParam();
    StandinTable table({.armed = true, .plays = true, .ignorePosted = c.ignorePosted});
    ASSERT_TRUE(table.Ready());
    MoveCursorAwayFrom(table.Frame());
    const std::uint64_t start = GetTickCount64();
    if (c.realInput) {
        InputClick(table.View(), c.at);
    } else {
        PostClick(table.View(), c.at);
    }
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 2; }, 3000));
    PumpFor(300);  // a disarm would follow the release at once
    bool disarmed = false;
    for (const TableRecord& record : table.Records()) disarmed |= record.kind == "disarm";
    EXPECT_EQ(disarmed, c.disarms);
    const POINT trigger = table.TriggerOnScreen();
    MoveCursorAwayFrom(table.Frame());
    EXPECT_TRUE(WaitForScreenColor(trigger, c.disarms ? vesk::standin::disarmedColor : vesk::standin::armedColor));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TablePlays,
    testing::Values(PlayCase{"PostedAtTheSecondMark", false, false, secondMark, true},
                    PlayCase{"RealAtTheSecondMark", false, true, secondMark, true},
                    PlayCase{"PostedWithin20Pixels", false, false, {secondMark.x + 20, secondMark.y - 20}, true},
                    PlayCase{"PostedJustOutside", false, false, {secondMark.x + 21, secondMark.y}, false},
                    PlayCase{"PostedAtTheFirstMark", false, false, firstMark, false},
                    PlayCase{"IgnoringPostedAPostedClick", true, false, secondMark, false},
                    PlayCase{"IgnoringPostedARealClick", true, true, secondMark, true}),
    [](const testing::TestParamInfo<PlayCase>& info) { return info.param.name; });

// A press at the mark whose release lands elsewhere, or one pressed before the trigger showed, is no round.
TEST(TablePlays, OnlyAWholeClickWhileArmedTakesTheRound) {
    StandinTable table({.plays = true});
    ASSERT_TRUE(table.Ready());
    const std::uint64_t start = GetTickCount64();
    PostMessageW(table.View(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(secondMark.x, secondMark.y));
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 1; }, 3000));
    ASSERT_TRUE(table.Arm());
    PostMessageW(table.View(), WM_LBUTTONUP, 0, MAKELPARAM(secondMark.x, secondMark.y));
    PostMessageW(table.View(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(secondMark.x, secondMark.y));
    PostMessageW(table.View(), WM_LBUTTONUP, 0, MAKELPARAM(firstMark.x, firstMark.y));
    ASSERT_TRUE(WaitUntil([&] { return LeftButtons(table, start).size() >= 4; }, 3000));
    PumpFor(300);
    for (const TableRecord& record : table.Records()) EXPECT_NE(record.kind, "disarm");
    PostClick(table.View(), secondMark);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto records = table.Records();
            return std::any_of(records.begin(), records.end(), [](const TableRecord& r) { return r.kind == "disarm"; });
        },
        3000));
}

}  // namespace
