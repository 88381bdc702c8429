// The table of GDI and window calls, filled with the real functions before main runs.
#include "runtime/win/GdiCalls.h"

namespace vesk {

GdiCalls RealGdiCalls() {
    return {::GetDC,          ::ReleaseDC,         ::CreateCompatibleDC,  ::DeleteDC,
            ::CreateDIBSection, ::CreateCompatibleBitmap, ::CreateFontIndirectW, ::DeleteObject,
            ::SelectObject,   ::GetObjectA,        ::GetObjectW,          ::BitBlt,              ::PatBlt,
            ::GetDIBits,      ::PrintWindow,       ::SetBkMode,           ::SetTextColor,
            ::TextOutW,       ::RegisterClassExW,  ::CreateWindowExW,     ::DestroyWindow};
}

GdiCalls gdi = RealGdiCalls();

}  // namespace vesk
