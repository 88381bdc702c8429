// The table reacts to the mouse the way the tool relies on: a press in the strip along the view's top starts
// a drag that the window follows until the release, and the window never goes above or left of the screen's
// top-left corner, so a drag that ends at the corner pins it there. The drag is applied again at the release,
// because synthetic input may not produce a mouse move between the press and the release.
#include "harness/TableWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "harness/StandinProtocol.h"

namespace vesk::standin {

namespace {

constexpr COLORREF feltColor = RGB(0x1E, 0x6B, 0x3A);
constexpr COLORREF stripColor = RGB(0x1F, 0x3A, 0x70);
constexpr COLORREF markColor = RGB(0xFF, 0xFF, 0xFF);

RECT TriggerRect() {
    const int half = triggerSize / 2;
    return {triggerCentre.x - half, triggerCentre.y - half, triggerCentre.x + half, triggerCentre.y + half};
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawLabel(HDC dc, int x, int y, const std::wstring& text) {
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

bool RegisterWindowClass(HINSTANCE module, const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    // A process may show several tables, one after another or at once.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A request from elsewhere to move a window into or out of the always-on-top band; the table's own moves
// never make one.
const char* TopmostRequest(LPARAM lParam) {
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (position->flags & SWP_NOZORDER) return nullptr;
    if (position->hwndInsertAfter == HWND_TOPMOST) return "topmost";
    if (position->hwndInsertAfter == HWND_NOTOPMOST) return "notopmost";
    return nullptr;
}

}  // namespace

namespace {

EventLog* popupLog = nullptr;
constexpr wchar_t popupClass[] = L"VeskStandinPopup";

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
    const bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
    if (!press && !release) return DefWindowProcW(window, message, wParam, lParam);
    const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    POINT screen = client;
    ClientToScreen(window, &screen);
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
    if (popupLog) popupLog->Write(press ? "popup-press" : "popup-release", left ? "left" : "right", client, screen);
    return 0;
}

// A top-level window of the table's own process, owned by its frame and shown without activation, as a game's
// chat or offer opens over its table.
HWND ShowPopup(HINSTANCE module, HWND owner, RECT area, EventLog& log) {
    popupLog = &log;
    WNDCLASSEXW windowClass{sizeof windowClass};
    if (!GetClassInfoExW(module, popupClass, &windowClass)) {
        windowClass = {sizeof windowClass};
        windowClass.lpfnWndProc = PopupProc;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = CreateSolidBrush(RGB(0x40, 0xC0, 0xF0));
        windowClass.lpszClassName = popupClass;
        if (!RegisterClassExW(&windowClass)) return nullptr;
    }
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, popupClass, L"优惠活动", WS_POPUP, area.left,
                                 area.top, area.right - area.left, area.bottom - area.top, owner, nullptr, module,
                                 nullptr);
    if (!popup) return nullptr;
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    UpdateWindow(popup);
    return popup;
}

}  // namespace

std::unique_ptr<Table> Table::Create(HINSTANCE module, POINT at, const std::wstring& title,
                                     const TableOptions& options, EventLog& log) {
    if (!RegisterWindowClass(module, frameClass, WindowProc<&Table::HandleFrame>) ||
        !RegisterWindowClass(module, viewClass, WindowProc<&Table::HandleView>)) {
        return nullptr;
    }
    std::unique_ptr<Table> table(new Table(log));
    table->armed_ = options.armed;
    table->scalePercent_ = options.scalePercent;
    table->plays_ = options.plays;
    table->ignorePosted_ = options.ignorePosted;
    table->noPrint_ = options.noPrint;
    table->logCursor_ = options.logCursor;
    table->commandMessage_ = RegisterWindowMessageW(commandMessageName);
    LOGFONTW font{};
    font.lfHeight = -14;
    font.lfCharSet = GB2312_CHARSET;
    table->font_ = CreateFontIndirectW(&font);
    // Borderless, so that the view's client origin is the frame's corner: pinned at (0, 0), view and screen
    // coordinates are the same.
    table->frame_ = CreateWindowExW(0, frameClass, title.c_str(), WS_POPUP | WS_CLIPCHILDREN, at.x, at.y,
                                    table->Stretched(viewWidth), table->Stretched(viewHeight), nullptr, nullptr,
                                    module, table.get());
    if (!table->frame_) return nullptr;
    table->view_ = CreateWindowExW(0, viewClass, title.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, table->Stretched(viewWidth),
                                   table->Stretched(viewHeight), table->frame_, nullptr, module, table.get());
    if (!table->view_) return nullptr;
    POINT origin{0, 0};
    ClientToScreen(table->view_, &origin);
    table->lastOrigin_ = origin;
    log.Write("open", "-", {0, 0}, origin);
    if (options.armed) log.Write("arm", "-", {0, 0}, origin);
    ShowWindow(table->frame_, SW_SHOWNORMAL);
    UpdateWindow(table->frame_);
    return table;
}

Table::~Table() {
    if (frame_ && IsWindow(frame_)) {
        SetWindowLongPtrW(frame_, GWLP_USERDATA, 0);
        SetWindowLongPtrW(view_, GWLP_USERDATA, 0);
        DestroyWindow(frame_);
    }
    if (font_) DeleteObject(font_);
}

template <LRESULT (Table::*handle)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Table::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* table = reinterpret_cast<Table*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!table) return DefWindowProcW(window, message, wParam, lParam);
    return (table->*handle)(window, message, wParam, lParam);
}

