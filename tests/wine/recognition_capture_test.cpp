// Screen and window capture, pixel reads and the capture-based searches of 识图1类, on a window of our own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "recognition/Recognizer.h"
#include "runtime/win/Runtime.h"
#include "runtime/win/WindowStretch.h"
#include "harness/WineTest.h"
#include "harness/StandinProtocol.h"
#include "harness/TableWindow.h"

namespace {

using vesk::Bytes;
using vesk::识图1类;
using vesk::recognition::Color;
using vesk::recognition::FoundPoint;

// RGB() leaves the top byte of its result zero, so a value with all bits set can't be mistaken for
// a colour that was really read.
constexpr Color noPixel = 0xFFFFFFFFu;
constexpr FoundPoint notFound{-1, -1};

// 61 columns: a 24-bit row of it needs one byte of padding.
constexpr int clientWidth = 61, clientHeight = 37;
// The offset keeps screen and client coordinates apart: the dot is (30, 5) in the client area and
// (130, 55) on the screen, so a call that mixes up the two reads a different pixel.
constexpr int windowLeft = 100, windowTop = 50;
constexpr COLORREF background = RGB(10, 20, 30);
// Red and blue differ in each of these marks, so a capture that swaps the two channels fails: the
// top-left mark would come back as RGB(0, 0, 200).
constexpr COLORREF topLeftColor = RGB(200, 0, 0), bottomRightColor = RGB(0, 200, 0), dotColor = RGB(1, 2, 250);
constexpr POINT dot{30, 5};
// A 4 x 2 block whose bottom row appears nowhere else, for the image searches.
constexpr POINT block{20, 10};
// Indexed [row][column] from the top: pixel (22, 11) gets blockColors[1][2], RGB(152, 42, 62). All
// eight colours differ, so a match can't be off by a column or a row and still pass.
constexpr COLORREF blockColors[2][4] = {{RGB(90, 91, 92), RGB(93, 94, 95), RGB(96, 97, 98), RGB(99, 100, 101)},
                                        {RGB(150, 40, 60), RGB(151, 41, 61), RGB(152, 42, 62), RGB(153, 43, 63)}};

// Draws the same picture into whatever DC it gets. Coordinates count from the client area's
// corner, so the DC's origin has to stand there before the call; WM_PRINT moves it for that
// reason.
void Paint(HWND window, HDC dc) {
    RECT all{};
    GetClientRect(window, &all);
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &all, brush);
    // The brush belongs to this function. Without the delete, every paint and every capture would
    // leave one more GDI object behind.
    DeleteObject(brush);
    // The marks come after the fill, which would otherwise cover them.
    SetPixelV(dc, 0, 0, topLeftColor);
    SetPixelV(dc, clientWidth - 1, clientHeight - 1, bottomRightColor);
    SetPixelV(dc, dot.x, dot.y, dotColor);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            SetPixelV(dc, block.x + column, block.y + row, blockColors[row][column]);
}

// PrintWindow reaches the client area through WM_PRINTCLIENT, so the window paints there as well.
LRESULT CALLBACK PaintedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased. The class has no background brush, and Paint
        // fills the whole client area itself.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; painting without it would make WM_PAINT
        // come back again and again.
        Paint(window, BeginPaint(window, &ps));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // For this message wParam carries the DC to draw into, with its origin already at the
        // client area's corner.
        Paint(window, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PRINT: {
        // Wine's DefWindowProc prints the client area at the picture's corner, over the frame; Windows
        // prints it where the client area stands. Print like Windows, so the frame test sees that layout.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // PRF_NONCLIENT is passed alone, so the default handler draws just the frame and leaves
        // the client area to the branch below.
        if (lParam & PRF_NONCLIENT) DefWindowProcW(window, WM_PRINT, wParam, PRF_NONCLIENT);
        if (lParam & PRF_CLIENT) {
            RECT outer{};
            GetWindowRect(window, &outer);
            POINT client{0, 0};
            ClientToScreen(window, &client);
            POINT previous{};
            // Shifts the origin by the thickness of the frame. If the client area starts 3 right
            // of and 25 below the outer corner, Paint's (0, 0) lands at (3, 25). The old origin is
            // kept and put back afterwards, because the DC belongs to the sender.
            OffsetViewportOrgEx(dc, client.x - outer.left, client.y - outer.top, &previous);
            Paint(window, dc);
            SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
        }
        return 0;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the window class on the first call and reuses the atom later. The static initialiser
// matters: registering the same name a second time in one process fails.
const wchar_t* PaintedClass() {
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaintedProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"VeskCaptureTestWindow";
        return RegisterClassW(&wc);
    }();
    // CreateWindowExW accepts a class atom in place of a name when it sits in the low word of the
    // pointer. A failed registration gives atom 0 and so a null name.
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(atom));
}

