// The witness keeps its brush in the window's class slot so that the default erase paints the colour asked for.
#include "harness/Witness.h"

#include "harness/WineTest.h"

namespace vesk::test {

namespace {

// Puts up a frameless window filled with one colour and logs the mouse button messages it gets.
// The static window procedure finds its object through the window's user data, turns client points
// into screen points and appends to events_ while the creating thread handles its messages. Show
// swaps the class brush, repaints at once and then waits until the screen agrees.
const wchar_t witnessClass[] = L"VeskTestWitness";

// Null marks a message that is no button event. Double-click messages need no case: the classes
// are registered without CS_DBLCLKS, so a quick second press arrives as a plain one.
const char* ButtonOf(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: return "left";
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return "right";
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return "middle";
    }
    return nullptr;
}

}  // namespace

Witness::Witness(RECT screenRect, COLORREF color, bool asGameFrame) {
    auto registered = [](const wchar_t* name) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        return RegisterClassW(&wc);
    };
    // Static, so each class is registered once per process; a second RegisterClassW with the same
    // name would fail and give 0.
    static const ATOM plain = registered(witnessClass);
    static const ATOM gameFrame = registered(L"VeskGameFrameClass");
    if (!(asGameFrame ? gameFrame : plain)) return;
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, asGameFrame ? L"VeskGameFrameClass" : witnessClass,
                              L"witness", WS_POPUP, screenRect.left,
                              screenRect.top, screenRect.right - screenRect.left, screenRect.bottom - screenRect.top,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    // Messages sent during creation arrive before this, so Proc has to cope with null user data.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    Show(color);
}

Witness::~Witness() {
    if (window_) DestroyWindow(window_);
    if (brush_) DeleteObject(brush_);
}

bool Witness::Show(COLORREF color) {
    if (!window_) return false;
    HBRUSH next = CreateSolidBrush(color);
    // The new brush goes in before the old one is deleted, so the class holds a live brush
    // throughout the swap.
    SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(next));
    if (brush_) DeleteObject(brush_);
    brush_ = next;
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT rect;
    GetWindowRect(window_, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return WaitForScreenColor(centre, color);
}

void Witness::SendToBottom() {
    SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CALLBACK Witness::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const char* button = ButtonOf(message)) {
        if (auto* self = reinterpret_cast<Witness*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            // The casts keep the sign: 0xFFFF has to read as -1, not 65535.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(window, &at);
            const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
            self->events_.push_back({GetTickCount64(), press, button, at});
        }
        return 0;
    }
    // Refuses activation but still lets the click through as a button message.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(window, message, wParam, lParam);
}

// No event is left out for its time. The unsigned difference wraps and the cast restores its sign,
// so 990 against 1000 reads "+-10 ms".
std::string DescribeEvents(const std::vector<WitnessEvent>& events, std::uint64_t sinceMs) {
    std::string text;
    for (const WitnessEvent& e : events) {
        text += std::string(" ") + (e.press ? "press " : "release ") + e.button + " (" + std::to_string(e.screen.x) +
                "," + std::to_string(e.screen.y) + ") at +" +
                std::to_string(static_cast<std::int64_t>(e.timeMs - sinceMs)) + " ms;";
    }
    return text;
}

}  // namespace vesk::test
