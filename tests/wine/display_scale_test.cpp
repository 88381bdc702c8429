// The display scale as Wine gives it: the table's scale at configured DPIs of 96 and 144, and the main window
// drawn at its monitor's DPI. Wine reads the DPI when a program starts, so the checks run in a second copy of
// this program started after the setting.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "app/WindowDpi.h"
#include "automation/core/DisplayScale.h"
#include "automation/win/Play.h"
#include "automation/win/TableScale.h"
#include "recognition/Recognizer.h"
#include "tests/wine/support/LogPixels.h"
#include "harness/StandinTable.h"
#include "runtime/win/WindowStretch.h"
#include "harness/WineTest.h"

namespace vesk {
namespace {

using automation::Scale;
using automation::ScaleLength;

TEST(ConfiguredDpi, TableScaleIsOneAndTheMainWindowFollowsTheDpi) {
    for (const DWORD dpi : {144u, 96u}) {
        SCOPED_TRACE("LogPixels " + std::to_string(dpi));
        test::LogPixelsSetting setting(dpi);
        ASSERT_TRUE(setting.Applied());
        EXPECT_EQ(test::RunThisProgramAt(dpi, L"AtConfiguredDpi.*"), 0u) << "the run's own failures are above";
    }
}

// The pixels of the 96-DPI layout at `dpi`: exactly themselves at 96, within a pixel of the scaled value
// elsewhere.
void ExpectScaled(long seen, long layout, UINT dpi, const char* what) {
    const long exact = layout * static_cast<long>(dpi) / 96;
    if (dpi == 96) {
        EXPECT_EQ(seen, layout) << what;
    } else {
        EXPECT_LE(std::labs(seen - exact), 1) << what << ": " << seen << " for " << layout;
    }
}

class AtConfiguredDpi : public testing::Test {
protected:
    void SetUp() override {
        const auto dpi = test::DpiOfThisRun();
        if (!dpi) GTEST_SKIP() << "started by ConfiguredDpi with Wine's DPI set";
        dpi_ = *dpi;
        // Otherwise nothing below would tell a setting Wine ignored from code that ignores the DPI.
        ASSERT_EQ(SystemDpi(), dpi_) << "Wine did not take the configured DPI";
    }
    UINT dpi_ = 96;
};

// Wine draws every window at its configured DPI and stretches none, so the table is shown as drawn.
TEST_F(AtConfiguredDpi, TheTablesScaleIsOne) {
    test::StandinTable table({.at = {150, 60}, .desktop = false, .armed = false});
    ASSERT_TRUE(table.Ready());
    EXPECT_EQ(automation::TableScale(table.View()), automation::unscaled);
    EXPECT_EQ(automation::TableScale(nullptr), automation::unscaled);
    const automation::Point click = automation::TableOffset(table.View(), automation::firstClickPoint);
    EXPECT_EQ(click.x, 616);
    EXPECT_EQ(click.y, 616);
}

// ---- the table's scale on each Windows, through stand-ins for its DPI functions ----

int stretchPercent = 100;  // how the stand-in functions say the table is shown
UINT monitorDpi = 96;

// Each conversion refuses points outside the window, as Windows' do.
BOOL Inside(HWND window, const POINT* point) {
    RECT r;
    return GetWindowRect(window, &r) && point->x >= r.left && point->x < r.right && point->y >= r.top &&
           point->y < r.bottom;
}
BOOL WINAPI Stretching(HWND window, POINT* point) {
    if (!Inside(window, point)) return FALSE;
    point->x = MulDiv(point->x, 100, stretchPercent);
    point->y = MulDiv(point->y, 100, stretchPercent);
    return TRUE;
}
BOOL WINAPI Identity(HWND window, POINT* point) { return Inside(window, point); }
BOOL WINAPI Refusing(HWND, POINT*) { return FALSE; }
UINT WINAPI Drawn96(HWND) { return 96; }
HRESULT WINAPI MonitorAt(HMONITOR, int, UINT* x, UINT* y) {
    *x = *y = monitorDpi;
    return S_OK;
}

TEST(TableScaleOnEachWindows, FollowsTheStretchThroughTheFunctionsThatWindowsHas) {
    struct Case {
        const char* name;
        DpiFunctions functions;
        int percent;     // stretch the conversions apply
        UINT dpi;        // the monitor's DPI
        UINT expected;   // the scale as a DPI over 96
    };
    auto with = [](GetDpiForWindowFn forWindow, GetDpiForMonitorFn forMonitor, PhysicalToLogicalPointFn perMonitor,
                   PhysicalToLogicalPointFn before81) {
        DpiFunctions f;
        f.dpiForWindow = forWindow;
        f.dpiForMonitor = forMonitor;
        f.physicalToLogical = perMonitor;
        f.physicalToLogicalBefore81 = before81;
        return f;
    };
    const Case cases[] = {
        {"Windows 10 1607 and later at 150 %", with(Drawn96, MonitorAt, Identity, Identity), 100, 144, 144},
        {"Windows 8.1 to 10 1511 at 125 %", with(nullptr, MonitorAt, Stretching, Identity), 125, 120, 120},
        {"Windows 7 and 8.0 at 150 %, stretched", with(nullptr, nullptr, nullptr, Stretching), 150, 144, 144},
        {"Windows 7 and 8.0 at 200 %, stretched", with(nullptr, nullptr, nullptr, Stretching), 200, 192, 192},
        {"Windows 7 at 125 %, not stretched", with(nullptr, nullptr, nullptr, Identity), 100, 120, 96},
        {"Windows 7 and 8.0, the conversion refused", with(nullptr, nullptr, nullptr, Refusing), 150, 144, 96},
        // From 8.1 on PhysicalToLogicalPoint does nothing; the newer functions answer.
        {"Windows 8.1 at 150 %: the old conversion, a no-op there, is not asked", with(nullptr, MonitorAt, Stretching, Identity), 150, 144, 144},
        {"none of them (Vista without composition, or XP)", with(nullptr, nullptr, nullptr, nullptr), 150, 144, 96},
    };
    test::StandinTable table({.at = {150, 60}, .desktop = false, .armed = false});
    ASSERT_TRUE(table.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stretchPercent = c.percent;
        monitorDpi = c.dpi;
        const DpiFunctions* previous = SetStretchDpiFunctions(&c.functions);
        const Scale scale = automation::TableScale(table.View());
        EXPECT_EQ(automation::TableScale(nullptr), automation::unscaled);
        SetStretchDpiFunctions(previous);
        EXPECT_EQ(scale, automation::ScaleFromDpi(c.expected, 96));
        // The probe's layout point (224, 425) at 150 % is the physical (336, 638) the tool reads.
        if (c.expected == 144) {
            const automation::Point probe = automation::LayoutToScreen({0, 0}, {224, 425}, scale);
            EXPECT_EQ(probe.x, 336);
            EXPECT_EQ(probe.y, 638);
        }
    }
}

struct Layout {
    const char* name;
    long left, top, width, height;
};
const Layout controls[] = {{"按钮3", 23, 9, 88, 40},   {"按钮1", 144, 8, 88, 40},    {"按钮2", 272, 8, 88, 40},
                           {"标签1", 8, 65, 360, 170}, {"标签2", 112, 248, 144, 24}, {"图片框1", 108, 280, 152, 136}};

TEST_F(AtConfiguredDpi, MainWindowSizesFontsAndPicture) {
    recognizer = new 识图1类;
    automation::Play play;
    std::unique_ptr<Form> form = Form::Load(MainFormDescription(play), GetModuleHandleW(nullptr));
    ASSERT_NE(form, nullptr);
    SetWindowPos(form->Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    test::PumpFor(300);
    EXPECT_EQ(DpiOfWindow(form->Window()), dpi_);

    RECT outer;
    GetWindowRect(form->Window(), &outer);
    ExpectScaled(outer.right - outer.left, 379, dpi_, "outer width");
    ExpectScaled(outer.bottom - outer.top, 473, dpi_, "outer height");
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2) << "centred";
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2) << "centred";

