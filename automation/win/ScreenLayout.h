// Reads where the monitors lie, for the pin's drop point.
#pragma once
#include <windows.h>

#include "automation/core/PinDrop.h"

namespace vesk::automation {

// `desktop`: the desktop shell window the drag releases over, or null.
ScreenLayout LookAtScreens(HWND desktop);

}  // namespace vesk::automation
