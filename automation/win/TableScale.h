// The scale at which Windows shows the game's table window, queried at run time, behind a seam for tests.
#pragma once
#include <windows.h>

#include "automation/core/DisplayScale.h"

namespace vesk::automation {

// Monitor DPI over the DPI the window is drawn at; unscaled for no window and wherever Windows cannot say.
Scale TableScale(HWND view);
// Where a point of the table view's layout lands, relative to the view's client area in physical pixels.
Point TableOffset(HWND view, Point layout);

// Test seam: replaces the query. nullptr restores the Windows one. Returns the previous query.
using TableScaleQuery = Scale (*)(HWND view);
TableScaleQuery SetTableScaleQuery(TableScaleQuery query);

}  // namespace vesk::automation
