// Text drawn over a window of ours and over the screen through 识图1类, read back from the screen; the font's fields.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "recognition/Recognizer.h"
#include "recognition/win/TextOverlay.h"
#include "harness/WineTest.h"

namespace {

using vesk::Bytes;
using vesk::Text;
using vesk::识图1类;
using vesk::recognition::OverlayFont;
using vesk::recognition::TextStyle;

constexpr int clientWidth = 200, clientHeight = 60;
const Text sample = "Vesk 1234";

TEST(OverlayFont, FieldsFollowTheStyle) {
    struct Case {
        const char* name;
        TextStyle style;
        LONG height, weight;
        BYTE italic, underline;
        std::string face;   // GBK bytes
    };
    // Longer than LF_FACESIZE, which is 32 with the terminator, so it has to be cut.
    const std::string longName(40, 'F');
    // One character of two GBK bytes. After 30 letters it would fill bytes 31 and 32 and cross the
    // cut at 31; after 29 it ends exactly there and fits.
    const Text song = "宋";
    // Starts from the default style and changes a single field, so each case differs from the
    // defaults in one thing.
    auto with = [](auto change) {
        TextStyle style;
        change(style);
        return style;
    };
    // Bold counts only when it is exactly 1 and then gives weight 900, while any nonzero italic or
    // underline, such as 7 or -1, is stored as 1.
    const Case cases[] = {
        {"defaults", {}, 16, 0, 0, 0, "宋体"},
        {"size", with([&](TextStyle& s) { s.size = 30; }), 30, 0, 0, 0, "宋体"},
        {"bold 1", with([&](TextStyle& s) { s.bold = 1; }), 16, 900, 0, 0, "宋体"},
        {"bold 2 is not bold", with([&](TextStyle& s) { s.bold = 2; }), 16, 0, 0, 0, "宋体"},
        {"bold -1 is not bold", with([&](TextStyle& s) { s.bold = -1; }), 16, 0, 0, 0, "宋体"},
        {"italic nonzero", with([&](TextStyle& s) { s.italic = 7; }), 16, 0, 1, 0, "宋体"},
        {"underline nonzero", with([&](TextStyle& s) { s.underline = -1; }), 16, 0, 0, 1, "宋体"},
        {"long face cut at 31 bytes", with([&](TextStyle& s) { s.fontName = longName; }), 16, 0, 0, 0,
         longName.substr(0, 31)},
        {"two-byte character across the cut is left out",
         with([&](TextStyle& s) { s.fontName = std::string(30, 'a') + song; }), 16, 0, 0, 0,
         std::string(30, 'a')},
        {"two-byte character ending at the cut is kept",
         with([&](TextStyle& s) { s.fontName = std::string(29, 'a') + song; }), 16, 0, 0, 0,
         std::string(29, 'a') + song},
        {"empty face stays empty", with([&](TextStyle& s) { s.fontName = ""; }), 16, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LOGFONTA font = OverlayFont(c.style);
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWidth, 0);
        EXPECT_EQ(font.lfEscapement, 0);
        EXPECT_EQ(font.lfOrientation, 0);
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        EXPECT_EQ(font.lfUnderline, c.underline);
        EXPECT_EQ(font.lfStrikeOut, 0);
        EXPECT_EQ(font.lfCharSet, 134);
        EXPECT_EQ(font.lfOutPrecision, 0);
        EXPECT_EQ(font.lfClipPrecision, 0);
        EXPECT_EQ(font.lfQuality, 0);
        EXPECT_EQ(font.lfPitchAndFamily, 0);
        // The length is bounded by the array's size, so a name without a terminator would fail the
        // comparison instead of being read past its end.
        EXPECT_EQ(std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)), c.face);
        EXPECT_EQ(font.lfFaceName[LF_FACESIZE - 1], '\0');
    }
}

