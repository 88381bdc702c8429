// Single screen pixels and the display depth.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

// GetPixel of the screen at (x, y), shifted by `window`'s client origin when a window is passed at all.
Color ReadScreenPixel(std::int32_t x, std::int32_t y, std::optional<HWND> window);
// Bits per pixel of the primary display's current mode; 0 when the query fails.
std::int16_t QueryColorDepth();

}  // namespace vesk::recognition
