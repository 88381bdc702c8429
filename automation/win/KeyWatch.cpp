/*
 * Turns raw keyboard input into a callback that carries only the time of a press. The constructor
 * creates a message-only window, then registers it as the target for keyboard input. WindowProc
 * receives the resulting WM_INPUT messages and finds its watch through a pointer kept in the
 * window's user data. The destructor gives up the registration only while it still points at its
 * own window, then detaches the pointer and destroys the window.
 */
#include "automation/win/KeyWatch.h"

namespace vesk::automation {

namespace {

constexpr USHORT genericDesktopPage = 0x01;
constexpr USHORT keyboardUsage = 0x06;
constexpr wchar_t className[] = L"VeskKeyWatch";

RAWINPUTDEVICE Keyboard(DWORD flags, HWND target) {
    RAWINPUTDEVICE device{};
    device.usUsagePage = genericDesktopPage;
    device.usUsage = keyboardUsage;
    device.dwFlags = flags;
    device.hwndTarget = target;
    return device;
}

// The window the process's keyboard registration sends to now, if any.
HWND RegisteredTarget() {
    UINT count = 0;
    // With no buffer the call only reports how many devices are registered; the second call fills
    // the array.
    if (GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)) != 0 || count == 0) return nullptr;
    RAWINPUTDEVICE devices[16];
    if (count > 16) return nullptr;
    const UINT got = GetRegisteredRawInputDevices(devices, &count, sizeof(RAWINPUTDEVICE));
    if (got == static_cast<UINT>(-1)) return nullptr;
    for (UINT i = 0; i < got; ++i) {
        if (devices[i].usUsagePage == genericDesktopPage && devices[i].usUsage == keyboardUsage) return devices[i].hwndTarget;
    }
    return nullptr;
}

}  // namespace

KeyWatch::KeyWatch(std::function<void(std::uint32_t)> keyDown) : keyDown_(std::move(keyDown)) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = className;
    // Taken already by an earlier watch: the class is the same.
    RegisterClassW(&windowClass);
    // `this` reaches WindowProc as lpCreateParams in WM_NCCREATE, before this call returns.
    window_ = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, this);
    if (!window_) return;
    // In the background too: the player at work is seldom at our window.
    const RAWINPUTDEVICE device = Keyboard(RIDEV_INPUTSINK, window_);
    watching_ = RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

KeyWatch::~KeyWatch() {
    if (!window_) return;
    if (watching_ && RegisteredTarget() == window_) {
        // RIDEV_REMOVE demands a null target; with a window the call would fail.
        const RAWINPUTDEVICE device = Keyboard(RIDEV_REMOVE, nullptr);
        RegisterRawInputDevices(&device, 1, sizeof device);
    }
    // From here WindowProc finds no watch, so a late WM_INPUT cannot call into a destroyed object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK KeyWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creating = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating->lpCreateParams));
    }
    if (message == WM_INPUT) {
        RAWINPUT input{};
        UINT size = sizeof input;
        const UINT read = GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER));
        auto* watch = reinterpret_cast<KeyWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // A key's release only ends a press already told; auto-repeat tells a held key again.
        if (watch && read != static_cast<UINT>(-1) && read >= sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD) && input.header.dwType == RIM_TYPEKEYBOARD &&
            !(input.data.keyboard.Flags & RI_KEY_BREAK) && watch->keyDown_) {
            // The time the message was posted, so a slow message loop does not make the press look
            // later.
            watch->keyDown_(static_cast<std::uint32_t>(GetMessageTime()));
        }
    }
    // WM_INPUT's own clean-up is DefWindowProc's.
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vesk::automation
