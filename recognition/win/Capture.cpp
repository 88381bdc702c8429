// Screen and window capture into BMP bytes: the pixels are copied into a bitmap and read back with GetDIBits.
#include "recognition/win/Capture.h"

#include <algorithm>
#include <cstring>

#include "runtime/win/Handles.h"
#include "runtime/win/Runtime.h"
#include "runtime/win/WindowStretch.h"

namespace vesk::recognition {
namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::size_t infoHeaderBytes = 40;
constexpr std::size_t headerBytes = fileHeaderBytes + infoHeaderBytes;

// Sums in 32 bits that wrap like the system's own integers instead of overflowing into undefined behaviour.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

void Put16(Bytes& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bitmap's format is asked of GetDIBits first, then its rows are read straight behind the 54 header bytes
// of the result, so the image is built in one buffer. Empty when the bitmap cannot be described or read.
Bytes EncodeBitmap(HDC dc, HBITMAP bitmap) {
    BITMAP description{};
    if (!gdi.getObjectA(bitmap, sizeof description, &description)) return {};

    // Room for a colour table or bit-field masks, which some drivers add to a format answer.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } query{};
    query.header.biSize = infoHeaderBytes;
    if (!gdi.getDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&query), DIB_RGB_COLORS)) return {};

    const std::size_t imageSize = query.header.biSizeImage;
    Bytes image(headerBytes + imageSize);
    // A 32-bit format may come back as bit fields; the rows are wanted as plain RGB.
    query.header.biCompression = BI_RGB;
    if (!gdi.getDIBits(dc, bitmap, 0, static_cast<UINT>(description.bmHeight),
                       imageSize ? image.data() + headerBytes : nullptr, reinterpret_cast<BITMAPINFO*>(&query),
                       DIB_RGB_COLORS))
        return {};

    Put16(image, 0, 0x4D42);
    Put32(image, 2, static_cast<std::uint32_t>(headerBytes + query.header.biSizeImage));
    Put32(image, 10, static_cast<std::uint32_t>(headerBytes));
    std::memcpy(image.data() + fileHeaderBytes, &query.header, infoHeaderBytes);
    return image;
}

// What the rows of a bitmap that cannot be made come out as: both headers, no pixels.
Bytes HeaderOnlyImage() {
    Bytes image(headerBytes);
    Put16(image, 0, 0x4D42);
    Put32(image, 2, static_cast<std::uint32_t>(headerBytes));
    Put32(image, 10, static_cast<std::uint32_t>(headerBytes));
    Put32(image, 14, static_cast<std::uint32_t>(infoHeaderBytes));
    return image;
}

// A memory DC with a bitmap of the screen's format selected into it. The members go in reverse, as GDI needs:
// the selection undone, the bitmap deleted, then the DC.
class Surface {
public:
    // False when any of the GDI calls fails.
    bool Make(HDC screen, std::int32_t width, std::int32_t height) {
        dc_.reset(gdi.createCompatibleDC(screen));
        if (!dc_) return false;
        bitmap_.reset(gdi.createCompatibleBitmap(screen, width, height));
        if (!bitmap_) return false;
        select_.emplace(dc_.get(), bitmap_.get());
        return select_->Selected();
    }
    HDC Dc() const { return dc_.get(); }
    HBITMAP Bitmap() const { return bitmap_.get(); }

private:
    MemoryDc dc_;
    UniqueBitmap bitmap_;
    std::optional<SelectGuard> select_;
};

}  // namespace

Bytes CaptureScreenRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::optional<HWND> window) {
    std::int32_t sourceX = x, sourceY = y, w = width, h = height;
    if (window) {
        // Given at all, even as 0, the window decides the frame; failed geometry calls leave origin and rectangle 0.
        POINT origin{0, 0};
        ClientToScreen(*window, &origin);
        RECT client{};
        GetClientRect(*window, &client);
        sourceX = Add(x, origin.x);
        sourceY = Add(y, origin.y);
        if (width == 0) w = Sub(client.right, x);
        if (height == 0) h = Sub(client.bottom, y);
    } else {
        if (width == 0) w = Sub(ScreenWidth(), x);
        if (height == 0) h = Sub(ScreenHeight(), y);
    }
    // An empty or negative region has no pixels; it answers what a bitmap that cannot be made gives. A negative
    // height must not reach CreateDIBSection, which would make a top-down bitmap of it.
    if (w <= 0 || h <= 0) return HeaderOnlyImage();

    // The image is a 24-bit bottom-up DIB of w x h; its header is known before a pixel is read.
    const std::uint64_t stride = (3 * std::uint64_t(w) + 3) & ~std::uint64_t{3};
    const std::uint64_t imageSize = stride * std::uint64_t(h);
    if (imageSize > 0x7FFFFFFF - headerBytes) return HeaderOnlyImage();

    // Whatever GDI call fails, the answer is the one a bitmap that cannot be made gives: the header alone.
    WindowDc screen(nullptr);
    if (!screen.Get()) return HeaderOnlyImage();
    MemoryDc memory(gdi.createCompatibleDC(screen.Get()));
    if (!memory) return HeaderOnlyImage();
    // The screen is copied a band of rows at a time through one small bitmap, each band read straight into
    // its place in the result. A whole-screen bitmap would be a second buffer as large as the image, and
    // fresh memory is what a capture pays most for: on a virtual machine every new page costs a fault that
    // takes longer than copying the page.
    const std::int32_t bandRows = std::min<std::int32_t>(h, 128);
    BITMAPINFO format{};
    format.bmiHeader.biSize = infoHeaderBytes;
    format.bmiHeader.biWidth = w;
    format.bmiHeader.biHeight = bandRows;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    UniqueBitmap band(gdi.createDIBSection(memory.get(), &format, DIB_RGB_COLORS, nullptr, nullptr, 0));
    if (!band) return HeaderOnlyImage();

    Bytes image(headerBytes + static_cast<std::size_t>(imageSize));
    for (std::int32_t top = 0; top < h; top += bandRows) {
        const std::int32_t rows = std::min(bandRows, h - top);
        {
            SelectGuard select(memory.get(), band.get());
            if (!select.Selected()) return HeaderOnlyImage();
            if (!gdi.bitBlt(memory.get(), 0, 0, w, rows, screen.Get(), sourceX, Add(sourceY, top), SRCCOPY))
                return HeaderOnlyImage();
        }
        // The band's top rows are its last scan lines; stored bottom-up they are image rows h - top - rows on.
        BITMAPINFO query = format;
        if (!gdi.getDIBits(memory.get(), band.get(), static_cast<UINT>(bandRows - rows), static_cast<UINT>(rows),
                           image.data() + headerBytes + static_cast<std::size_t>(h - top - rows) * stride, &query,
                           DIB_RGB_COLORS))
            return HeaderOnlyImage();
    }

    BITMAPINFOHEADER header = format.bmiHeader;
    header.biHeight = h;
    header.biSizeImage = static_cast<DWORD>(imageSize);
    Put16(image, 0, 0x4D42);
    Put32(image, 2, static_cast<std::uint32_t>(headerBytes + imageSize));
    Put32(image, 10, static_cast<std::uint32_t>(headerBytes));
    std::memcpy(image.data() + fileHeaderBytes, &header, infoHeaderBytes);
    return image;
}