// A top-level window of clientWidth x clientHeight client pixels whose client area starts at (left, top).
HWND MakeWindow(DWORD style, int left = windowLeft, int top = windowTop) {
    // AdjustWindowRect grows the rectangle outwards, so r.left and r.top become zero or negative;
    // adding them moves the frame out and leaves the client area at (left, top). A bare WS_POPUP
    // has no frame and stays 61 x 37. The styles used here lack WS_VISIBLE, so the window is
    // hidden until ShowWindow, and the caller has to destroy it.
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowExW(0, PaintedClass(), L"capture", style, left + r.left, top + r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Little-endian read: the bytes 152, 26, 0, 0 give 26 x 256 + 152 = 6808. The top byte is made
// unsigned before the shift, since a value of 128 or more shifted by 24 doesn't fit a signed int.
// The caller makes sure that four bytes exist at the offset.
std::uint32_t Read32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Read16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// The colour of the pixel (x, y) counted from the top-left, read straight from the stored rows.
Color StoredPixel(const Bytes& image, int x, int y) {
    // Size and depth come from the image's own header, so the same helper reads 24-bit screen
    // captures and 32-bit window captures. The image must hold pixels and (x, y) must lie inside
    // it; nothing is checked here.
    const int width = static_cast<int>(Read32(image, 18)), height = static_cast<int>(Read32(image, 22));
    const int bytesPerPixel = Read16(image, 28) / 8;
    // Rows are padded to a multiple of four bytes: 61 x 3 = 183, plus 3 is 186, divided by 4 is
    // 46, times 4 is 184.
    const std::size_t stride = (width * bytesPerPixel + 3) / 4 * 4;
    // Rows are stored bottom-up, so the top row comes last: in a 24-bit image 37 rows high, (0, 0)
    // is at 54 + 36 x 184 = 6678.
    const std::size_t at = 54 + (height - 1 - y) * stride + x * bytesPerPixel;
    // A pixel is stored as blue, green, red, hence the reversed indices. In a 32-bit image the
    // fourth byte is ignored.
    return RGB(image[at + 2], image[at + 1], image[at]);
}

// Only five bytes are set: the signature, a file size and a pixel offset of 54, and an info header
// size of 40. Width, height, depth and image size stay zero.
Bytes HeaderOnlyImage() {
    Bytes b(54);
    b[0] = 'B', b[1] = 'M', b[2] = 54, b[10] = 54, b[14] = 40;
    return b;
}

struct Layout {
    int width, height, bitCount;
};

// Every header field that capture writes, and a length that holds exactly the padded rows.
void ExpectLayout(const Bytes& image, Layout expected) {
    // The reads below go up to byte 37, so a shorter image must stop here. ASSERT leaves just this
    // helper, however, and the calling test carries on with its next line.
    ASSERT_GE(image.size(), 54u);
    // Worked out from the expected values rather than the image's header, so a wrong header can't
    // confirm itself. For 61 x 37 at 24 bits: stride 184, image size 6808, file length 6862.
    const std::size_t stride = (expected.width * (expected.bitCount / 8) + 3) / 4 * 4;
    const std::size_t imageSize = stride * expected.height;
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 'M');
    EXPECT_EQ(Read32(image, 2), 54 + imageSize);
    EXPECT_EQ(Read32(image, 6), 0u);
    EXPECT_EQ(Read32(image, 10), 54u);
    EXPECT_EQ(Read32(image, 14), 40u);
    EXPECT_EQ(static_cast<int>(Read32(image, 18)), expected.width);
    EXPECT_EQ(static_cast<int>(Read32(image, 22)), expected.height);
    EXPECT_EQ(Read16(image, 26), 1);
    EXPECT_EQ(Read16(image, 28), expected.bitCount);
    EXPECT_EQ(Read32(image, 30), 0u);
    EXPECT_EQ(Read32(image, 34), imageSize);
    EXPECT_EQ(image.size(), 54 + imageSize);
}

// Gives each test a fresh, visible and fully painted window at a known place, plus a recognizer.
// The tests compare what the recognizer returns with the marks that Paint sets, so they rely on
// the window having reached the screen before the body runs.
class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = MakeWindow(WS_POPUP);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        // Sends WM_PAINT straight to the window procedure; otherwise the painting would wait until
        // messages are pumped.
        UpdateWindow(window_);
        // The screen shows the window only once Wine has flushed its surface to the X server.
        ASSERT_TRUE(vesk::test::WaitUntil([&] {
            return recognizer_.GetPixelColor(windowLeft, windowTop) == topLeftColor &&
                   recognizer_.GetPixelColor(windowLeft + dot.x, windowTop + dot.y) == dotColor;
        }, 5000));
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when window_ may still be null, so the handle
        // is tested first.
        if (IsWindow(window_)) DestroyWindow(window_);
    }

    识图1类 recognizer_;
    HWND window_ = nullptr;
};

