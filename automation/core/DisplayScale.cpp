// Layout points to physical pixels. Windows stretches the bitmap of a window that is not drawn at its
// monitor's DPI, so layout pixel x covers physical pixels [x * s, (x + 1) * s). Microsoft documents no rounding
// for the stretch itself; its guidance scales 96-DPI values with MulDiv(value, dpi, 96), which rounds half away
// from zero, and that is what is used here. It also picks, for every layout pixel, the physical pixel whose
// centre lies in it: at 125 % layout 386 spans 482.5 to 483.75, and 483 is inside where truncation's 482
// would sit on the edge shared with layout 385.
#include "automation/core/DisplayScale.h"

namespace vesk::automation {

namespace {

// Scales past 500 % or below 100 % are not offered by Windows; a value outside is a misreading.
constexpr std::uint32_t lowestDpi = 48;
constexpr std::uint32_t highestDpi = 96 * 5 * 2;

}  // namespace

Scale ScaleFromDpi(std::uint32_t monitorDpi, std::uint32_t windowDpi) {
    const auto sensible = [](std::uint32_t dpi) { return dpi >= lowestDpi && dpi <= highestDpi; };
    if (!sensible(monitorDpi) || !sensible(windowDpi) || monitorDpi == windowDpi) return unscaled;
    return {static_cast<std::int32_t>(monitorDpi), static_cast<std::int32_t>(windowDpi)};
}

bool IsUnscaled(Scale scale) { return scale.layout <= 0 || scale.physical == scale.layout; }

std::int32_t ScaleLength(std::int32_t length, Scale scale) {
    if (IsUnscaled(scale)) return length;
    const std::int64_t product = static_cast<std::int64_t>(length) * scale.physical;
    const std::int64_t half = scale.layout / 2;
    // Integer division truncates toward zero; moving by half a divisor first makes it round half away from zero.
    const std::int64_t rounded = product >= 0 ? (product + half) / scale.layout : (product - half) / scale.layout;
    return static_cast<std::int32_t>(rounded);
}

Point LayoutToScreen(Point origin, Point layout, Scale scale) {
    return {origin.x + ScaleLength(layout.x, scale), origin.y + ScaleLength(layout.y, scale)};
}

}  // namespace vesk::automation
