// Topmost and shown without activation: it takes the clicks at its place without taking the focus, like the
// pop-ups that open over a game while nobody watches.
#include "tools/standin-table/CoverWindow.h"

#include <windowsx.h>

namespace vesk::standin {

namespace {

// CoverProc is a plain callback without a log parameter, so RunCover lends it the caller's log
// through this pointer.
EventLog* coverLog = nullptr;

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // ClientToScreen converts in place, so the copy keeps the client point for the log
            // entry.
            POINT screen = client;
            ClientToScreen(window, &screen);
            const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
            const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
            if (coverLog) coverLog->Write(press ? "press" : "release", left ? "left" : "right", client, screen);
            return 0;
        }
        // The quit message ends the loop in RunCover, which then logs the close.
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// `log` must outlive the call. Returns 3 when the class or window cannot be made, 0 once the loop
// ends.
int RunCover(HINSTANCE module, RECT area, EventLog& log) {
    coverLog = &log;
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = CoverProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(RGB(0xF0, 0xC0, 0x40));
    windowClass.lpszClassName = coverClass;
    if (!RegisterClassExW(&windowClass)) return 3;
    // A bare WS_POPUP has no frame, so the client area fills `area` exactly: {100, 50, 400, 250}
    // gives 300 by 200, and a press at client (10, 20) is logged at screen (110, 70).
    HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, coverClass, coverTitle, WS_POPUP, area.left,
                                 area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr, module,
                                 nullptr);
    if (!cover) return 3;
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    UpdateWindow(cover);
    log.Write("open", "-", {0, 0}, {area.left, area.top});
    MSG message;
    // GetMessageW returns 0 on quit and -1 on failure; `> 0` stops on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    log.Write("close", "-", {0, 0}, {area.left, area.top});
    coverLog = nullptr;
    return 0;
}

}  // namespace vesk::standin