Bytes CaptureWindowRegion(HWND window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          bool wholeWindow, const std::function<std::int16_t()>& colorDepth) {
    if (!IsWindow(window) || !IsWindowVisible(window)) return {};
    // PrintWindow renders into a bitmap of the display's format; below 24 bits the pixels would not be
    // the bytes that searches compare.
    if (colorDepth() < 24) return {};

    RECT outer{};
    GetWindowRect(window, &outer);
    const std::int32_t outerWidth = Sub(outer.right, outer.left), outerHeight = Sub(outer.bottom, outer.top);
    std::int32_t sourceX = x, sourceY = y, w = width, h = height;
    if (!wholeWindow) {
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        sourceX = Add(Sub(origin.x, outer.left), x);
        sourceY = Add(Sub(origin.y, outer.top), y);
        w = width >= 1 ? width : client.right;
        h = height >= 1 ? height : client.bottom;
    }
    // Nothing to render or nothing to cut: a window without a picture or a region without pixels cannot be
    // captured, the same answer as the other refusals.
    if (outerWidth <= 0 || outerHeight <= 0 || w <= 0 || h <= 0) return {};

    // The picture is the window as the screen shows it, in the physical pixels of the rectangles above, in
    // which this program (aware of every monitor's DPI) sees all windows and takes its screen captures. A
    // window that Windows stretches (one unaware of DPI, on a monitor above 100 %) paints itself for
    // PrintWindow at its own, smaller size: that picture is stretched to the size the window has on the
    // screen, nearest neighbour, so that every colour in it is one the window drew.
    const WindowDpis dpis = WindowStretch(window);
    const bool stretched = dpis.shown != 0 && dpis.drawn != 0 && dpis.shown != dpis.drawn;
    const std::int32_t drawnWidth = stretched ? MulDiv(outerWidth, dpis.drawn, dpis.shown) : outerWidth;
    const std::int32_t drawnHeight = stretched ? MulDiv(outerHeight, dpis.drawn, dpis.shown) : outerHeight;
    if (drawnWidth <= 0 || drawnHeight <= 0) return {};

    // Any GDI call that fails makes the window uncapturable, the same answer as the other refusals.
    WindowDc screen(nullptr);
    if (!screen.Get()) return {};
    Surface cut;
    {
        // The whole window's picture is needed only until the region has been cut out of it.
        Surface print;
        if (!print.Make(screen.Get(), drawnWidth, drawnHeight)) return {};
        if (!gdi.printWindow(window, print.Dc(), 0)) return {};
        Surface shown;
        if (stretched) {
            if (!shown.Make(screen.Get(), outerWidth, outerHeight)) return {};
            SetStretchBltMode(shown.Dc(), COLORONCOLOR);
            if (!gdi.stretchBlt(shown.Dc(), 0, 0, outerWidth, outerHeight, print.Dc(), 0, 0, drawnWidth,
                                drawnHeight, SRCCOPY))
                return {};
        }
        const HDC pictureDc = stretched ? shown.Dc() : print.Dc();

        if (!cut.Make(screen.Get(), w, h)) return {};
        // Whatever part of the region lies beyond the window's picture comes out black.
        if (!gdi.patBlt(cut.Dc(), 0, 0, w, h, BLACKNESS)) return {};
        if (!gdi.bitBlt(cut.Dc(), 0, 0, w, h, pictureDc, sourceX, sourceY, SRCCOPY)) return {};
    }
    // The cut bitmap stays selected while it is read; GDI reads a selected memory bitmap all the same.
    return EncodeBitmap(cut.Dc(), cut.Bitmap());
}

}  // namespace vesk::recognition
