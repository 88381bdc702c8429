// The table of GDI and window calls, filled with the real functions before main runs.
#include "runtime/win/GdiCalls.h"

namespace vesk {

// Takes the addresses from Windows and not from gdi, so the result is the same after a test has
// altered that table. An entry added to GdiCalls needs its line here: the {} leaves it null, and
// calling through it would crash.
GdiCalls RealGdiCalls() {
    GdiCalls calls{};
    calls.getDC = ::GetDC;
    calls.releaseDC = ::ReleaseDC;
    calls.createCompatibleDC = ::CreateCompatibleDC;
    calls.deleteDC = ::DeleteDC;
    calls.createDIBSection = ::CreateDIBSection;
    calls.createCompatibleBitmap = ::CreateCompatibleBitmap;
    calls.createFontIndirectW = ::CreateFontIndirectW;
    calls.deleteObject = ::DeleteObject;
    calls.selectObject = ::SelectObject;
    calls.getObjectA = ::GetObjectA;
    calls.getObjectW = ::GetObjectW;
    calls.bitBlt = ::BitBlt;
    calls.patBlt = ::PatBlt;
    calls.stretchBlt = ::StretchBlt;
    calls.getDIBits = ::GetDIBits;
    calls.printWindow = ::PrintWindow;
    calls.setBkMode = ::SetBkMode;
    calls.setTextColor = ::SetTextColor;
    calls.textOutW = ::TextOutW;
    calls.registerClassExW = ::RegisterClassExW;
    calls.createWindowExW = ::CreateWindowExW;
    calls.destroyWindow = ::DestroyWindow;
    return calls;
}

// A mutable copy. Constructors of globals in other source files must not call through it, since
// their order relative to this one is not fixed.
GdiCalls gdi = RealGdiCalls();

}  // namespace vesk
