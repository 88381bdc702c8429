// The scale at which Windows shows the game's table window, queried at run time, behind a seam for tests.
#pragma once
#include <windows.h>

#include <array>

#include "automation/core/DisplayScale.h"

namespace vesk::automation {

// Monitor DPI over the DPI the window is drawn at; unscaled for no window and wherever Windows cannot say.
Scale TableScale(HWND view);
// Where a point of the table view's layout lands, relative to the view's client area in physical pixels.
Point TableOffset(HWND view, Point layout);

// The probe and both click spots on the screen, in Spot order, through the table's scale: the probe from the
// screen's corner, where the pinned table has it, the spots from the view's client area (with no view, the
// plain screen points).
std::array<Point, 3> TablePointsOnScreen(HWND view);

// Test seam: replaces the query. nullptr restores the Windows one. Returns the previous query.
using TableScaleQuery = Scale (*)(HWND view);
TableScaleQuery SetTableScaleQuery(TableScaleQuery query);

}  // namespace vesk::automation
