// The screen-recognition class 识图1类: 22 methods in a fixed table order, each delegating to the core or
// to the Windows layer. The class keeps no state; every call stands alone.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "recognition/core/RecognitionTypes.h"
#include "runtime/core/Bytes.h"

namespace vesk {

using recognition::BitmapInfo;
using recognition::Color;
using recognition::FoundPoint;

// An optional argument: the value with its given marker. Left out, it is empty; most methods then use 0.
template <class T>
using Opt = std::optional<T>;

// Offers colour arithmetic, byte search, captures and searches for an image or a colour behind one
// virtual interface. Captures are plain BMP bytes, so the result of CaptureScreen or CaptureWindow
// can be handed straight to the in-bitmap methods. Declaration order sets the virtual table order:
// adding, removing or moving a method shifts the ones after it for callers built against the old
// order. Default arguments are taken from the static type at the call, so an override should
// repeat the same ones.
class 识图1类 {
public:
    // Virtual, so that deleting through a base pointer such as recognizer also runs a derived
    // destructor.
    virtual ~识图1类();
    // The caller owns the returned object and has to delete it.
    virtual 识图1类* Copy() const;

    // The first three arguments have no default because the required text follows them; pass an
    // empty optional to leave one out.
    virtual void DrawTextOnWindow(Opt<HWND> window, Opt<std::int32_t> x, Opt<std::int32_t> y, const Text& text,
                                  Opt<Color> color = {}, Opt<std::int32_t> size = {}, const Opt<Text>& fontName = {},
                                  Opt<std::int32_t> bold = {}, Opt<std::int32_t> italic = {},
                                  Opt<std::int32_t> underline = {});
    virtual std::int16_t GetColorDepth();
    virtual Color ToGrayColor(Color color);
    virtual Color ToHighColor(Color color);
    virtual std::int32_t ColorDifference(Color color1, Color color2, Opt<std::int32_t> mode = {});
    virtual std::int32_t GetColorChannel(Color color, std::int32_t channel);
    virtual std::int32_t ChannelSpread(Color color);
    virtual std::int32_t Brightness(Color color);
    // A startPosition of 0 or less searches from the first byte, as 1 does. The result is -1 when
    // nothing fits or the tolerance is negative; tolerances above 255 act as 255.
    virtual std::int32_t FuzzyFindBytes(const Bytes& haystack, const Bytes& needle, Opt<std::int32_t> startPosition = {},
                                        Opt<std::int32_t> tolerance = {});
    virtual Bytes CaptureScreen(Opt<std::int32_t> x = {}, Opt<std::int32_t> y = {}, Opt<std::int32_t> width = {},
                                Opt<std::int32_t> height = {}, Opt<HWND> window = {});
    virtual Color GetPixelColor(std::int32_t x, std::int32_t y, Opt<HWND> window = {});
    // Captures anew on each call. To look for several things in the same picture, capture once and
    // use FindImageInBitmap on those bytes.
    virtual FoundPoint FindImageOnScreen(const Bytes& image, Opt<std::int32_t> x = {}, Opt<std::int32_t> y = {},
                                         Opt<std::int32_t> width = {}, Opt<std::int32_t> height = {},
                                         Opt<std::int32_t> tolerance = {}, const Opt<FoundPoint>& startPoint = {},
                                         Opt<HWND> window = {});
    virtual FoundPoint FindColorOnScreen(Color color, Opt<std::int32_t> x = {}, Opt<std::int32_t> y = {},
                                         Opt<std::int32_t> width = {}, Opt<std::int32_t> height = {},
                                         Opt<std::int32_t> tolerance = {}, const Opt<FoundPoint>& startPoint = {},
                                         Opt<HWND> window = {});
    virtual bool ParkWindow(HWND window, Opt<bool> restore = {});
    virtual Bytes CaptureWindow(HWND window, Opt<std::int32_t> x = {}, Opt<std::int32_t> y = {},
                                Opt<std::int32_t> width = {}, Opt<std::int32_t> height = {},
                                Opt<bool> wholeWindow = {});
    // Takes a whole capture for one pixel; for many pixels, capture once and read them from the
    // bytes.
    virtual Color GetWindowPixelColor(HWND window, std::int32_t x, std::int32_t y);
    virtual FoundPoint FindImageInWindow(HWND window, const Bytes& image, Opt<std::int32_t> x = {},
                                         Opt<std::int32_t> y = {}, Opt<std::int32_t> width = {},
                                         Opt<std::int32_t> height = {}, Opt<std::int32_t> tolerance = {},
                                         const Opt<FoundPoint>& startPoint = {});
    virtual FoundPoint FindColorInWindow(HWND window, Color color, Opt<std::int32_t> x = {}, Opt<std::int32_t> y = {},
                                         Opt<std::int32_t> width = {}, Opt<std::int32_t> height = {},
                                         Opt<std::int32_t> tolerance = {}, const Opt<FoundPoint>& startPoint = {});
    // Gives an all-zero record for 58 bytes or fewer, or for a zero width or height, so check the
    // size before using it.
    virtual BitmapInfo GetBitmapInfo(const Bytes& bitmap);
    // The top left pixel is x = 0, y = 1; y = 0 gives noPixel.
    virtual Color GetBitmapPixelColor(const Bytes& bitmap, std::int32_t x, std::int32_t y);
    virtual FoundPoint FindImageInBitmap(const Bytes& bitmap, const Bytes& image, Opt<std::int32_t> tolerance = {},
                                         const Opt<FoundPoint>& startPoint = {});
    // Both in-bitmap searches work on the bytes given and take no capture, so repeated calls see
    // the same picture.
    virtual FoundPoint FindColorInBitmap(const Bytes& bitmap, Color color, Opt<std::int32_t> tolerance = {},
                                         const Opt<FoundPoint>& startPoint = {});
};

// The program's one instance, made at start-up and destroyed at exit by the application shell.
extern 识图1类* recognizer;

}  // namespace vesk
