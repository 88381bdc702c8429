// Text drawn straight onto a window's device context: the texts stay GBK inside and are converted from code
// page 936 at the Windows boundary, so they come out right whatever the machine's ANSI code page is.
#include "recognition/win/TextOverlay.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "runtime/core/Gbk.h"
#include "runtime/win/Handles.h"
#include "runtime/win/TextConvert.h"

namespace vesk::recognition {
namespace {

// The same font in its wide form: every field as it is, the face converted from GBK.
LOGFONTW WideFont(const LOGFONTA& font) {
    LOGFONTW wide{};
    std::memcpy(&wide, &font, offsetof(LOGFONTA, lfFaceName));
    const std::wstring face = WideFromGbk(font.lfFaceName);
    const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), length, wide.lfFaceName);
    return wide;
}

}  // namespace

LOGFONTA OverlayFont(const TextStyle& style) {
    LOGFONTA font{};
    font.lfHeight = style.size;
    font.lfWeight = style.bold == 1 ? 900 : 0;
    font.lfItalic = style.italic != 0 ? 1 : 0;
    font.lfUnderline = style.underline != 0 ? 1 : 0;
    font.lfCharSet = GB2312_CHARSET;
    // A face passed empty stays empty and leaves the choice of face to Windows.
    const Text face = style.fontName.substr(0, style.fontName.find('\0'));
    const std::size_t length = GbkCutPoint(View(face), LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, face.data(), length);
    return font;
}

void DrawTextOverlay(HWND window, std::int32_t x, std::int32_t y, const Text& text, const TextStyle& style) {
    // A step that fails ends the drawing: nothing is drawn with a font or mode other than the one asked for,
    // and whatever was changed is put back.
    WindowDc context(window);
    if (!context.Get()) return;
    const LOGFONTW wide = WideFont(OverlayFont(style));
    UniqueFont font(gdi.createFontIndirectW(&wide));
    if (!font) return;
    SelectGuard selectFont(context.Get(), font.get());
    if (!selectFont.Selected()) return;
    const int previousMode = gdi.setBkMode(context.Get(), TRANSPARENT);
    if (previousMode == 0) return;
    // The top byte of a colour is ignored; in a COLORREF it would ask for a palette entry instead.
    const COLORREF previousColor = gdi.setTextColor(context.Get(), style.color & 0x00FFFFFFu);
    if (previousColor != CLR_INVALID) {
        const std::wstring line = WideFromGbk(text);
        gdi.textOutW(context.Get(), x, y, line.c_str(), static_cast<int>(line.size()));
    }
    gdi.setBkMode(context.Get(), previousMode);
    if (previousColor != CLR_INVALID) gdi.setTextColor(context.Get(), previousColor);
}

}  // namespace vesk::recognition
