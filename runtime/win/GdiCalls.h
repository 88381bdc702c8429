// The GDI and window calls of capture, drawing and the main window, reached through one table so that a test
// can stand in for them and make any one fail.
#pragma once
#include <windows.h>

namespace vesk {

// Each entry has the exact type of the Windows function it stands for. Calling through it costs what a call
// through the import table costs, which is also a call through a pointer.
struct GdiCalls {
    decltype(&::GetDC) getDC;
    decltype(&::ReleaseDC) releaseDC;
    decltype(&::CreateCompatibleDC) createCompatibleDC;
    decltype(&::DeleteDC) deleteDC;
    decltype(&::CreateDIBSection) createDIBSection;
    decltype(&::CreateCompatibleBitmap) createCompatibleBitmap;
    decltype(&::CreateFontIndirectW) createFontIndirectW;
    decltype(&::DeleteObject) deleteObject;
    decltype(&::SelectObject) selectObject;
    decltype(&::GetObjectA) getObjectA;
    decltype(&::GetObjectW) getObjectW;
    decltype(&::BitBlt) bitBlt;
    decltype(&::PatBlt) patBlt;
    decltype(&::StretchBlt) stretchBlt;
    decltype(&::GetDIBits) getDIBits;
    decltype(&::PrintWindow) printWindow;
    decltype(&::SetBkMode) setBkMode;
    decltype(&::SetTextColor) setTextColor;
    decltype(&::TextOutW) textOutW;
    decltype(&::RegisterClassExW) registerClassExW;
    decltype(&::CreateWindowExW) createWindowExW;
    decltype(&::DestroyWindow) destroyWindow;
};

// The table every caller uses; it holds the real functions unless a test has put others in. Capture runs on
// worker threads too, so a test changes the table only while nothing else draws or captures.
extern GdiCalls gdi;
// The real functions, for a test to restore them or to call through to them.
GdiCalls RealGdiCalls();

}  // namespace vesk
