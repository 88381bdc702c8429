// Paths of play beyond the main one, in real time: closing right after a start, the pin and the start with no
// table, the pin's z-order step, two starts then a stop, a stop during the rest, and the labels as drawn.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "automation/core/Timeline.h"
#include "automation/win/GameWindows.h"
#include "automation/win/ScreenLayout.h"
#include "tests/wine/support/ExpectClicks.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/WineTest.h"
#include "harness/Witness.h"
#include "harness/StandinProtocol.h"

namespace vesk::test {
namespace {

using automation::firstClickPoint;
using automation::secondClickPoint;

// The threads the process has now; a worker is one of them for as long as it runs.
int ThreadsOf(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry{sizeof entry};
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// The start button launches a worker whose first act is to read the probe through the recognizer, and the
// exit frees the recognizer. Closing the window at once after a start, over and over, with the trigger in
// sight so that the worker goes on into its cycle, must end the program cleanly every time and let no
// worker click after the window has gone.
TEST(PlayPaths, ClosingRightAfterStartEndsCleanlyEveryTime) {
    StandinTable table(Pinned(true));
    ASSERT_TRUE(table.Ready());
    // From "close in the same batch of messages as the start" to "close once the worker has surely begun".
    const DWORD closeAfterMs[] = {0, 0, 0, 0, 0, 0, 2, 2, 5, 5, 10, 10, 15, 20, 30, 40, 60, 80, 120, 200};
    std::uint64_t firstStart = 0;
    for (std::size_t i = 0; i < std::size(closeAfterMs); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1) + ", closed " + std::to_string(closeAfterMs[i]) +
                     " ms after the start");
        ToolProcess tool;
        ASSERT_TRUE(tool.Ready());
        const std::uint64_t start = tool.PressStart();
        if (!firstStart) firstStart = start;
        if (closeAfterMs[i]) PumpFor(closeAfterMs[i]);
        tool.Close();
        const std::optional<DWORD> code = tool.Wait(5000);
        ASSERT_TRUE(code.has_value()) << "still running 5 s after its window was closed";
        ASSERT_EQ(*code, 0u);
    }
    // Every close came before a worker's first click was due at 500 ms.
    PumpFor(800);
    EXPECT_EQ(ClicksSince(table, firstStart).size(), 0u) << DescribeClicks(ClicksSince(table, firstStart), firstStart);
    EXPECT_FALSE(LeftButtonDown());
}

// The monitor layout as the pin reads it on Wine's one monitor, with the stand-in desktop shell window and
// without one: nothing lies left of or above the primary, so the drop stays the desktop's (1, 1), as always.
// The layouts with a second monitor are a table of cases in the native tests.
TEST(PinDrop, OneMonitorKeepsTheDropAtTheDesktopsCorner) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const automation::Rect screen{0, 0, width, height};
    const automation::ScreenLayout alone = automation::LookAtScreens(nullptr);
    EXPECT_EQ(alone.primary, screen);
    EXPECT_EQ(alone.virtualScreen, screen);
    EXPECT_EQ(alone.desktopOrigin.x, 0);
    EXPECT_EQ(alone.desktopOrigin.y, 0);
    StandinTable table({.at = {150, 60}, .desktop = true, .armed = false});
    ASSERT_TRUE(table.Ready());
    const HWND desktop = automation::FindDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    const automation::ScreenLayout withShell = automation::LookAtScreens(desktop);
    POINT origin{0, 0};
    ClientToScreen(desktop, &origin);
    EXPECT_EQ(withShell.desktopOrigin.x, origin.x);
    EXPECT_EQ(withShell.desktopOrigin.y, origin.y);
    const automation::Point drop = automation::DropInDesktop(withShell, automation::dropPoint);
    EXPECT_EQ(drop.x, 1);
    EXPECT_EQ(drop.y, 1);
}

