// 识图1类: each method translates its optional arguments and delegates. Calls from one method to another go
// through the virtual table, so a derived class that replaces a method changes every use of it.
#include "recognition/Recognizer.h"

#include "recognition/core/Recognition.h"
#include "recognition/win/Capture.h"
#include "recognition/win/ScreenPixels.h"
#include "recognition/win/TextOverlay.h"
#include "recognition/win/WindowParking.h"

namespace vesk {

// Fills in left-out arguments and passes the work to the recognition functions. Window and screen
// searches run in two steps: a capture method returns BMP bytes, then the matching in-bitmap
// method searches them, so both kinds of source share one search path. Nothing is kept between
// calls, and each search or window pixel read takes a fresh capture. The pointer stays null until
// the instance is made, so it must not be used before that.
识图1类* recognizer = nullptr;

namespace rec = recognition;

识图1类::~识图1类() = default;

// Makes an object of exactly this class; a derived class has to override it, or its copies lose
// the derived part.
识图1类* 识图1类::Copy() const { return new 识图1类(*this); }

void 识图1类::DrawTextOnWindow(Opt<HWND> window, Opt<std::int32_t> x, Opt<std::int32_t> y, const Text& text,
                               Opt<Color> color, Opt<std::int32_t> size, const Opt<Text>& fontName,
                               Opt<std::int32_t> bold, Opt<std::int32_t> italic, Opt<std::int32_t> underline) {
    // Colour, size and font are assigned only when given, so the defaults of TextStyle survive.
    // The three flags are always written, with 0 when left out.
    rec::TextStyle style;
    if (color) style.color = *color;
    if (size) style.size = *size;
    if (fontName) style.fontName = *fontName;
    style.bold = bold.value_or(0);
    style.italic = italic.value_or(0);
    style.underline = underline.value_or(0);
    rec::DrawTextOverlay(window.value_or(nullptr), x.value_or(0), y.value_or(0), text, style);
}

std::int16_t 识图1类::GetColorDepth() { return rec::QueryColorDepth(); }
Color 识图1类::ToGrayColor(Color color) { return rec::ToGrayColor(color); }
Color 识图1类::ToHighColor(Color color) { return rec::ToHighColor(color); }

std::int32_t 识图1类::ColorDifference(Color color1, Color color2, Opt<std::int32_t> mode) {
    return rec::ColorDifference(color1, color2, mode.value_or(0));
}

std::int32_t 识图1类::GetColorChannel(Color color, std::int32_t channel) { return rec::GetColorChannel(color, channel); }
std::int32_t 识图1类::ChannelSpread(Color color) { return rec::ChannelSpread(color); }
std::int32_t 识图1类::Brightness(Color color) { return rec::Brightness(color); }

// Positions count from 1. Searching 10 20 30 for 21 31 with tolerance 1 returns 2, since 20 and 30
// are each one away from the needle's bytes.
std::int32_t 识图1类::FuzzyFindBytes(const Bytes& haystack, const Bytes& needle, Opt<std::int32_t> startPosition,
                                    Opt<std::int32_t> tolerance) {
    return rec::FuzzyFindBytes(View(haystack), View(needle), startPosition.value_or(0), tolerance.value_or(0));
}

Bytes 识图1类::CaptureScreen(Opt<std::int32_t> x, Opt<std::int32_t> y, Opt<std::int32_t> width,
                            Opt<std::int32_t> height, Opt<HWND> window) {
    // The window goes on still wrapped, unlike the other arguments, so the callee can tell a
    // left-out window from a null one.
    return rec::CaptureScreenRegion(x.value_or(0), y.value_or(0), width.value_or(0), height.value_or(0), window);
}

// Reads directly rather than through CaptureScreen, so a derived class that replaces only the
// capture does not change this result.
Color 识图1类::GetPixelColor(std::int32_t x, std::int32_t y, Opt<HWND> window) {
    return rec::ReadScreenPixel(x, y, window);
}

// The screen searches always hand their window on as given, 0 when their own caller left it out.
FoundPoint 识图1类::FindImageOnScreen(const Bytes& image, Opt<std::int32_t> x, Opt<std::int32_t> y,
                                     Opt<std::int32_t> width, Opt<std::int32_t> height, Opt<std::int32_t> tolerance,
                                     const Opt<FoundPoint>& startPoint, Opt<HWND> window) {
    const Bytes capture = CaptureScreen(x, y, width, height, window.value_or(nullptr));
    return FindImageInBitmap(capture, image, tolerance, startPoint);
}

FoundPoint 识图1类::FindColorOnScreen(Color color, Opt<std::int32_t> x, Opt<std::int32_t> y, Opt<std::int32_t> width,
                                     Opt<std::int32_t> height, Opt<std::int32_t> tolerance,
                                     const Opt<FoundPoint>& startPoint, Opt<HWND> window) {
    const Bytes capture = CaptureScreen(x, y, width, height, window.value_or(nullptr));
    // The point is returned as found in the capture; x and y are not added back to it here.
    return FindColorInBitmap(capture, color, tolerance, startPoint);
}

bool 识图1类::ParkWindow(HWND window, Opt<bool> restore) { return rec::ParkOrRestoreWindow(window, restore.value_or(false)); }

Bytes 识图1类::CaptureWindow(HWND window, Opt<std::int32_t> x, Opt<std::int32_t> y, Opt<std::int32_t> width,
                            Opt<std::int32_t> height, Opt<bool> wholeWindow) {
    // The depth is handed over as a callback that calls the virtual GetColorDepth, so an override
    // of it is what the capture code gets when it asks.
    return rec::CaptureWindowRegion(window, x.value_or(0), y.value_or(0), width.value_or(0), height.value_or(0),
                                    wholeWindow.value_or(false), [this] { return GetColorDepth(); });
}

// Row 1 is the top. In a 24-bit capture 4 wide and 3 high, x = 1 and y = 1 give storage index (3 -
// 1) * 4 + 1 = 9, that is stored row 2, column 1, at byte 54 + 2 * 12 + 3 = 81.
Color 识图1类::GetWindowPixelColor(HWND window, std::int32_t x, std::int32_t y) {
    const Bytes capture = CaptureWindow(window);
    // The bit count sits in bytes 28 and 29, so anything shorter, an empty capture included,
    // cannot be indexed there.
    if (capture.size() < 30) return rec::noPixel;
    // Read at the capture's own pixel size, from its bit count.
    const std::int32_t bytesPerPixel = (capture[28] | capture[29] << 8) / 8;
    // A bit count of 24 gives 3 and 32 gives 4. Any other quotient, such as 2 from 16 bits, makes
    // this read answer noPixel.
    return rec::ReadCapturePixel(View(capture), x, y, bytesPerPixel);
}

FoundPoint 识图1类::FindImageInWindow(HWND window, const Bytes& image, Opt<std::int32_t> x, Opt<std::int32_t> y,
                                     Opt<std::int32_t> width, Opt<std::int32_t> height, Opt<std::int32_t> tolerance,
                                     const Opt<FoundPoint>& startPoint) {
    // wholeWindow is not passed, so a search sees what CaptureWindow takes with that flag false.
    const Bytes capture = CaptureWindow(window, x, y, width, height);
    return FindImageInBitmap(capture, image, tolerance, startPoint);
}

FoundPoint 识图1类::FindColorInWindow(HWND window, Color color, Opt<std::int32_t> x, Opt<std::int32_t> y,
                                     Opt<std::int32_t> width, Opt<std::int32_t> height, Opt<std::int32_t> tolerance,
                                     const Opt<FoundPoint>& startPoint) {
    const Bytes capture = CaptureWindow(window, x, y, width, height);
    return FindColorInBitmap(capture, color, tolerance, startPoint);
}

// The depth comes from the length, not from the header's bit count: a 4 by 2 image of 54 + 24 = 78
// bytes reports 24 bits, one of 54 + 32 = 86 bytes reports 32.
BitmapInfo 识图1类::GetBitmapInfo(const Bytes& bitmap) { return rec::GetBitmapInfo(View(bitmap)); }

Color 识图1类::GetBitmapPixelColor(const Bytes& bitmap, std::int32_t x, std::int32_t y) {
    return rec::GetBitmapPixelColor(View(bitmap), x, y);
}

FoundPoint 识图1类::FindImageInBitmap(const Bytes& bitmap, const Bytes& image, Opt<std::int32_t> tolerance,
                                     const Opt<FoundPoint>& startPoint) {
    return rec::FindImageInBitmap(View(bitmap), View(image), tolerance.value_or(0), startPoint);
}

FoundPoint 识图1类::FindColorInBitmap(const Bytes& bitmap, Color color, Opt<std::int32_t> tolerance,
                                     const Opt<FoundPoint>& startPoint) {
    // An absent tolerance means 0, while startPoint stays optional, so the search itself decides
    // what its absence means.
    return rec::FindColorInBitmap(View(bitmap), color, tolerance.value_or(0), startPoint);
}

}  // namespace vesk
