// Parking windows of our own off the screen through 识图1类 and putting them back, with the parked-window list.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "recognition/Recognizer.h"
#include "recognition/core/ParkedWindowRegistry.h"
#include "runtime/win/Runtime.h"

namespace {

using vesk::识图1类;
using vesk::recognition::ParkedWindowRecord;
namespace rec = vesk::recognition;

// Parks real windows with ParkWindow(window), puts them back with ParkWindow(window, true), and
// checks the returned bool, the window's screen rectangle and the records in rec::parkedWindows.
// That list is shared global state, so the fixture creates it before a test and releases it
// afterwards. Windows given to Track are destroyed at the end of the test, also when an ASSERT
// leaves it early. The default rectangle has its corner at (120, 80) and ends at right 320, bottom
// 180.
constexpr int startLeft = 120, startTop = 80, startWidth = 200, startHeight = 100;

// Records keep a handle as a 32-bit integer, so a window is narrowed the same way before the two
// are compared. Windows keeps the significant part of a window handle in the low 32 bits, so a
// 64-bit build loses nothing.
std::int32_t HandleValue(HWND window) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window)); }

const wchar_t* PlainClass() {
    // The static initialiser registers the class once per process; registering the same name again
    // would fail and give atom 0.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"VeskParkingTestWindow";
        return RegisterClassW(&wc);
    }();
    // CreateWindowExW takes an atom in the low word, with zeros above it, in place of a class
    // name.
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(atom));
}

