// How Windows shows another program's window: the DPI it is drawn at and the DPI the system stretches it to.
// The table's scale and window capture both need it.
#pragma once
#include <windows.h>

#include "runtime/win/DpiFunctions.h"

namespace vesk {

// `shown` over `drawn` is the stretch: a window drawn at 96 DPI and shown at 144 is 1.5 times its own size on
// the screen. Both 0 where Windows cannot say or stretches nothing.
struct WindowDpis {
    UINT shown = 0;
    UINT drawn = 0;
};
WindowDpis WindowStretch(HWND window);

// Test seam: the DPI functions to ask, in place of this system's (and under Wine too); nullptr restores them.
// Returns the previous replacement.
const DpiFunctions* SetStretchDpiFunctions(const DpiFunctions* functions);

}  // namespace vesk
