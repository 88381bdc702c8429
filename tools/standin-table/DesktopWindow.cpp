// The shell's window lies under everything and never takes the focus, so it shows where no other window is
// (screenshots get a desktop, not the bare X root) and never covers the table, whatever is clicked.
#include "tools/standin-table/DesktopWindow.h"

#include "harness/StandinProtocol.h"

namespace vesk::standin {

namespace {

constexpr COLORREF desktopColor = RGB(0x00, 0x80, 0x80);

void Paint(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(desktopColor);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
}

LRESULT CALLBACK DesktopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            Paint(window, dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_PRINTCLIENT: Paint(window, reinterpret_cast<HDC>(wParam)); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_WINDOWPOSCHANGING: {
            auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
            position->hwndInsertAfter = HWND_BOTTOM;
            position->flags &= ~SWP_NOZORDER;
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateDesktopWindow(HINSTANCE module) {
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = DesktopProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = desktopClass;
    if (!RegisterClassExW(&windowClass)) return nullptr;
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, desktopClass, desktopTitle, WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  module, nullptr);
    if (!window) return nullptr;
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return window;
}

}  // namespace vesk::standin