// The default style lacks WS_VISIBLE, so such a window stays hidden until ShowWindow. With
// WS_CHILD the last argument is the parent; with WS_POPUP it is the owner.
HWND MakeWindow(int left = startLeft, int top = startTop, DWORD style = WS_POPUP, HWND parent = nullptr) {
    return CreateWindowExW(0, PlainClass(), L"parking", style, left, top, startWidth, startHeight, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The result is in screen coordinates, for a child window too, and stays all zero if the call
// fails.
RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::vector<std::int32_t> ParkedHandles() {
    std::vector<std::int32_t> handles;
    for (const ParkedWindowRecord& r : rec::parkedWindows->Records()) handles.push_back(r.handle);
    return handles;
}

class Parking : public ::testing::Test {
protected:
    void SetUp() override { rec::CreateParkedWindows(); }
    void TearDown() override {
        // Destroying a window takes its children and the windows it owns with it, so handles
        // tracked after their parent can be dead by now; the IsWindow check skips them.
        for (HWND w : windows_)
            if (IsWindow(w)) DestroyWindow(w);
        rec::ReleaseParkedWindows();
    }
    HWND Track(HWND window) {
        windows_.push_back(window);
        return window;
    }

    识图1类 recognizer_;
    std::vector<HWND> windows_;
};

TEST_F(Parking, ParkAndRestoreKeepTheWindowsState) {
    struct Case {
        const char* name;
        int show;   // -1: never shown
        bool visible, minimized;
    };
    const Case cases[] = {
        {"normal", SW_SHOWNOACTIVATE, true, false},
        {"minimised", SW_MINIMIZE, true, true},
        {"hidden", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = Track(MakeWindow());
        if (c.show >= 0) ShowWindow(window, c.show);
        // Checked before parking, so that a show command without effect cannot turn this into a
        // second copy of another case.
        ASSERT_EQ(IsIconic(window) != 0, c.minimized);

        ASSERT_TRUE(recognizer_.ParkWindow(window));
        ASSERT_EQ(rec::parkedWindows->Records().size(), 1u);
        const ParkedWindowRecord record = rec::parkedWindows->Records()[0];
        EXPECT_EQ(record.handle, HandleValue(window));
        EXPECT_EQ(record.wasVisible != 0, c.visible);
        EXPECT_EQ(record.wasMinimized != 0, c.minimized);
        // For the minimised window too, the record holds the normal position, not the place
        // GetWindowRect reports while it is an icon.
        EXPECT_EQ(record.left, startLeft);
        EXPECT_EQ(record.top, startTop);
        // Parked: shown, restored, its corner just past the screen's, its size kept, and still capturable.
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_FALSE(IsIconic(window));
        const RECT parked = WindowRect(window);
        EXPECT_EQ(parked.left, vesk::ScreenWidth());
        EXPECT_EQ(parked.top, vesk::ScreenHeight());
        EXPECT_EQ(parked.right - parked.left, startWidth);
        EXPECT_EQ(parked.bottom - parked.top, startHeight);
        EXPECT_FALSE(recognizer_.CaptureWindow(window).empty());

        ASSERT_TRUE(recognizer_.ParkWindow(window, true));
        EXPECT_TRUE(rec::parkedWindows->Records().empty());
        EXPECT_EQ(IsWindowVisible(window) != 0, c.visible);
        EXPECT_EQ(IsIconic(window) != 0, c.minimized);
        // A minimised window's rectangle is that of its icon, so it has to be opened before the
        // position can be compared.
        if (c.minimized) ShowWindow(window, SW_RESTORE);
        const RECT back = WindowRect(window);
        EXPECT_EQ(back.left, startLeft);
        EXPECT_EQ(back.top, startTop);
        EXPECT_EQ(back.right - back.left, startWidth);
        EXPECT_EQ(back.bottom - back.top, startHeight);
    }
}

TEST_F(Parking, AWindowIsParkedOnce) {
    HWND window = Track(MakeWindow());
    ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(recognizer_.ParkWindow(window));
    // A second record would take the off-screen corner as the place to go back to, and the
    // original (120, 80) would be lost.
    EXPECT_FALSE(recognizer_.ParkWindow(window));
    EXPECT_EQ(ParkedHandles(), std::vector<std::int32_t>{HandleValue(window)});
    // Refused: the window stays parked where the first call put it.
    EXPECT_EQ(WindowRect(window).left, vesk::ScreenWidth());
}

TEST_F(Parking, RestoringAWindowThatIsNotParkedIsRefused) {
    HWND window = Track(MakeWindow());
    ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_FALSE(recognizer_.ParkWindow(window, true));
    EXPECT_EQ(WindowRect(window).left, startLeft);
    EXPECT_TRUE(rec::parkedWindows->Records().empty());
}

// The three windows start at different corners, so a mix-up of records would show. Taking b out of
// {a, b, c} leaves {a, c}, and taking out the last entry then leaves {a}.
TEST_F(Parking, RestoringOneOfSeveralLeavesTheOthersInOrder) {
    HWND a = Track(MakeWindow(10, 10)), b = Track(MakeWindow(20, 200)), c = Track(MakeWindow(30, 400));
    for (HWND w : {a, b, c}) {
        ShowWindow(w, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(recognizer_.ParkWindow(w));
    }
    ASSERT_TRUE(recognizer_.ParkWindow(b, true));
    EXPECT_EQ(ParkedHandles(), (std::vector<std::int32_t>{HandleValue(a), HandleValue(c)}));
    EXPECT_EQ(WindowRect(b).left, 20);
    EXPECT_EQ(WindowRect(b).top, 200);
    EXPECT_EQ(WindowRect(a).left, vesk::ScreenWidth());
    ASSERT_TRUE(recognizer_.ParkWindow(c, true));
    EXPECT_EQ(WindowRect(c).top, 400);
    EXPECT_EQ(ParkedHandles(), std::vector<std::int32_t>{HandleValue(a)});
}

TEST_F(Parking, AWindowResizedWhileParkedComesBackAtItsNewSize) {
    HWND window = Track(MakeWindow());
    ShowWindow(window, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(recognizer_.ParkWindow(window));
    // SWP_NOMOVE makes the two zeros count for nothing: only the size changes, to 321 x 123. The
    // restore must take the position from the record but the size from the window as it is now.
    SetWindowPos(window, nullptr, 0, 0, 321, 123, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(recognizer_.ParkWindow(window, true));
    const RECT back = WindowRect(window);
    EXPECT_EQ(back.left, startLeft);
    EXPECT_EQ(back.top, startTop);
    EXPECT_EQ(back.right - back.left, 321);
    EXPECT_EQ(back.bottom - back.top, 123);
}

TEST_F(Parking, AWindowDestroyedWhileParkedLeavesTheList) {
    // The window gone is left untracked because the test destroys it itself.
    HWND kept = Track(MakeWindow()), gone = MakeWindow(50, 50);
    ShowWindow(kept, SW_SHOWNOACTIVATE);
    ShowWindow(gone, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(recognizer_.ParkWindow(gone));
    ASSERT_TRUE(recognizer_.ParkWindow(kept));
    DestroyWindow(gone);
    // False because there is no window to put back, yet the record goes: {gone, kept} becomes
    // {kept}. The second call below is false because the handle is no longer listed, and it must
    // leave kept alone.
    EXPECT_FALSE(recognizer_.ParkWindow(gone, true));
    EXPECT_EQ(ParkedHandles(), std::vector<std::int32_t>{HandleValue(kept)});
    EXPECT_FALSE(recognizer_.ParkWindow(gone, true));
    EXPECT_EQ(ParkedHandles(), std::vector<std::int32_t>{HandleValue(kept)});
}

// A handle that names no window has no parent either: it is listed with nothing known, and restoring it
// takes it off the list and answers false.
TEST_F(Parking, AHandleOfNoWindowIsListedAndDroppedAgain) {
    HWND gone = MakeWindow();
    DestroyWindow(gone);
    EXPECT_TRUE(recognizer_.ParkWindow(gone));
    ASSERT_EQ(rec::parkedWindows->Records().size(), 1u);
    EXPECT_EQ(rec::parkedWindows->Records()[0], (ParkedWindowRecord{HandleValue(gone), 0, 0, 0, 0}));
    EXPECT_FALSE(recognizer_.ParkWindow(gone, true));
    EXPECT_TRUE(rec::parkedWindows->Records().empty());
}

// An already parked top window keeps the list at one entry, so both a wrongly added record and a
// wrongly removed one would show. Neither direction of ParkWindow may touch the child or the owned
// pop-up.
TEST_F(Parking, WindowsWithAParentOrOwnerAreRefused) {
    HWND top = Track(MakeWindow());
    ShowWindow(top, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(recognizer_.ParkWindow(top));
    struct Case {
        const char* name;
        HWND window;
    };
    const Case cases[] = {
        {"child", Track(MakeWindow(5, 5, WS_CHILD | WS_VISIBLE, top))},
        {"owned pop-up", Track(MakeWindow(5, 5, WS_POPUP | WS_VISIBLE, top))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Measured, not taken from the 5 passed in: a child's position is relative to its parent,
        // which is parked off the screen by now.
        const RECT before = WindowRect(c.window);
        EXPECT_FALSE(recognizer_.ParkWindow(c.window));
        EXPECT_FALSE(recognizer_.ParkWindow(c.window, true));
        EXPECT_EQ(WindowRect(c.window).left, before.left);
        EXPECT_EQ(ParkedHandles(), std::vector<std::int32_t>{HandleValue(top)});
    }
}

TEST_F(Parking, WithoutTheListNothingIsParked) {
    HWND window = Track(MakeWindow());
    ShowWindow(window, SW_SHOWNOACTIVATE);
    rec::ReleaseParkedWindows();
    EXPECT_FALSE(recognizer_.ParkWindow(window));
    EXPECT_EQ(WindowRect(window).left, startLeft);
    // Puts the list back, so that TearDown releases one here as it does after the other tests.
    rec::CreateParkedWindows();
}

}  // namespace
