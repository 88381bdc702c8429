// Display scale: how many physical pixels stand for the pixels a window is drawn in, and the mapping of a
// window's layout points to physical screen points through it. Pure.
#pragma once
#include <cstdint>

#include "automation/core/Timeline.h"

namespace vesk::automation {

// `physical` pixels on the screen for every `layout` pixels of the window: {144, 96} is 150 %.
struct Scale {
    std::int32_t physical = 1;
    std::int32_t layout = 1;
    friend bool operator==(const Scale&, const Scale&) = default;
};

constexpr Scale unscaled{1, 1};

// The scale of a window drawn at `windowDpi` on a monitor of `monitorDpi`; unscaled when either is unknown (0)
// or out of any sensible range.
Scale ScaleFromDpi(std::uint32_t monitorDpi, std::uint32_t windowDpi);
bool IsUnscaled(Scale scale);

// A length of the layout in physical pixels, rounded half away from zero.
std::int32_t ScaleLength(std::int32_t length, Scale scale);
// A layout point, `origin` being where the layout's (0, 0) stands on the screen.
Point LayoutToScreen(Point origin, Point layout, Scale scale);

}  // namespace vesk::automation
