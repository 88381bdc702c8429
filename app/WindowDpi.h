// The DPI our own windows are drawn at, asked of Windows at run time so that the program still starts on Windows 7.
#pragma once
#include <windows.h>

#include "automation/core/DisplayScale.h"

namespace vesk {

constexpr UINT layoutDpi = 96;

// The DPI of the monitor that holds `window` as Windows 8.1 and later report it to a per-monitor aware
// program; the system DPI where they cannot say.
UINT DpiOfWindow(HWND window);
// The same for the primary monitor, before any window exists.
UINT DpiOfPrimaryMonitor();
// The system DPI, which the stock fonts are made for.
UINT SystemDpi();

inline automation::Scale ScaleFor(UINT dpi) { return {static_cast<std::int32_t>(dpi), layoutDpi}; }

}  // namespace vesk
