// Looks at what lies at the probe point and the click spots of a table view, without touching the input.
#pragma once
#include <windows.h>

#include "automation/core/PlayStatus.h"

namespace vesk::automation {

// `ownWindow`: our main window, told apart from other windows in the way. The title is left empty.
Sight LookAtTable(HWND view, HWND ownWindow);

}  // namespace vesk::automation
