// The main window's picture: a PNG decoded with libpng and blended over a background colour.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

struct RgbaImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, straight (not premultiplied) alpha
};

std::optional<RgbaImage> DecodePng(std::span<const std::uint8_t> png);
std::optional<RgbaImage> LoadPngResource(HINSTANCE module, int resourceId);

// A 32-bit top-down DIB of the image composed over `background` (a COLORREF); null when it cannot be made.
HBITMAP BlendOver(const RgbaImage& image, COLORREF background);

// Fills `box` with the button face and draws `picture` at its top-left corner, unscaled at 96 DPI and
// stretched with `dpi` elsewhere; false when the picture could not be drawn (the background is there all
// the same).
bool DrawPicture(HDC dc, HBITMAP picture, const RECT& box, UINT dpi = 96);

}  // namespace vesk
