// Every GDI and window call of capture, the text overlay, the picture and the main window made to fail in
// turn: each path gives its refusal, and whatever it made before the failure is released.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/Form.h"
#include "app/MainForm.h"
#include "automation/win/Play.h"
#include "app/Picture.h"
#include "recognition/Recognizer.h"
#include "recognition/win/Capture.h"
#include "recognition/win/TextOverlay.h"
#include "runtime/win/GdiCalls.h"
#include "tests/wine/support/FailingGdi.h"
#include "harness/WineTest.h"

namespace vesk::test {
namespace {

using Log = std::vector<std::string>;

std::string Show(const Log& log) {
    std::string out;
    for (const std::string& call : log) out += call + " ";
    return out;
}

void ExpectAllReleased(const FailingGdi& gdi) {
    EXPECT_EQ(gdi.Made(), gdi.Released()) << Show(gdi.Log());
    for (const std::string& problem : gdi.Problems()) ADD_FAILURE() << problem << " in " << Show(gdi.Log());
    for (HWND window : gdi.Windows()) EXPECT_FALSE(IsWindow(window)) << "a window outlived the run";
}

// Runs `path` once with nothing failing, which gives the number of calls that can fail, then once for each
// of them failing. `check` sees the stand-in after every run; the normal run's log comes back.
Log ForEachFailure(const char* name, const std::function<void()>& path,
                   const std::function<void(const FailingGdi&)>& check) {
    Log normal;
    int calls = 0;
    {
        FailingGdi none;
        path();
        calls = none.Calls();
        normal = none.Log();
        check(none);
        ExpectAllReleased(none);
    }
    EXPECT_GT(calls, 0);
    std::printf("# %s: %d calls that can fail, each made to fail in a run of its own\n", name, calls);
    for (int failAt = 1; failAt <= calls; ++failAt) {
        FailingGdi failing(failAt);
        path();
        SCOPED_TRACE(testing::Message() << "call " << failAt << " (" << failing.Failed() << ") failing");
        EXPECT_FALSE(failing.Failed().empty()) << "the call never came";
        check(failing);
        ExpectAllReleased(failing);
    }
    return normal;
}

std::uint32_t Field32(const Bytes& image, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, image.data() + at, 4);
    return v;
}

bool IsHeaderOnly(const Bytes& image) {
    if (image.size() != 54) return false;
    for (std::size_t at = 18; at < 54; at += 4)
        if (Field32(image, at) != 0) return false;
    return image[0] == 'B' && image[1] == 'M' && Field32(image, 2) == 54 && Field32(image, 10) == 54 &&
           Field32(image, 14) == 40;
}

// A plain window of the test's own to capture and to draw on.
class Target : public testing::Test {
protected:
    void SetUp() override {
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"VeskGdiFailureTarget";
            return RegisterClassW(&wc);
        }();
        window_ = CreateWindowExW(0, reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(atom)), L"target",
                                  WS_OVERLAPPEDWINDOW, 50, 50, 160, 120, nullptr, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        UpdateWindow(window_);
        PumpFor(100);
    }
    void TearDown() override { DestroyWindow(window_); }
    HWND window_ = nullptr;
};

TEST(GdiFailures, ScreenCaptureGivesTheHeaderOnlyImage) {
    // 300 rows: three bands, so that every call of the copy loop fails once in a later band too.
    constexpr int width = 50, height = 300;
    Bytes image;
    const Log normal = ForEachFailure("screen capture",
        [&] { image = recognition::CaptureScreenRegion(10, 10, width, height, std::nullopt); },
        [&](const FailingGdi& gdi) {
            if (gdi.Failed().empty()) {
                EXPECT_EQ(image.size(), 54u + 152u * height);   // rows of 150 bytes padded to 152
                EXPECT_EQ(Field32(image, 18), std::uint32_t(width));
            } else {
                EXPECT_TRUE(IsHeaderOnly(image)) << image.size() << " bytes";
            }
        });
    const Log band = {"SelectObject", "BitBlt", "SelectObject", "GetDIBits"};
    Log want = {"GetDC", "CreateCompatibleDC", "CreateDIBSection"};
    for (int i = 0; i < 3; ++i) want.insert(want.end(), band.begin(), band.end());
    want.insert(want.end(), {"DeleteObject", "DeleteDC", "ReleaseDC"});
    EXPECT_EQ(normal, want);
}

TEST_F(Target, WindowCaptureIsEmptyAndItsPixelMinusOne) {
    const auto depth = [] { return std::int16_t{32}; };
    Bytes image;
    const Log normal = ForEachFailure("window capture",
        [&] { image = recognition::CaptureWindowRegion(window_, 0, 0, 0, 0, false, depth); },
        [&](const FailingGdi& gdi) {
            if (gdi.Failed().empty()) {
                RECT client{};
                GetClientRect(window_, &client);
                EXPECT_EQ(Field32(image, 18), std::uint32_t(client.right));
                EXPECT_EQ(Field32(image, 22), std::uint32_t(client.bottom));
            } else {
                EXPECT_TRUE(image.empty()) << image.size() << " bytes";
            }
        });
    // Deselect before delete, each bitmap before its DC, the screen DC last.
    const Log want = {"GetDC",        "CreateCompatibleDC", "CreateCompatibleBitmap", "SelectObject", "PrintWindow",
                      "CreateCompatibleDC", "CreateCompatibleBitmap", "SelectObject", "PatBlt", "BitBlt",
                      "SelectObject", "DeleteObject", "DeleteDC", "GetObjectA", "GetDIBits", "GetDIBits",
                      "SelectObject", "DeleteObject", "DeleteDC", "ReleaseDC"};
    EXPECT_EQ(normal, want);

    识图1类 recognizer;
    recognition::Color pixel = 0;
    ForEachFailure("window pixel", [&] { pixel = recognizer.GetWindowPixelColor(window_, 0, 1); },
                   [&](const FailingGdi& gdi) {
                       EXPECT_EQ(pixel == recognition::noPixel, !gdi.Failed().empty());
                   });
}