// The 24-bit X screen is run by Wine at 32 bits per pixel; the window captures below take that depth.
TEST_F(Capture, DisplayRunsAtThirtyTwoBits) { EXPECT_EQ(recognizer_.GetColorDepth(), 32); }

TEST_F(Capture, ScreenCaptureOfAClientAreaIsItsPaddedTwentyFourBitImage) {
    // The empty arguments leave width and height out, and the capture then takes the window's
    // client size.
    const Bytes image = recognizer_.CaptureScreen(0, 0, {}, {}, window_);
    ExpectLayout(image, {clientWidth, clientHeight, 24});
    EXPECT_EQ(Read32(image, 34), 184u * clientHeight);   // 61 x 3 = 183 bytes, padded to 184
    EXPECT_EQ(StoredPixel(image, 0, 0), topLeftColor);
    EXPECT_EQ(StoredPixel(image, clientWidth - 1, clientHeight - 1), bottomRightColor);
    EXPECT_EQ(StoredPixel(image, dot.x, dot.y), dotColor);
    // The pixel right beside the corner mark must be background already, which pins the picture to
    // the exact column.
    EXPECT_EQ(StoredPixel(image, 1, 0), background);
}

TEST_F(Capture, ScreenCaptureRegions) {
    // The size is read at run time, so the expected layouts follow whatever display the test runs
    // on.
    const int screenWidth = vesk::ScreenWidth(), screenHeight = vesk::ScreenHeight();
    struct Case {
        const char* name;
        Bytes image;
        Layout layout;
        POINT topLeftMarkAt;   // where the window's top-left pixel lands in the capture
    };
    // Offsets follow from the window's place: a capture starting at (95, 45) shows the window's
    // corner at (100 - 95, 50 - 45) = (5, 5). From client x 10 to the right edge, 61 - 10 = 51
    // columns remain and the corner mark is cut off.
    const Case cases[] = {
        {"no arguments: the whole screen", recognizer_.CaptureScreen(), {screenWidth, screenHeight, 24},
         {windowLeft, windowTop}},
        {"from (100, 50) to the corner", recognizer_.CaptureScreen(100, 50),
         {screenWidth - 100, screenHeight - 50, 24}, {0, 0}},
        {"client x 10 to its right edge", recognizer_.CaptureScreen(10, 0, 0, 0, window_),
         {clientWidth - 10, clientHeight, 24}, {-1, -1}},
        {"window given as 0: screen coordinates", recognizer_.CaptureScreen(95, 45, 10, 7, HWND{}), {10, 7, 24},
         {5, 5}},
        {"no window, explicit size", recognizer_.CaptureScreen(95, 45, 10, 7), {10, 7, 24}, {5, 5}},
        {"8 wide: rows of 24 bytes", recognizer_.CaptureScreen(100, 50, 8, 3), {8, 3, 24}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLayout(c.image, c.layout);
        // A negative x stands for a capture that doesn't contain the corner mark; then the layout
        // alone is checked.
        if (c.topLeftMarkAt.x >= 0) {
            EXPECT_EQ(StoredPixel(c.image, c.topLeftMarkAt.x, c.topLeftMarkAt.y), topLeftColor);
        }
    }
    // Ten pixels take 30 bytes, padded to 32, and there is one row.
    EXPECT_EQ(Read32(recognizer_.CaptureScreen(0, 0, 10, 1), 34), 32u);
}

// Regions that work out empty or negative have no pixels: they answer the headers alone, as a screen
// bitmap that cannot be made does.
TEST_F(Capture, ScreenCaptureOfAnEmptyRegionIsTheHeaderOnlyImage) {
    struct Case {
        const char* name;
        Bytes image;
    };
    // A window given as 0 isn't the same as one left out: left out, missing sizes run to the
    // screen's edge, while 0 counts as a client area of 0 x 0. With x = 10 the width is then 0 -
    // 10 = -10. Starting at the screen's right edge leaves a width of 0.
    const Case cases[] = {
        {"window given as 0, width 0: width works out to -x", recognizer_.CaptureScreen(10, 0, 0, 5, HWND{})},
        {"window given as 0, nothing else: a 0 x 0 client", recognizer_.CaptureScreen({}, {}, {}, {}, HWND{})},
        {"x at the screen's right edge", recognizer_.CaptureScreen(vesk::ScreenWidth(), 0)},
        {"negative width", recognizer_.CaptureScreen(0, 0, -5, 5)},
        {"negative height", recognizer_.CaptureScreen(0, 0, 5, -5)},
        {"destroyed window: client 0 x 0", recognizer_.CaptureScreen(0, 0, 0, 0, [] {
             // Creating and then destroying a window yields a handle that was valid once and no
             // longer names a window.
             HWND gone = MakeWindow(WS_POPUP);
             DestroyWindow(gone);
             return gone;
         }())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares every byte, so both the zero fields and the length of exactly 54 are fixed.
        EXPECT_EQ(c.image, HeaderOnlyImage());
        EXPECT_EQ(recognizer_.GetBitmapInfo(c.image).bitsPerPixel, 0);
        // Reading a pixel from such an image has to answer noPixel, as no bytes follow the
        // headers.
        EXPECT_EQ(recognizer_.GetBitmapPixelColor(c.image, 0, 1), noPixel);
    }
}

TEST_F(Capture, WindowCaptureOfTheClientAreaAtDisplayDepth) {
    const int depth = recognizer_.GetColorDepth();
    const Bytes image = recognizer_.CaptureWindow(window_);
    ExpectLayout(image, {clientWidth, clientHeight, depth});
    // At 4 bytes a pixel the rows need no padding: 54 + 4 x 61 x 37 = 9082 bytes.
    EXPECT_EQ(image.size(), 54u + 4 * clientWidth * clientHeight);
    EXPECT_EQ(recognizer_.GetBitmapInfo(image).bytesPerPixel, 4);
    // GetBitmapPixelColor counts x from 0 but y from 1, so the top-left pixel is (0, 1) and the
    // bottom-right one (60, 37). StoredPixel counts both from 0, hence the + 1 on y wherever the
    // recognizer is asked.
    EXPECT_EQ(recognizer_.GetBitmapPixelColor(image, 0, 1), topLeftColor);
    EXPECT_EQ(recognizer_.GetBitmapPixelColor(image, clientWidth - 1, clientHeight), bottomRightColor);
    EXPECT_EQ(recognizer_.GetBitmapPixelColor(image, dot.x, dot.y + 1), dotColor);
}

TEST_F(Capture, WindowCaptureRegions) {
    const int depth = recognizer_.GetColorDepth();
    struct Case {
        const char* name;
        Bytes image;
        Layout layout;
        POINT pixel;   // (x, y) counted from the top-left in the capture
        COLORREF color;
    };
    // The dot moves by the start of the region: (30 - 25, 5 - 3) = (5, 2). In the last case column
    // 0 is the window's last column, 60, so column 1 is the first one outside it.
    const Case cases[] = {
        {"sub-rectangle", recognizer_.CaptureWindow(window_, 25, 3, 10, 4), {10, 4, depth}, {5, 2}, dotColor},
        {"x, y with sizes left out: the full client size", recognizer_.CaptureWindow(window_, 30, 5),
         {clientWidth, clientHeight, depth}, {0, 0}, dotColor},
        {"sizes below 1 mean the full client size", recognizer_.CaptureWindow(window_, 0, 0, -3, 0),
         {clientWidth, clientHeight, depth}, {clientWidth - 1, clientHeight - 1}, bottomRightColor},
        {"beyond the window's picture comes out black", recognizer_.CaptureWindow(window_, clientWidth - 1, 0, 3, 1),
         {3, 1, depth}, {1, 0}, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLayout(c.image, c.layout);
        EXPECT_EQ(StoredPixel(c.image, c.pixel.x, c.pixel.y), c.color);
    }
}

TEST_F(Capture, WholeWindowCaptureIncludesTheFrame) {
    // This window has a real frame, which the fixture's popup lacks, and stands clear of it on the
    // screen.
    HWND framed = MakeWindow(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 300, 200);
    ShowWindow(framed, SW_SHOWNOACTIVATE);
    UpdateWindow(framed);
    RECT outer{};
    GetWindowRect(framed, &outer);
    POINT client{0, 0};
    ClientToScreen(framed, &client);
    RECT clientRect{};
    GetClientRect(framed, &clientRect);
    const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    // Without a caption the outer and client rectangles would be the same, and the checks below
    // would pass without showing anything about the frame.
    ASSERT_GT(outerHeight, clientRect.bottom);   // a caption above the client area

    const Bytes clientOnly = recognizer_.CaptureWindow(framed);
    ExpectLayout(clientOnly, {clientRect.right, clientRect.bottom, recognizer_.GetColorDepth()});
    EXPECT_EQ(StoredPixel(clientOnly, 0, 0), topLeftColor);

    const Bytes whole = recognizer_.CaptureWindow(framed, 0, 0, outerWidth, outerHeight, true);
    ExpectLayout(whole, {outerWidth, outerHeight, recognizer_.GetColorDepth()});
    // The distance from the outer corner to the client area, the same shift that PaintedProc
    // applies for WM_PRINT. Client pixels are looked up in the whole-window picture by adding it.
    const int dx = client.x - outer.left, dy = client.y - outer.top;
    EXPECT_EQ(StoredPixel(whole, dx, dy), topLeftColor);
    EXPECT_EQ(StoredPixel(whole, dx + dot.x, dy + dot.y), dotColor);

    // With the whole window, x and y count from its outer corner and are taken as given.
    const Bytes cut = recognizer_.CaptureWindow(framed, dx + dot.x, dy + dot.y, 2, 2, true);
    ExpectLayout(cut, {2, 2, recognizer_.GetColorDepth()});
    EXPECT_EQ(StoredPixel(cut, 0, 0), dotColor);
    // ...and a whole-window region without a size has no pixels.
    EXPECT_TRUE(recognizer_.CaptureWindow(framed, 0, 0, 0, 0, true).empty());
    DestroyWindow(framed);
}

TEST_F(Capture, WindowCapturesAWindowOffTheScreenOrCovered) {
    // Moves the window completely past the right edge. The reads below can then succeed only if
    // the picture comes from the window's own painting and not from the screen. SWP_NOSIZE makes
    // the two zero sizes count for nothing.
    SetWindowPos(window_, nullptr, vesk::ScreenWidth() + 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recognizer_.GetWindowPixelColor(window_, dot.x, dot.y + 1), dotColor);
    EXPECT_EQ(recognizer_.GetWindowPixelColor(window_, 0, 1), topLeftColor);
}

TEST_F(Capture, WindowPixelColor) {
    struct Case {
        int x, y;
        Color color;
    };
    // Valid rows run from 1 to 37, so y = 38 is one row too far. Background at (1, 1), right next
    // to the red corner, shows that x isn't off by one.
    const Case cases[] = {
        {0, 1, topLeftColor},
        {clientWidth - 1, clientHeight, bottomRightColor},
        {dot.x, dot.y + 1, dotColor},
        {1, 1, background},
        {clientWidth + 1, 1, noPixel},
        {0, -1, noPixel},
        {-1, 1, noPixel},
        {0, clientHeight + 1, noPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(recognizer_.GetWindowPixelColor(window_, c.x, c.y), c.color);
    }
}

TEST_F(Capture, WindowCaptureRefusals) {
    HWND gone = MakeWindow(WS_POPUP);
    DestroyWindow(gone);
    // Never shown, so it is a valid window that isn't visible.
    HWND hidden = MakeWindow(WS_POPUP);
    struct Case {
        const char* name;
        HWND window;
    };
    const Case cases[] = {{"hidden window", hidden}, {"destroyed window", gone}, {"no window", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused window capture is completely empty, unlike the 54-byte image that an empty
        // screen region gives. The pixel read and the colour search pass the refusal on as noPixel
        // and notFound.
        EXPECT_TRUE(recognizer_.CaptureWindow(c.window).empty());
        EXPECT_EQ(recognizer_.GetWindowPixelColor(c.window, 0, 1), noPixel);
        EXPECT_EQ(recognizer_.FindColorInWindow(c.window, background), notFound);
    }
    // This window is visible, so the refusal comes from the missing size: with the whole window
    // asked for, 0 x 0 is taken as given instead of meaning the client size.
    EXPECT_TRUE(recognizer_.CaptureWindow(window_, 0, 0, 0, 0, true).empty());
    DestroyWindow(hidden);
}

// CaptureWindow asks the display depth through the class, and only of a live, visible window.
class LowDepthRecognizer : public 识图1类 {
public:
    std::int16_t GetColorDepth() override {
        // The counter lets a test tell whether the depth was asked at all, which the returned
        // value alone wouldn't show.
        ++asked;
        return 16;
    }
    int asked = 0;
};

TEST_F(Capture, WindowCaptureIsRefusedBelowTwentyFourBits) {
    LowDepthRecognizer low;
    EXPECT_TRUE(low.CaptureWindow(window_).empty());
    EXPECT_EQ(low.GetWindowPixelColor(window_, 0, 1), noPixel);
    EXPECT_EQ(low.FindColorInWindow(window_, dotColor), notFound);
    // One query for each of the three calls, so the pixel read and the colour search go through
    // the same depth check as the capture.
    EXPECT_EQ(low.asked, 3);

    HWND hidden = MakeWindow(WS_POPUP);
    // Reset so that the zero below speaks for the hidden window alone: visibility is checked
    // before depth.
    low.asked = 0;
    EXPECT_TRUE(low.CaptureWindow(hidden).empty());
    EXPECT_EQ(low.asked, 0);
    DestroyWindow(hidden);
}

// Runs only where the display itself is below 24 bits: the ctest entry is for 24 bits, so run this program by
// hand with VESK_SCREEN=1024x768x16 scripts/wine-run ... --gtest_filter=LowDepthDisplay.*
TEST(LowDepthDisplay, RefusesWindowCaptureButNotScreenCapture) {
    // The Capture fixture isn't used because its SetUp waits for exact colours such as RGB(1, 2,
    // 250), which a 16-bit display can't hold.
    识图1类 recognizer;
    if (recognizer.GetColorDepth() >= 24) GTEST_SKIP() << "display at " << recognizer.GetColorDepth() << " bits";
    HWND window = MakeWindow(WS_POPUP);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    vesk::test::PumpFor(200);
    EXPECT_TRUE(recognizer.CaptureWindow(window).empty());
    EXPECT_EQ(recognizer.GetWindowPixelColor(window, 0, 1), noPixel);
    // A tolerance of 255 accepts any colour, so notFound here can only mean that the capture was
    // refused, not that the display rounded the background.
    EXPECT_EQ(recognizer.FindColorInWindow(window, background, 0, 0, 0, 0, 255), notFound);
    // Screen captures are 24-bit whatever the display's depth. Just the layout is checked, since
    // the colours may be rounded.
    ExpectLayout(recognizer.CaptureScreen(0, 0, {}, {}, window), {clientWidth, clientHeight, 24});
    DestroyWindow(window);
}

TEST_F(Capture, ScreenPixelColorWithAndWithoutWindow) {
    // Without a window, or with one given as 0, the point is a screen point, (130, 55); with a
    // window it is the client point (30, 5). Unlike GetWindowPixelColor, y counts from 0 here.
    EXPECT_EQ(recognizer_.GetPixelColor(windowLeft + dot.x, windowTop + dot.y), dotColor);
    EXPECT_EQ(recognizer_.GetPixelColor(dot.x, dot.y, window_), dotColor);
    EXPECT_EQ(recognizer_.GetPixelColor(windowLeft + dot.x, windowTop + dot.y, HWND{}), dotColor);
    EXPECT_EQ(recognizer_.GetPixelColor(clientWidth - 1, clientHeight - 1, window_), bottomRightColor);
}

TEST_F(Capture, ColorSearchesAnswerPointsOfTheCapturedRectangle) {
    struct Case {
        const char* name;
        FoundPoint found, expected;
    };
    // Answers count from the searched rectangle's corner: with a start of (20, 2) the dot at (30,
    // 5) is found at (10, 3). RGB(3, 4, 248) is off by exactly 2 in each channel, so tolerance 2
    // just reaches it. The last two cases show that the start point itself is excluded: the mark
    // sits at (1, 1), and a search starting from (1, 1) misses it.
    const Case cases[] = {
        {"window, client area", recognizer_.FindColorInWindow(window_, dotColor), {dot.x, dot.y}},
        {"window, sub-rectangle", recognizer_.FindColorInWindow(window_, dotColor, 20, 2, 20, 10), {10, 3}},
        {"window, tolerant", recognizer_.FindColorInWindow(window_, RGB(3, 4, 248), 0, 0, 0, 0, 2), {dot.x, dot.y}},
        {"window, colour outside the rectangle", recognizer_.FindColorInWindow(window_, dotColor, 0, 0, 20, 20),
         notFound},
        {"screen, relative to the client area (padded rows)",
         recognizer_.FindColorOnScreen(dotColor, 0, 0, 0, 0, {}, {}, window_), {dot.x, dot.y}},
        {"screen, screen rectangle", recognizer_.FindColorOnScreen(dotColor, windowLeft + 20, windowTop + 2, 20, 10),
         {10, 3}},
        {"screen, before the start point",
         recognizer_.FindColorOnScreen(topLeftColor, windowLeft - 1, windowTop - 1, 10, 10), {1, 1}},
        {"screen, after the start point", recognizer_.FindColorOnScreen(topLeftColor, windowLeft - 1, windowTop - 1,
                                                                        10, 10, {}, FoundPoint{1, 1}),
         notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, c.expected);
    }
}

TEST_F(Capture, ImageSearchesFindABlockCapturedEarlier) {
    // The answer is the pixel under the image's bottom-left pixel.
    const FoundPoint bottomLeft{block.x, block.y + 1};
    // The block is captured once through each route, because window captures have 4 bytes a pixel
    // and screen captures 3, and a search needs an image in the format of the picture it looks
    // through.
    const Bytes windowBlock = recognizer_.CaptureWindow(window_, block.x, block.y, 4, 2);
    const Bytes screenBlock = recognizer_.CaptureScreen(block.x, block.y, 4, 2, window_);
    ASSERT_EQ(recognizer_.GetBitmapInfo(windowBlock).bytesPerPixel, 4);
    ASSERT_EQ(recognizer_.GetBitmapInfo(screenBlock).bytesPerPixel, 3);
    struct Case {
        const char* name;
        FoundPoint found, expected;
    };
    // The block's bottom-left pixel is (20, 11); in a rectangle starting at (10, 5) that becomes
    // (10, 6). The last case has the right colours but 3 bytes a pixel against 4, and so finds
    // nothing.
    const Case cases[] = {
        {"window, client area", recognizer_.FindImageInWindow(window_, windowBlock), bottomLeft},
        {"window, sub-rectangle", recognizer_.FindImageInWindow(window_, windowBlock, 10, 5, 30, 20),
         {bottomLeft.x - 10, bottomLeft.y - 5}},
        {"screen, client area of 61 columns", recognizer_.FindImageOnScreen(screenBlock, 0, 0, 0, 0, {}, {}, window_),
         bottomLeft},
        {"screen, screen rectangle",
         recognizer_.FindImageOnScreen(screenBlock, windowLeft + 10, windowTop + 5, 40, 20), {bottomLeft.x - 10,
                                                                                                bottomLeft.y - 5}},
        {"screen image in a 32-bit window capture: no conversion", recognizer_.FindImageInWindow(window_, screenBlock),
         notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, c.expected);
    }
}

// ---- a window that Windows stretches: the stand-in table shown at 150 % ----

UINT WINAPI DrawnAt96(HWND) { return 96; }
// Together with DrawnAt96 this describes a window drawn at 96 dpi on a monitor at 144, a stretch
// of 144 / 96 = 1.5.
HRESULT WINAPI ShownAt144(HMONITOR, int, UINT* x, UINT* y) {
    *x = *y = 144;
    return S_OK;
}

// The table paints itself for PrintWindow at its own 720 x 700 and shows 1080 x 1050 on the screen. Window
// capture answers what the screen shows, in the same physical pixels as the window's rectangles. (The table
// runs in this process: Wine's PrintWindow does not reach into another one.)
TEST(StretchedWindowCapture, AnswersTheWindowAsTheScreenShowsIt) {
    vesk::standin::EventLog log(L"");
    const auto table = vesk::standin::Table::Create(GetModuleHandleW(nullptr), {0, 0}, vesk::standin::tableTitle,
                                                    {.armed = true, .scalePercent = 150}, log);
    ASSERT_NE(table, nullptr);
    // The captures are taken of the view, a child window of the table's frame, so there is no
    // caption to allow for.
    const HWND viewWindow = FindWindowExW(table->Frame(), nullptr, vesk::standin::viewClass, nullptr);
    ASSERT_NE(viewWindow, nullptr);
    vesk::test::PumpFor(300);
    识图1类 recognizer;
    RECT view{};
    GetClientRect(viewWindow, &view);
    // Turns both corners from client into screen coordinates in one call; the screen capture
    // further down needs them in that form.
    MapWindowPoints(viewWindow, nullptr, reinterpret_cast<POINT*>(&view), 2);
    const int width = view.right - view.left, height = view.bottom - view.top;
    // 720 x 1.5 = 1080 and 700 x 1.5 = 1050. If the table weren't scaled, the comparisons below
    // would mean nothing.
    ASSERT_EQ(width, 1080);
    ASSERT_EQ(height, 1050);
    // The trigger's centre is given in the table's own pixels, so it is scaled to the shown size:
    // a coordinate of 100 becomes 150.
    const POINT trigger{MulDiv(vesk::standin::triggerCentre.x, 150, 100),
                        MulDiv(vesk::standin::triggerCentre.y, 150, 100)};

    // Without the stretch known (Wine stretches nothing and says so), the picture is the table's own size in
    // the top-left two thirds, and black beyond: what a capture that ignores the stretch gets on Windows.
    const Bytes unknown = recognizer.CaptureWindow(viewWindow);
    ASSERT_GT(unknown.size(), 54u);
    EXPECT_EQ(StoredPixel(unknown, width - 1, height - 1), RGB(0, 0, 0));

    vesk::DpiFunctions stretch;
    stretch.dpiForWindow = DrawnAt96;
    stretch.dpiForMonitor = ShownAt144;
    // From here until the previous functions are put back, the recognizer sees a stretched window.
    // The pointer refers to a local variable, so it must be restored before the test returns. That
    // is why no ASSERT stands between the two calls: a failing one would leave early with the
    // pointer still set.
    const vesk::DpiFunctions* previous = vesk::SetStretchDpiFunctions(&stretch);
    const Bytes image = recognizer.CaptureWindow(viewWindow);
    const Bytes whole = recognizer.CaptureWindow(viewWindow, 0, 0, width, height, true);
    const Color atTrigger = recognizer.GetWindowPixelColor(viewWindow, trigger.x, trigger.y + 1);
    vesk::SetStretchDpiFunctions(previous);

    ExpectLayout(image, {width, height, recognizer.GetColorDepth()});
    EXPECT_EQ(StoredPixel(image, trigger.x, trigger.y), vesk::standin::armedColor);
    EXPECT_EQ(atTrigger, vesk::standin::armedColor);
    // Black was the sign of a picture that didn't reach the corner, so any other colour here means
    // that it was stretched over the full size.
    EXPECT_NE(StoredPixel(image, width - 1, height - 1), RGB(0, 0, 0)) << "the far corner is not the table's";
    EXPECT_EQ(StoredPixel(whole, width - 1, height - 1), StoredPixel(image, width - 1, height - 1));

    // The part on the screen, pixel for pixel as a capture of the screen gets it.
    const int shownWidth = std::min<int>(width, GetSystemMetrics(SM_CXSCREEN) - view.left);
    const int shownHeight = std::min<int>(height, GetSystemMetrics(SM_CYSCREEN) - view.top);
    const Bytes screen = recognizer.CaptureScreen(view.left, view.top, shownWidth, shownHeight);
    // Mismatches are counted and checked once; an EXPECT for each pixel could print over a million
    // messages. StoredPixel takes the depth from each header, so a 32-bit and a 24-bit picture can
    // be compared directly.
    int differing = 0;
    for (int y = 0; y < shownHeight; ++y)
        for (int x = 0; x < shownWidth; ++x) differing += StoredPixel(image, x, y) != StoredPixel(screen, x, y);
    EXPECT_EQ(differing, 0) << "of " << shownWidth * shownHeight << " pixels on the screen";
}

}  // namespace