// Over the second click mark, where the table stands now.
void Table::TogglePopup() {
    if (popup_) {
        DestroyWindow(popup_);
        popup_ = nullptr;
        return;
    }
    POINT centre{Stretched(clickMarks[1].x), Stretched(clickMarks[1].y)};
    ClientToScreen(view_, &centre);
    const int half = Stretched(40);
    popup_ = ShowPopup(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(frame_, GWLP_HINSTANCE)), frame_,
                       {centre.x - half, centre.y - half, centre.x + half, centre.y + half}, log_);
}

LRESULT Table::HandleFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == commandMessage_ && commandMessage_ != 0) {
        switch (wParam) {
            case commandArm: SetArmed(true); return 1;
            case commandDisarm: SetArmed(false); return 1;
            case commandQuit: DestroyWindow(window); return 1;
            case commandPopup: TogglePopup(); return 1;
            case commandHang: Sleep(static_cast<DWORD>(lParam)); return 1;
        }
        return 0;
    }
    switch (message) {
        case WM_MOVE: {
            if (!view_) break;
            POINT origin{0, 0};
            ClientToScreen(view_, &origin);
            if (origin.x == lastOrigin_.x && origin.y == lastOrigin_.y) break;
            lastOrigin_ = origin;
            log_.Write("move", "-", {0, 0}, origin);
            break;
        }
        case WM_WINDOWPOSCHANGING:
            if (const char* request = TopmostRequest(lParam)) log_.Write("frame-zorder", request, {0, 0}, {0, 0});
            break;
        case WM_PRINT: return PrintFrame(window, wParam, lParam);
        case WM_DESTROY:
            log_.Write("close", "-", {0, 0}, lastOrigin_);
            frame_ = nullptr;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Table::HandleView(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: OnButton(message, lParam); return 0;
        case WM_MOUSEMOVE:
            if (logCursor_) OnCursor(lParam);
            if (dragging_) {
                POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ClientToScreen(window, &screen);
                FollowCursor(screen);
            }
            return 0;
        case WM_CAPTURECHANGED: dragging_ = false; return 0;
        case WM_WINDOWPOSCHANGING:
            if (const char* request = TopmostRequest(lParam)) log_.Write("view-zorder", request, {0, 0}, {0, 0});
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            PaintStretched(dc);
            EndPaint(window, &paint);
            return 0;
        }
        // PrintWindow has a stretched window paint itself at its own size, unstretched.
        case WM_PRINTCLIENT:
            if (!noPrint_) Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND: return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Windows hands an unaware program the layout pixel that holds the centre of the physical pixel under the
// cursor.
POINT Table::ToLayout(POINT physical) const {
    if (scalePercent_ == 100) return physical;
    const auto layout = [this](LONG p) {
        const long long twice = (2LL * p + 1) * 100;
        const long long divisor = 2LL * scalePercent_;
        return static_cast<LONG>(twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor));
    };
    return {layout(physical.x), layout(physical.y)};
}

void Table::OnButton(UINT message, LPARAM lParam) {
    const POINT physical{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const POINT view = ToLayout(physical);
    POINT screen = physical;
    ClientToScreen(view_, &screen);
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    const char* button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP   ? "left"
                         : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? "right"
                                                                                : "middle";
    const bool posted = Posted(message);
    log_.Write(press ? "press" : "release", button, view, screen, posted ? "posted" : "input");
    if (plays_ && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)) Play(message, view, posted);

    if (message == WM_LBUTTONDOWN && view.y >= 0 && view.y < dragStripHeight) {
        RECT frame;
        GetWindowRect(frame_, &frame);
        grabOffset_ = {screen.x - frame.left, screen.y - frame.top};
        dragging_ = true;
        SetCapture(view_);
    } else if (message == WM_LBUTTONUP && dragging_) {
        FollowCursor(screen);
        dragging_ = false;
        ReleaseCapture();
    }
}

