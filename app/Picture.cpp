// PNG decoding for the picture box. libpng reports errors by longjmp, so nothing with a destructor lives
// between png_create_read_struct and the end of the read.
#include "app/Picture.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "app/WindowDpi.h"
#include "runtime/win/Handles.h"

namespace vesk {

namespace {

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) png_error(png, "truncated image");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

bool DecodeInto(std::span<const std::uint8_t> bytes, RgbaImage& image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    // Whatever the stored format, read 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) png_error(png, "bad size");
    image.rgba.assign(std::size_t{image.width} * image.height * 4, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < image.height; ++y) {
            png_read_row(png, image.rgba.data() + std::size_t{y} * image.width * 4, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::optional<RgbaImage> DecodePng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    RgbaImage image;
    if (!DecodeInto(bytes, image)) return std::nullopt;
    return image;
}

std::optional<RgbaImage> LoadPngResource(HINSTANCE module, int resourceId) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10 /* RT_RCDATA */));
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (!data) return std::nullopt;
    return DecodePng({data, SizeofResource(module, found)});
}

HBITMAP BlendOver(const RgbaImage& image, COLORREF background) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(image.height);  // top-down, like the PNG rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = gdi.createDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    if (!bits) {
        gdi.deleteObject(bitmap);
        return nullptr;
    }
    const unsigned backR = GetRValue(background), backG = GetGValue(background), backB = GetBValue(background);
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::size_t pixels = std::size_t{image.width} * image.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* in = &image.rgba[i * 4];
        const unsigned a = in[3];
        auto mix = [a](unsigned front, unsigned back) { return static_cast<std::uint8_t>((front * a + back * (255 - a) + 127) / 255); };
        out[i * 4 + 0] = mix(in[2], backB);
        out[i * 4 + 1] = mix(in[1], backG);
        out[i * 4 + 2] = mix(in[0], backR);
        out[i * 4 + 3] = 0;
    }
    GdiFlush();
    return bitmap;
}

bool DrawPicture(HDC dc, HBITMAP picture, const RECT& box, UINT dpi) {
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    if (!picture) return false;
    BITMAP size{};
    if (!gdi.getObjectW(picture, sizeof size, &size)) return false;
    MemoryDc source(gdi.createCompatibleDC(dc));
    if (!source) return false;
    SelectGuard select(source.get(), picture);
    if (!select.Selected()) return false;
    if (dpi == layoutDpi) {
        return gdi.bitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source.get(), 0, 0, SRCCOPY) != FALSE;
    }
    // The picture is a QR code: at whole multiples every module stays an exact square of whole pixels
    // (nearest neighbour); at 125 % or 150 % nearest neighbour would make alternate modules one pixel wider
    // than their neighbours and bend the grid a phone reads, so there the stretch averages (HALFTONE): the
    // edges go soft by a pixel, the module grid keeps its proportions.
    const int previousMode = SetStretchBltMode(dc, dpi % layoutDpi == 0 ? COLORONCOLOR : HALFTONE);
    POINT previousOrigin{};
    SetBrushOrgEx(dc, 0, 0, &previousOrigin);  // HALFTONE wants the brush origin set after the mode
    const automation::Scale scale = ScaleFor(dpi);
    const BOOL drawn = StretchBlt(dc, 0, 0, automation::ScaleLength(size.bmWidth, scale),
                                  automation::ScaleLength(size.bmHeight, scale), source.get(), 0, 0, size.bmWidth,
                                  size.bmHeight, SRCCOPY);
    SetBrushOrgEx(dc, previousOrigin.x, previousOrigin.y, nullptr);
    SetStretchBltMode(dc, previousMode);
    return drawn != FALSE;
}

}  // namespace vesk
