// Owners for Windows handles, device contexts and GDI objects; each releases in its destructor.
#pragma once
#include <windows.h>

#include <memory>
#include <type_traits>

#include "runtime/win/GdiCalls.h"

namespace vesk {

struct GdiDeleter {
    void operator()(HGDIOBJ h) const noexcept { gdi.deleteObject(h); }
};
struct DcDeleter {
    void operator()(HDC dc) const noexcept { gdi.deleteDC(dc); }
};
struct HandleCloser {
    void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using UniqueHandle = std::unique_ptr<void, HandleCloser>;  // never holds INVALID_HANDLE_VALUE
struct DesktopCloser {
    void operator()(HDESK desktop) const noexcept { CloseDesktop(desktop); }
};
using UniqueDesktop = std::unique_ptr<std::remove_pointer_t<HDESK>, DesktopCloser>;

// GetDC <-> ReleaseDC; keeps the window that ReleaseDC needs.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(gdi.getDC(window)) {}
    ~WindowDc() {
        if (dc_) gdi.releaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// SelectObject <-> selecting the previous object back. Selected() is false when the selection failed.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(gdi.selectObject(dc, object)) {}
    ~SelectGuard() {
        if (previous_ && previous_ != HGDI_ERROR) gdi.selectObject(dc_, previous_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    bool Selected() const { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace vesk
