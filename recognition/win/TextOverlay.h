// One line of text drawn straight onto a window's device context, or onto the screen.
#pragma once
#include <windows.h>

#include <cstdint>

#include "recognition/core/RecognitionTypes.h"
#include "runtime/core/Bytes.h"

namespace vesk::recognition {

struct TextStyle {
    Color color = 255;
    std::int32_t size = 16;
    Text fontName = "宋体";
    std::int32_t bold = 0, italic = 0, underline = 0;
};

// The font of the overlay as its LOGFONTA fields: face in GBK, cut to 31 bytes without halving a character.
LOGFONTA OverlayFont(const TextStyle& style);
void DrawTextOverlay(HWND window, std::int32_t x, std::int32_t y, const Text& text, const TextStyle& style);

}  // namespace vesk::recognition
