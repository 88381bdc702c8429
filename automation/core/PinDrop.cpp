// The desktop shell window covers the whole virtual screen, so its client point (1, 1) is the corner of the
// leftmost and topmost monitor: with a monitor left of or above the primary one, the table would be dropped
// there while the probe looks at the primary one.
#include "automation/core/PinDrop.h"

namespace vesk::automation {

Point DropInDesktop(const ScreenLayout& layout, Point drop) {
    if (layout.virtualScreen.left >= layout.primary.left && layout.virtualScreen.top >= layout.primary.top) return drop;
    return {layout.primary.left + drop.x - layout.desktopOrigin.x, layout.primary.top + drop.y - layout.desktopOrigin.y};
}

}  // namespace vesk::automation