const wchar_t* WhiteClass() {
    // The white class brush lets DefWindowProcW erase the window to plain white, and nothing else
    // is painted. Any pixel that isn't white must therefore come from the text under test.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"VeskOverlayTestWindow";
        return RegisterClassW(&wc);
    }();
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(atom));
}

struct Rgb {
    int r, g, b;
};

// The pixels of a 24-bit capture that match `wanted`, counted from the top-left.
int CountPixels(const Bytes& image, const std::function<bool(int x, int y, Rgb)>& wanted) {
    // Two bytes of each size are enough for anything below 65536. The image is taken to be 24-bit
    // without a check, which holds for CaptureScreen. A header-only image has size 0 x 0 and
    // counts as 0.
    const int width = image[18] | image[19] << 8, height = image[22] | image[23] << 8;
    const int stride = (width * 3 + 3) / 4 * 4;
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom-up and pixels as blue, green, red, so the row is mirrored
            // here and the channels are swapped in the call below.
            const std::uint8_t* p = image.data() + 54 + (height - 1 - y) * stride + x * 3;
            if (wanted(x, y, {p[2], p[1], p[0]})) ++count;
        }
    return count;
}

bool IsWhite(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

// Text is drawn straight onto the window, which doesn't remember it, so a repaint wipes it. Tests
// draw, wait for the ink to settle on the screen, then examine a fresh capture; one that draws
// several times has to call Repaint in between.
class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = CreateWindowExW(0, WhiteClass(), L"overlay", WS_POPUP, 100, 100, clientWidth, clientHeight, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        Repaint();
    }
    void TearDown() override { DestroyWindow(window_); }

    Bytes Screen() { return recognizer_.CaptureScreen(0, 0, 0, 0, window_); }
    int Inked() {
        return CountPixels(Screen(), [](int, int, Rgb c) { return !IsWhite(c); });
    }
    // Wipes earlier text and waits until the screen shows the clean window.
    void Repaint() {
        // TRUE asks for the background to be erased as well, and that is what removes the text;
        // UpdateWindow then makes it happen at once.
        InvalidateRect(window_, nullptr, TRUE);
        UpdateWindow(window_);
        ASSERT_TRUE(vesk::test::WaitUntil([&] { return Inked() == 0; }, 5000));
    }
    // The count of inked pixels once Wine has flushed the drawing to the screen and it has settled.
    int InkedAfterDrawing() {
        // The count has settled when two readings in a row are equal and above zero: 0, 0, 85,
        // 140, 140 ends at the fifth. Starting last at -1 keeps the first reading from matching.
        // If no ink appears, the wait runs out after 3 seconds and the answer is 0.
        int last = -1, now = 0;
        vesk::test::WaitUntil([&] {
            now = Inked();
            const bool settled = now > 0 && now == last;
            last = now;
            return settled;
        }, 3000);
        return now;
    }

    识图1类 recognizer_;
    HWND window_ = nullptr;
};

TEST_F(Overlay, DefaultsDrawRedTextAtTheClientPoint) {
    recognizer_.DrawTextOnWindow(window_, 20, 10, sample);
    ASSERT_GT(InkedAfterDrawing(), 20);
    const Bytes image = Screen();
    // Red over white, smoothed or not: red stays full and green equals blue.
    EXPECT_EQ(CountPixels(image, [](int, int, Rgb c) { return !IsWhite(c) && !(c.r == 255 && c.g == c.b); }), 0);
    // At least some pixels must be pure red, as the check above would also accept very pale ones.
    EXPECT_GT(CountPixels(image, [](int, int, Rgb c) { return c.r == 255 && c.g == 0 && c.b == 0; }), 0);
    // The given point is the upper left limit of the text: no ink may appear left of x = 20 or
    // above y = 10.
    EXPECT_EQ(CountPixels(image, [](int x, int y, Rgb c) { return !IsWhite(c) && (x < 20 || y < 10); }), 0);
    // Transparent background: the white around the glyphs is left as it was, not filled.
    EXPECT_GT(CountPixels(image, [](int x, int y, Rgb c) { return IsWhite(c) && x >= 20 && y >= 10 && y < 26; }),
              0);
}

