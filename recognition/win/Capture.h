// Screen and window capture into BMP bytes (14-byte file header, 40-byte info header, bottom-up rows).
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/core/Bytes.h"

namespace vesk::recognition {

// A `width` or `height` of exactly 0 reaches to the edge of the screen or of the client area. A region that
// works out empty or negative, or a GDI call that fails, gives the 54 header bytes alone.
Bytes CaptureScreenRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::optional<HWND> window);
// Empty when the window is not a live visible window, the display has fewer than 24 bits (asked of
// `colorDepth` only once the window has passed), the window or the region has no pixels, or the window
// cannot render itself, or a GDI call fails. Parts of the region beyond the window's picture come out black.
Bytes CaptureWindowRegion(HWND window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          bool wholeWindow,
                          const std::function<std::int16_t()>& colorDepth);

}  // namespace vesk::recognition
