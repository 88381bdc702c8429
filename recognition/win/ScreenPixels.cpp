// One GetPixel on the screen context per read: nothing is captured.
#include "recognition/win/ScreenPixels.h"

#include "runtime/win/Handles.h"

namespace vesk::recognition {

Color ReadScreenPixel(std::int32_t x, std::int32_t y, std::optional<HWND> window) {
    POINT origin{0, 0};
    // Passing the argument at all decides; a window of 0 fails the conversion and keeps the origin.
    if (window) ClientToScreen(*window, &origin);
    WindowDc screen(nullptr);
    if (!screen.Get()) return noPixel;
    return GetPixel(screen.Get(), static_cast<int>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(origin.x)),
                    static_cast<int>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(origin.y)));
}

std::int16_t QueryColorDepth() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return static_cast<std::int16_t>(mode.dmBitsPerPel);
}

}  // namespace vesk::recognition