TEST_F(Overlay, ColorIsTheGivenOneWithItsTopByteIgnored) {
    // In a COLORREF the low byte is red, so 0x00FF0000 is blue. A top byte of 1 would make GDI
    // read the value as a palette index, so it has to be dropped for both values to give the same
    // blue.
    for (const vesk::recognition::Color color : {0x00FF0000u, 0x01FF0000u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << color);
        // Clears the text of the previous round, whose ink would otherwise pass for this round's.
        Repaint();
        recognizer_.DrawTextOnWindow(window_, 5, 5, sample, color);
        ASSERT_GT(InkedAfterDrawing(), 20);
        EXPECT_EQ(CountPixels(Screen(), [](int, int, Rgb c) { return !IsWhite(c) && !(c.b == 255 && c.r == c.g); }),
                  0);
    }
}

TEST_F(Overlay, StyleChangesTheInk) {
    // The plain text sets the measure. The cases below use the same point and the same words, so
    // only the style can change the count.
    recognizer_.DrawTextOnWindow(window_, 5, 5, sample);
    const int plain = InkedAfterDrawing();
    ASSERT_GT(plain, 20);
    struct Case {
        const char* name;
        std::function<void()> draw;
        int sign;   // compared with the plain text: +1 more ink, 0 the same
    };
    // The draws are stored as functions and not run here, because each has to wait for the Repaint
    // in the loop. Empty arguments leave a setting at its default.
    const Case cases[] = {
        {"bold 1", [&] { recognizer_.DrawTextOnWindow(window_, 5, 5, sample, {}, {}, {}, 1); }, +1},
        {"bold 2 is plain", [&] { recognizer_.DrawTextOnWindow(window_, 5, 5, sample, {}, {}, {}, 2); }, 0},
        {"underlined", [&] { recognizer_.DrawTextOnWindow(window_, 5, 5, sample, {}, {}, {}, {}, {}, 1); }, +1},
        {"size 32", [&] { recognizer_.DrawTextOnWindow(window_, 5, 5, sample, {}, 32); }, +1},
        {"size 16 and face given as the defaults", [&] {
             recognizer_.DrawTextOnWindow(window_, 5, 5, sample, 255, 16, Text("宋体"));
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Repaint();
        c.draw();
        const int inked = InkedAfterDrawing();
        if (c.sign > 0) {
            EXPECT_GT(inked, plain);
        } else {
            // The same font at the same place covers the same pixels, so the counts must be equal
            // and not merely close.
            EXPECT_EQ(inked, plain);
        }
    }
}

TEST_F(Overlay, EmptyTextDrawsNothing) {
    recognizer_.DrawTextOnWindow(window_, 5, 5, "");
    // InkedAfterDrawing would wait its full 3 seconds for ink that never comes. A fixed 300 ms
    // still gives a wrongly drawn text time to reach the screen.
    vesk::test::PumpFor(300);
    EXPECT_EQ(Inked(), 0);
}

// Left out, the window is the screen and the point a screen point: the text lands at the screen's corner.
TEST_F(Overlay, WithoutAWindowTheTextGoesOnTheScreen) {
    auto reddish = [](int, int, Rgb c) { return c.r == 255 && c.g < 200 && c.g == c.b; };
    // The corner must hold no reddish pixels beforehand, or the count after drawing would prove
    // nothing.
    EXPECT_EQ(CountPixels(recognizer_.CaptureScreen(0, 0, 80, 20), reddish), 0);
    recognizer_.DrawTextOnWindow({}, {}, {}, sample);
    EXPECT_TRUE(vesk::test::WaitUntil(
        [&] { return CountPixels(recognizer_.CaptureScreen(0, 0, 80, 20), reddish) > 10; }, 3000));
    // The fixture's window starts at (100, 100), away from the corner, so it has to stay clean.
    EXPECT_EQ(Inked(), 0);
}

}  // namespace