// Windows sends a move again where the cursor stands still (a click, a window shown under it): only a new
// point is logged.
void Table::OnCursor(LPARAM lParam) {
    const POINT physical{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const POINT view = ToLayout(physical);
    if (view.x == lastCursor_.x && view.y == lastCursor_.y) return;
    lastCursor_ = view;
    POINT screen = physical;
    ClientToScreen(view_, &screen);
    log_.Write("cursor", "-", view, screen);
}

// A press of real input has set the thread's key state by the time the view takes it; a posted press has not.
// A release has cleared it either way, so it is told by the press it ends. (GetMessagePos agrees while the
// cursor is elsewhere: a posted message carries where the real cursor is, not the click's point; but a posted
// click under the cursor would pass for input by it.)
bool Table::Posted(UINT message) {
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    const int button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP   ? 0
                       : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? 1
                                                                              : 2;
    constexpr int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    bool& held = heldByInput_[button];
    if (press) {
        held = GetKeyState(keys[button]) < 0;
        return !held;
    }
    const bool input = held;
    held = false;
    return !input;
}

// The round is taken by a whole click at the second mark, pressed while the trigger shows.
void Table::Play(UINT message, POINT view, bool posted) {
    const POINT mark = clickMarks[1];
    const bool atMark = std::abs(view.x - mark.x) <= 20 && std::abs(view.y - mark.y) <= 20;
    if (message == WM_LBUTTONDOWN) {
        roundPress_.reset();
        if (armed_ && atMark) {
            roundPress_ = view;
            roundPressPosted_ = posted;
        }
        return;
    }
    const bool whole = roundPress_ && atMark && armed_;
    const bool anyPosted = roundPressPosted_ || posted;
    roundPress_.reset();
    if (whole && !(ignorePosted_ && anyPosted)) SetArmed(false);
}

// Wine's DefWindowProc leaves the children out of WM_PRINT, and its PrintWindow asks for none: the frame
// prints its view itself at the view's place in it, as Windows does for a window's children.
LRESULT Table::PrintFrame(HWND window, WPARAM wParam, LPARAM lParam) {
    if (noPrint_) return 0;
    DefWindowProcW(window, WM_PRINT, wParam, lParam & ~PRF_CHILDREN);
    if (!view_ || ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(window))) return 0;
    const HDC dc = reinterpret_cast<HDC>(wParam);
    RECT frame, view;
    GetWindowRect(window, &frame);
    GetWindowRect(view_, &view);
    POINT previous{};
    OffsetViewportOrgEx(dc, view.left - frame.left, view.top - frame.top, &previous);
    SendMessageW(view_, WM_PRINT, wParam, (lParam | PRF_CLIENT) & ~PRF_CHECKVISIBLE);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    return 0;
}

void Table::FollowCursor(POINT screen) {
    const int left = std::max<LONG>(0, screen.x - grabOffset_.x);
    const int top = std::max<LONG>(0, screen.y - grabOffset_.y);
    SetWindowPos(frame_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Table::SetArmed(bool armed) {
    armed_ = armed;
    POINT origin{0, 0};
    ClientToScreen(view_, &origin);
    log_.Write(armed ? "arm" : "disarm", "-", {0, 0}, origin);
    InvalidateRect(view_, nullptr, FALSE);
    UpdateWindow(view_);
}

// The layout drawn at its own size, then stretched as the system stretches an unaware window. Nearest
// neighbour keeps every colour of the layout exact, so the trigger square reads the same at any scale.
void Table::PaintStretched(HDC dc) const {
    if (scalePercent_ == 100) {
        Paint(dc);
        return;
    }
    HDC layout = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, viewWidth, viewHeight);
    if (layout && bitmap) {
        const HGDIOBJ previous = SelectObject(layout, bitmap);
        Paint(layout);
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, Stretched(viewWidth), Stretched(viewHeight), layout, 0, 0, viewWidth, viewHeight,
                   SRCCOPY);
        SelectObject(layout, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (layout) DeleteDC(layout);
}

void Table::Paint(HDC dc) const {
    Fill(dc, {0, 0, viewWidth, viewHeight}, feltColor);
    Fill(dc, {0, 0, viewWidth, dragStripHeight}, stripColor);
    const HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT);
    const HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, markColor);
    wchar_t title[512] = {};
    GetWindowTextW(frame_, title, 512);
    DrawLabel(dc, 8, 7, title);

    const RECT trigger = TriggerRect();
    Fill(dc, trigger, armed_ ? armedColor : disarmedColor);
    DrawLabel(dc, trigger.right + 8, trigger.top + 4, armed_ ? L"armed: a round is ready" : L"waiting");

    const HGDIOBJ previousPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int number = 1;
    for (const POINT& mark : clickMarks) {
        Ellipse(dc, mark.x - 10, mark.y - 10, mark.x + 11, mark.y + 11);
        MoveToEx(dc, mark.x - 14, mark.y, nullptr);
        LineTo(dc, mark.x + 15, mark.y);
        MoveToEx(dc, mark.x, mark.y - 14, nullptr);
        LineTo(dc, mark.x, mark.y + 15);
        DrawLabel(dc, mark.x + 14, mark.y - 24, L"click " + std::to_wstring(number++));
    }
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousFont);
}

}  // namespace vesk::standin