// The pixel that play reads every two seconds: no screen DC, no pixel.
TEST(GdiFailures, ScreenPixelIsMinusOne) {
    识图1类 recognizer;
    recognition::Color pixel = 0;
    const Log normal = ForEachFailure("screen pixel", [&] { pixel = recognizer.GetPixelColor(5, 5); },
                                      [&](const FailingGdi& gdi) {
                                          EXPECT_EQ(pixel == recognition::noPixel, !gdi.Failed().empty());
                                      });
    EXPECT_EQ(normal, (Log{"GetDC", "ReleaseDC"}));
}

TEST_F(Target, TextOverlayDrawsNothingOnceAStepFails) {
    const Log normal = ForEachFailure("text overlay",
        [&] { recognition::DrawTextOverlay(window_, 5, 5, "Vesk", recognition::TextStyle{}); },
        [&](const FailingGdi& gdi) {
            const Log log = gdi.Log();
            const auto failed = std::find_if(log.begin(), log.end(), [](const std::string& c) { return c[0] == '!'; });
            // Drawing happens only when every step before it went through.
            const bool drew = std::find(log.begin(), log.end(), "TextOutW") != log.end();
            EXPECT_EQ(drew, failed == log.end() || std::find(log.begin(), failed, "TextOutW") != failed);
            // The mode and the colour are put back exactly when they were changed.
            for (const std::string name : {"SetBkMode", "SetTextColor"}) {
                Log attempts;
                for (const std::string& call : log)
                    if (call == name || call == "!" + name) attempts.push_back(call);
                const bool changed = !attempts.empty() && attempts.front() == name;
                EXPECT_EQ(attempts.size(), changed ? 2u : std::min<std::size_t>(attempts.size(), 1)) << name;
            }
        });
    const Log want = {"GetDC",     "CreateFontIndirectW", "SelectObject", "SetBkMode",    "SetTextColor", "TextOutW",
                      "SetBkMode", "SetTextColor",        "SelectObject", "DeleteObject", "ReleaseDC"};
    EXPECT_EQ(normal, want);
}

RgbaImage SmallImage() {
    RgbaImage image;
    image.width = 3;
    image.height = 2;
    image.rgba.assign(3 * 2 * 4, 0xFF);
    return image;
}

TEST(GdiFailures, PictureBitmapIsNullAndPaintingFalse) {
    HBITMAP bitmap = nullptr;
    ForEachFailure("picture bitmap", [&] { bitmap = BlendOver(SmallImage(), RGB(240, 240, 240)); },
                   [&](const FailingGdi& gdi) {
                       EXPECT_EQ(bitmap == nullptr, !gdi.Failed().empty());
                       if (bitmap) {
                           vesk::gdi.deleteObject(bitmap);   // ours to release, as the form releases its pictures
                           bitmap = nullptr;
                       }
                   });

    // Painting goes into a memory DC of the test's own, made outside the stand-in.
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 20, 20);
    HGDIOBJ previous = SelectObject(target, canvas);
    HBITMAP picture = BlendOver(SmallImage(), RGB(240, 240, 240));
    ASSERT_NE(picture, nullptr);
    const RECT box{0, 0, 20, 20};
    bool drawn = false;
    const Log normal = ForEachFailure("picture painting", [&] { drawn = DrawPicture(target, picture, box); },
                                      [&](const FailingGdi& gdi) { EXPECT_EQ(drawn, gdi.Failed().empty()); });
    EXPECT_EQ(normal, (Log{"GetObjectW", "CreateCompatibleDC", "SelectObject", "BitBlt", "SelectObject", "DeleteDC"}));
    DeleteObject(picture);
    SelectObject(target, previous);
    DeleteObject(canvas);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
}

// Whatever of the form's making fails, Load answers null, which stops the program with its error box. The
// picture box paints while the window is shown; a failure there leaves the box without its picture only.
TEST(GdiFailures, MainWindowThatCannotBeMadeLoadsAsNull) {
    const std::set<std::string> ofTheForm = {"RegisterClassExW", "CreateFontIndirectW", "CreateWindowExW",
                                             "CreateDIBSection"};
    bool loaded = false;
    const Log normal = ForEachFailure("main window",
        [&] {
            automation::Play play;
            std::unique_ptr<Form> form = Form::Load(MainFormDescription(play), GetModuleHandleW(nullptr));
            loaded = form != nullptr;
            form.reset();
            // The classes are registered once per process; unregistered, every run makes them anew.
            UnregisterClassW(L"VeskAutoPlayForm", GetModuleHandleW(nullptr));
            UnregisterClassW(L"VeskAutoPlayPicture", GetModuleHandleW(nullptr));
        },
        [&](const FailingGdi& gdi) { EXPECT_EQ(loaded, !ofTheForm.count(gdi.Failed())) << Show(gdi.Log()); });
    const auto count = [&](const char* name) { return std::count(normal.begin(), normal.end(), name); };
    EXPECT_EQ(count("RegisterClassExW"), 2);
    EXPECT_EQ(count("CreateFontIndirectW"), 1);
    EXPECT_EQ(count("CreateWindowExW"), 7);   // the window, three buttons, two labels, the picture box
    EXPECT_EQ(count("CreateDIBSection"), 1);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no run may end the program";
}

}  // namespace
}  // namespace vesk::test