// With no table the drag happens in plain screen coordinates: the press at (286, 12), the release at (1, 1),
// over whatever window lies there, here a witness. The same tool then pins a table, which it looks up afresh;
// the drag's last step asks the view, not the frame, to leave the always-on-top band. The frame is made
// topmost beforehand, so that a request on the frame, to clear or to set, would show.
TEST(PlayPaths, PinWithoutATableDragsOnScreenThenPinWithOneClearsTheViewsTopmostOnly) {
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    {
        const POINT grab{automation::grabPoint.x, automation::grabPoint.y};
        const POINT drop{automation::dropPoint.x, automation::dropPoint.y};
        Witness witness({0, 0, 400, 40}, RGB(0xC0, 0xC0, 0xC0));
        const std::uint64_t pin = tool.PressPin();
        PumpUntil(pin + 2800);
        const std::vector<WitnessEvent>& events = witness.Events();
        const std::string seen = DescribeEvents(events, pin);
        ASSERT_EQ(events.size(), 2u) << "one press and one release:" << seen;
        EXPECT_TRUE(events[0].press) << seen;
        EXPECT_EQ(events[0].button, "left");
        EXPECT_EQ(events[0].screen.x, grab.x);
        EXPECT_EQ(events[0].screen.y, grab.y);
        EXPECT_NEAR(static_cast<std::int64_t>(events[0].timeMs - pin), 1000, 300);
        EXPECT_FALSE(events[1].press) << seen;
        EXPECT_EQ(events[1].button, "left");
        EXPECT_EQ(events[1].screen.x, drop.x);
        EXPECT_EQ(events[1].screen.y, drop.y);
        EXPECT_NEAR(static_cast<std::int64_t>(events[1].timeMs - pin), 2000, 300);
        EXPECT_FALSE(LeftButtonDown());
        POINT cursor{};
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, drop.x);
        EXPECT_EQ(cursor.y, drop.y);
        EXPECT_TRUE(tool.Answers(2000)) << "the tool hangs after the drag";
    }

    StandinTable table({.at = {150, 60}, .desktop = true, .armed = false});
    ASSERT_TRUE(table.Ready());
    SetWindowPos(table.Frame(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(GetWindowLongPtrW(table.Frame(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The table logs this request of the test's own too; a moment later, it cannot share the pin's millisecond.
    PumpFor(50);
    const std::uint64_t pin = tool.PressPin();
    PumpUntil(pin + 3000);
    std::uint64_t released = 0;
    std::vector<TableRecord> zorder;
    for (const TableRecord& record : table.Records()) {
        if (record.timeMs < pin) continue;
        if (record.kind == "release" && record.button == "left") released = record.timeMs;
        if (record.kind == "view-zorder" || record.kind == "frame-zorder") zorder.push_back(record);
    }
    ASSERT_NE(released, 0u) << "the drag did not reach the table";
    EXPECT_EQ(table.FrameRect().left, 0);
    EXPECT_EQ(table.FrameRect().top, 0);
    std::string requests;
    for (const TableRecord& r : zorder) {
        requests += " " + r.kind + " " + r.button + " at +" + std::to_string(r.timeMs - pin) + " ms;";
    }
    ASSERT_EQ(zorder.size(), 1u) << "one request, on the view:" << requests;
    EXPECT_EQ(zorder[0].kind, "view-zorder");
    EXPECT_EQ(zorder[0].button, "notopmost");
    EXPECT_NEAR(static_cast<std::int64_t>(zorder[0].timeMs - released), 500, 300) << "the step after the release";
    EXPECT_TRUE(GetWindowLongPtrW(table.Frame(), GWL_EXSTYLE) & WS_EX_TOPMOST) << "the frame's topmost was cleared";
    EXPECT_FALSE(LeftButtonDown());
}

// A pinned, armed table and the tool, with the threads the tool has while no worker runs.
class ToolBesideAnArmedTable : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(table.Ready() && tool.Ready());
        PumpFor(300);
        toolId = GetProcessId(tool.Process());
        idleThreads = ThreadsOf(toolId);
    }
    StandinTable table{Pinned(true)};
    ToolProcess tool;
    DWORD toolId = 0;
    int idleThreads = 0;
};

// Two starts 300 ms apart, then a stop between the first check's first and second click. The second start's
// check goes to the worker that makes the first, after its clicks (it would otherwise move the cursor at
// 550 ms, between them), and the stop ends that worker and the timer: nothing follows the first click, and
// the worker is gone at once.
TEST_F(ToolBesideAnArmedTable, TwoStartsThenStopEndTheirWorkerAndTheTimer) {
    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 300);
    tool.PressStart();
    PumpUntil(start + 650);
    EXPECT_EQ(ThreadsOf(toolId), idleThreads + 1) << "one worker makes both starts' checks";
    tool.PressStop();
    EXPECT_TRUE(WaitUntil([&] { return ThreadsOf(toolId) == idleThreads; }, 500)) << "a worker outlived the stop";
    PumpUntil(start + 4500);
    ExpectClicks(table, start, {{500, firstClickPoint, workerSlack}});
    EXPECT_FALSE(LeftButtonDown());
}

// A stop while the worker rests after its clicks ends play: the worker at once, the two-second checks too.
// The table, disarmed for the stop and armed again a second later, gets no press in the seven seconds after.
TEST_F(ToolBesideAnArmedTable, StopDuringTheRestEndsPlayAndATableArmedAgainGetsNoPress) {
    const std::uint64_t start = tool.PressStart();
    PumpUntil(start + 1300);
    EXPECT_EQ(ThreadsOf(toolId), idleThreads + 1) << "the worker is resting";
    ASSERT_TRUE(table.Disarm());
    tool.PressStop();
    EXPECT_TRUE(WaitUntil([&] { return ThreadsOf(toolId) == idleThreads; }, 500))
        << "the worker still runs after the stop";
    PumpUntil(start + 2300);
    ASSERT_TRUE(table.Arm());
    const std::uint64_t armed = GetTickCount64();
    PumpUntil(armed + 7000);
    ExpectClicks(table, start, {{500, firstClickPoint, workerSlack}, {1000, secondClickPoint, workerSlack}});
    EXPECT_TRUE(tool.Answers(1000));
}

// The screen's pixels over a rectangle, row by row from the top.
std::vector<COLORREF> ScreenPixels(const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<COLORREF> pixels;
    if (memory && bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        SelectObject(memory, previous);
        const auto* quads = static_cast<const RGBQUAD*>(bits);
        for (int i = 0; i < width * height; ++i) pixels.push_back(RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue));
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// What a label shows: its ink (every pixel that is not the button face), row by row.
struct LabelInk {
    int width = 0, height = 0;
    std::vector<int> rows;      // rows with ink, top to bottom
    std::vector<int> rightEnd;  // per band: the right-most ink column
    std::vector<std::pair<int, int>> bands;  // runs of rows with ink: first and last row
    int leftMost = -1;
    bool black = false;        // some ink pixel is pure black
    std::string foreign;       // the first pixel that is neither the face nor a grey darker than it
};

LabelInk ReadLabel(HWND label) {
    RECT rect;
    GetClientRect(label, &rect);
    MapWindowPoints(label, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    const std::vector<COLORREF> pixels = ScreenPixels(rect);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    LabelInk ink;
    ink.width = rect.right - rect.left;
    ink.height = rect.bottom - rect.top;
    if (pixels.size() != static_cast<std::size_t>(ink.width * ink.height)) return ink;
    for (int y = 0; y < ink.height; ++y) {
        int right = -1;
        for (int x = 0; x < ink.width; ++x) {
            const COLORREF c = pixels[y * ink.width + x];
            if (c == face) continue;
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            const bool darkerGrey = std::abs(r - g) <= 8 && std::abs(g - b) <= 8 && r + g + b < GetRValue(face) +
                                    GetGValue(face) + GetBValue(face);
            if (!darkerGrey && ink.foreign.empty()) {
                char text[64];
                std::snprintf(text, sizeof text, "(%d,%d) is %d,%d,%d", x, y, r, g, b);
                ink.foreign = text;
            }
            if (c == RGB(0, 0, 0)) ink.black = true;
            right = x;
            if (ink.leftMost < 0 || x < ink.leftMost) ink.leftMost = x;
        }
        if (right < 0) continue;
        if (!ink.rows.empty() && ink.rows.back() == y - 1) {
            ink.bands.back().second = y;
            ink.rightEnd.back() = std::max(ink.rightEnd.back(), right);
        } else {
            ink.bands.push_back({y, y});
            ink.rightEnd.push_back(right);
        }
        ink.rows.push_back(y);
    }
    return ink;
}

HWND LabelWithText(HWND form, const std::wstring& prefix) {
    for (HWND child = FindWindowExW(form, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(form, child, L"Static", nullptr)) {
        wchar_t text[512] = {};
        GetWindowTextW(child, text, 512);
        if (std::wstring(text).rfind(prefix, 0) == 0) return child;
    }
    return nullptr;
}

// With no table open, the start reads the probe on the plain screen and clicks only when the trigger shows
// there, and then at the plain screen points. A witness of the game's frame class (the one window the tool
// clicks without a table) under the probe and both points shows grey first, then the trigger. Before the
// start, the same run reads the labels back from the screen.
TEST(PlayPaths, LabelsAsDrawnThenStartWithoutATableClicksTheScreenOnlyOnTheTrigger) {
    Witness witness({300, 350, 640, 660}, RGB(0x80, 0x80, 0x80), true);
    ToolProcess tool;
    ASSERT_TRUE(tool.Ready());
    PumpFor(300);

    {
        SCOPED_TRACE("标签1");
        HWND label = LabelWithText(tool.Window(), L"说明：");
        ASSERT_NE(label, nullptr);
        const LabelInk ink = ReadLabel(label);
        EXPECT_TRUE(ink.foreign.empty()) << "black text on the face and nothing else: " << ink.foreign;
        EXPECT_TRUE(ink.black);
        ASSERT_FALSE(ink.bands.empty());
        EXPECT_LE(ink.bands.front().first, 4) << "text starts at the top";
        EXPECT_LE(ink.leftMost, 3) << "left-aligned";
        // Six lines of text fill more than six lines on screen only by wrapping; a wrapped line is cut near the
        // right edge.
        EXPECT_GE(ink.bands.size(), 8u);
        int nearlyFull = 0;
        for (int right : ink.rightEnd) nearlyFull += right >= ink.width - 24;
        EXPECT_GE(nearlyFull, 3) << "lines broken at the label's width";
    }
    {
        SCOPED_TRACE("标签2");
        HWND label = LabelWithText(tool.Window(), L"扫二维码加作者微信");
        ASSERT_NE(label, nullptr);
        const LabelInk ink = ReadLabel(label);
        EXPECT_TRUE(ink.foreign.empty()) << ink.foreign;
        EXPECT_TRUE(ink.black);
        ASSERT_EQ(ink.bands.size(), 1u) << "one line";
        const int above = ink.bands[0].first, below = ink.height - 1 - ink.bands[0].second;
        EXPECT_LE(std::abs(above - below), 3) << "centred vertically: " << above << " rows above, " << below << " below";
        EXPECT_LE(ink.leftMost, 3) << "left-aligned";
    }

    const std::uint64_t start = tool.PressStart();
    // The worker's read and the tick at 2 s see grey.
    PumpUntil(start + 2900);
    EXPECT_TRUE(witness.Events().empty()) << DescribeEvents(witness.Events(), start);
    ASSERT_TRUE(witness.Show(standin::armedColor));
    ASSERT_LT(GetTickCount64() - start, 3800u) << "the trigger showed too late to tell which tick clicks";
    PumpUntil(start + 5400);
    const std::vector<WitnessEvent>& events = witness.Events();
    const std::string seen = DescribeEvents(events, start);
    ASSERT_EQ(events.size(), 4u) << "two clicks, each a press and a release:" << seen;
    const struct {
        bool press;
        automation::Point at;
        std::int64_t afterMs;
    } expected[] = {{true, firstClickPoint, 4500}, {false, firstClickPoint, 4500},
                    {true, secondClickPoint, 5000}, {false, secondClickPoint, 5000}};
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i + 1) + " of" + seen);
        EXPECT_EQ(events[i].press, expected[i].press);
        EXPECT_EQ(events[i].button, "left");
        EXPECT_EQ(events[i].screen.x, expected[i].at.x);
        EXPECT_EQ(events[i].screen.y, expected[i].at.y);
        EXPECT_NEAR(static_cast<std::int64_t>(events[i].timeMs - start), expected[i].afterMs, tickSlack);
    }
    EXPECT_FALSE(LeftButtonDown());
}

}  // namespace
}  // namespace vesk::test
