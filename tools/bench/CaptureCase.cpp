// capture-screen: CaptureScreenRegion of the whole screen against BitBlt and GetDIBits into things made once.
#include "tools/bench/CaptureCase.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "recognition/win/Capture.h"

namespace vesk::bench {

// The baseline keeps its device contexts, its bitmap and its buffer from call to call: what is left is the
// copy from the screen and the read into memory, which no capture can do without.
Figures CaptureScreenCase(const Settings& settings) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = w;
    format.bmiHeader.biHeight = h;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, nullptr, nullptr, 0);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>((w * 3 + 3) & ~3) * h);

    auto bare = [&] {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        BITMAPINFO query = format;
        Consume(GetDIBits(memory, bitmap, 0, h, buffer.data(), &query, DIB_RGB_COLORS));
    };
    auto ours = [] { Consume(static_cast<long long>(recognition::CaptureScreenRegion(0, 0, 0, 0, std::nullopt).size())); };
    Figures figures = Compare("capture-screen", ours, "bare", bare, 0.75, settings);

    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return figures;
}

}  // namespace vesk::bench