    for (const Layout& c : controls) {
        HWND control = form->Control(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(HWND_DESKTOP, form->Window(), reinterpret_cast<POINT*>(&r), 2);
        ExpectScaled(r.left, c.left, dpi_, c.name);
        ExpectScaled(r.top, c.top, dpi_, c.name);
        ExpectScaled(r.right - r.left, c.width, dpi_, c.name);
        ExpectScaled(r.bottom - r.top, c.height, dpi_, c.name);
    }
    for (const char* label : {"标签1", "标签2"}) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Control(label), WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_EQ(font.lfHeight, -ScaleLength(16, ScaleFor(dpi_))) << label;
    }
    // Wine makes its stock fonts for the configured DPI, so the buttons keep the stock font at any DPI.
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(form->Control("按钮1"), WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));

    // The picture fills its natural size times the scale and leaves the rest of the box to the button face.
    HWND box = form->Control("图片框1");
    RedrawWindow(form->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::PumpFor(200);
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    HDC screen = GetDC(nullptr);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int pictureWidth = ScaleLength(139, ScaleFor(dpi_)), pictureHeight = ScaleLength(129, ScaleFor(dpi_));
    const int boxWidth = ScaleLength(152, ScaleFor(dpi_));
    const auto drawn = [&](int x, int y) { return GetPixel(screen, origin.x + x, origin.y + y) != face; };
    int drawnOutsideTheNaturalSize = 0, drawnRightOfThePicture = 0;
    for (int y = 0; y < pictureHeight; y += 2) {
        for (int x = 139; x < pictureWidth; ++x) drawnOutsideTheNaturalSize += drawn(x, y);
        for (int x = pictureWidth + 1; x < boxWidth; ++x) drawnRightOfThePicture += drawn(x, y);
    }
    ReleaseDC(nullptr, screen);
    if (dpi_ == 96) {
        EXPECT_EQ(drawnOutsideTheNaturalSize, 0);
    } else {
        EXPECT_GT(drawnOutsideTheNaturalSize, (pictureWidth - 139) * pictureHeight / 2 / 4) << "picture not stretched";
    }
    EXPECT_EQ(drawnRightOfThePicture, 0);

    form.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    delete recognizer;
    recognizer = nullptr;
}

// Moved to a monitor of 150 % and back, the window re-lays itself out from the 96-DPI description.
TEST(MainWindowDpiChange, FollowsAMoveToAnotherMonitorAndBack) {
    recognizer = new 识图1类;
    automation::Play play;
    std::unique_ptr<Form> form = Form::Load(MainFormDescription(play), GetModuleHandleW(nullptr));
    ASSERT_NE(form, nullptr);
    const UINT start = DpiOfWindow(form->Window());
    RECT before;
    GetWindowRect(form->Window(), &before);
    for (const UINT dpi : {start * 3 / 2, start}) {
        SCOPED_TRACE("to " + std::to_string(dpi) + " DPI");
        const int width = ScaleLength(379, ScaleFor(dpi)), height = ScaleLength(473, ScaleFor(dpi));
        RECT suggested{40, 30, 40 + width, 30 + height};
        SendMessageW(form->Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT outer;
        GetWindowRect(form->Window(), &outer);
        EXPECT_EQ(outer.left, 40);
        EXPECT_EQ(outer.right - outer.left, width);
        EXPECT_EQ(outer.bottom - outer.top, height);
        for (const Layout& c : controls) {
            RECT r;
            GetWindowRect(form->Control(c.name), &r);
            MapWindowPoints(HWND_DESKTOP, form->Window(), reinterpret_cast<POINT*>(&r), 2);
            EXPECT_EQ(r.left, ScaleLength(c.left, ScaleFor(dpi))) << c.name;
            EXPECT_EQ(r.top, ScaleLength(c.top, ScaleFor(dpi))) << c.name;
            EXPECT_EQ(r.right, ScaleLength(c.left + c.width, ScaleFor(dpi))) << c.name;
            EXPECT_EQ(r.bottom, ScaleLength(c.top + c.height, ScaleFor(dpi))) << c.name;
        }
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Control("标签1"), WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        EXPECT_EQ(font.lfHeight, -ScaleLength(16, ScaleFor(dpi)));
        LOGFONTW stock{}, button{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Control("按钮1"), WM_GETFONT, 0, 0)), sizeof button,
                   &button);
        EXPECT_EQ(button.lfHeight, MulDiv(stock.lfHeight, static_cast<int>(dpi), static_cast<int>(start)));
    }
    form.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    delete recognizer;
    recognizer = nullptr;
}

}  // namespace
}  // namespace vesk
