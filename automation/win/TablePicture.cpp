// The picture is made in the table's own layout pixels: a window that Windows stretches paints itself for
// PrintWindow at its own size. Before each paint it is filled with a colour no window paints all over, so
// that a window that paints nothing (a game that ignores WM_PRINT, or one of another process under Wine) is
// told from one that does.
#include "automation/win/TablePicture.h"

#include "automation/win/TableScale.h"

namespace vesk::automation {

namespace {

constexpr std::uint32_t unpainted = 0x00FD02FE;  // as the DIB holds it: 0x00RRGGBB
constexpr UINT renderFullContent = 0x00000002;   // PW_RENDERFULLCONTENT

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

bool WindowsHasFullContent() {
    // GetVersionEx answers 6.2 to a program without the manifest's word for 8.1; ntdll always tells the truth.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto getVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW version{sizeof version};
    if (!getVersion || getVersion(&version) != 0) return false;
    return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 3);
}

std::int32_t ToLayout(std::int32_t physical, Scale scale) {
    return static_cast<std::int32_t>(static_cast<long long>(physical) * scale.layout / scale.physical);
}

}  // namespace

UINT PrintWindowFlags() {
    static const UINT flags = WindowsHasFullContent() ? renderFullContent : 0;
    return flags;
}

TablePicture::~TablePicture() { Free(); }

void TablePicture::Free() {
    if (dc_ && previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

bool TablePicture::Fit(HDC screen, int width, int height) {
    if (dc_ && width == width_ && height == height_) return true;
    Free();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row y starts at y * width
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = dc_ ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap_ || !bits) {
        Free();
        return false;
    }
    previous_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

TablePicture::Result TablePicture::Read(HWND view, Point layoutPoint) {
    const Result failed{Result::Kind::Failed, 0};
    const HWND frame = view ? GetAncestor(view, GA_ROOT) : nullptr;
    if (!frame) return failed;
    RECT outer{};
    POINT origin{0, 0};
    if (!GetWindowRect(frame, &outer) || !ClientToScreen(view, &origin)) return failed;
    const Scale scale = TableScale(view);
    const int width = ToLayout(outer.right - outer.left, scale), height = ToLayout(outer.bottom - outer.top, scale);
    const int x = ToLayout(origin.x - outer.left, scale) + layoutPoint.x;
    const int y = ToLayout(origin.y - outer.top, scale) + layoutPoint.y;
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height) return failed;
    {
        HDC screen = GetDC(nullptr);
        const bool fits = screen && Fit(screen, width, height);
        if (screen) ReleaseDC(nullptr, screen);
        if (!fits) return failed;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < pixels; ++i) bits_[i] = unpainted;
    if (!PrintWindow(frame, dc_, PrintWindowFlags()) && !(PrintWindowFlags() && PrintWindow(frame, dc_, 0))) {
        return failed;
    }
    GdiFlush();
    // A window that changed size meanwhile painted at a size the picture does not have.
    RECT after{};
    if (!GetWindowRect(frame, &after) || after.right - after.left != outer.right - outer.left ||
        after.bottom - after.top != outer.bottom - outer.top) {
        return failed;
    }
    bool painted = false;
    for (std::size_t i = 0; i < pixels && !painted; ++i) painted = bits_[i] != unpainted;
    if (!painted) return {Result::Kind::Blank, 0};
    const std::uint32_t pixel = bits_[static_cast<std::size_t>(y) * width + x];
    return {Result::Kind::Painted, RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF)};
}

}  // namespace vesk::automation
