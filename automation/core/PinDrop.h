// Where the pin drag releases the table when monitors lie left of or above the primary one. Pure.
#pragma once
#include "automation/core/MainWindowPlace.h"
#include "automation/core/Timeline.h"

namespace vesk::automation {

// The monitors as the drop needs them, in screen coordinates (which start at the primary monitor's corner).
struct ScreenLayout {
    Rect virtualScreen;   // the box around every monitor
    Rect primary;         // the primary monitor
    Point desktopOrigin;  // the desktop shell window's client origin; (0, 0) when there is none
};

// `drop` in the desktop shell window's client coordinates, placed so that the release comes at `drop` of the
// primary monitor, where the probe looks. With no monitor left of or above the primary, `drop` itself.
Point DropInDesktop(const ScreenLayout& layout, Point drop);

}  // namespace vesk::automation
