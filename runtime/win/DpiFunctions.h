// Windows' DPI functions from Vista, 8.1 and 10 on, looked up once at run time and never imported, so that the
// program still starts on Windows 7. Each is null where this Windows does not have it.
#pragma once
#include <windows.h>

namespace vesk {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using PhysicalToLogicalPointFn = BOOL(WINAPI*)(HWND, POINT*);

// MDT_EFFECTIVE_DPI of shellscalingapi.h: the DPI Windows scales the monitor's contents to.
constexpr int mdtEffectiveDpi = 0;

struct DpiFunctions {
    GetDpiForWindowFn dpiForWindow = nullptr;                 // user32, Windows 10 1607
    GetDpiForMonitorFn dpiForMonitor = nullptr;               // shcore, Windows 8.1
    PhysicalToLogicalPointFn physicalToLogical = nullptr;     // user32, Windows 8.1
    // PhysicalToLogicalPoint, user32, Vista: converts for the stretch of Vista to 8.0 and does nothing from 8.1 on.
    PhysicalToLogicalPointFn physicalToLogicalBefore81 = nullptr;
};

const DpiFunctions& NewerDpiFunctions();

}  // namespace vesk
