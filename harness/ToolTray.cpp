#include "harness/ToolTray.h"

#include <vector>

#include "app/Tray.h"
#include "app/TrayIcon.h"

namespace vesk::test {

ToolTray::ToolTray(const ToolProcess& tool) {
    DWORD id = 0;
    GetWindowThreadProcessId(tool.Window(), &id);
    processId_ = id;
    window_ = WaitForWindow([&] { return FindProcessWindow(id, trayWindowClass); });
}

std::wstring ToolTray::LastNotice() const { return TextOf(FindWindowExW(window_, nullptr, L"Static", nullptr)); }

bool ToolTray::WaitForTooltip(const std::wstring& expected, DWORD ms) const {
    return WaitUntil([&] { return Tooltip() == expected; }, ms);
}

bool ToolTray::ChooseTable(int index) const {
    std::vector<WORD> keys = {VK_DOWN, VK_DOWN, VK_RIGHT};
    keys.insert(keys.end(), index, VK_DOWN);
    keys.push_back(VK_RETURN);
    return MenuKeys(keys);
}

bool ToolTray::ToggleBackground() const { return MenuKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}); }

bool ToolTray::ShowRecord() const { return MenuKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}); }

bool ToolTray::ToggleMouseFallBack() const { return MenuKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}); }

bool ToolTray::TestAlert() const { return MenuKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}); }

bool ToolTray::ChooseLimit(int index) const {
    std::vector<WORD> keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT};
    keys.insert(keys.end(), index, VK_DOWN);
    keys.push_back(VK_RETURN);
    return MenuKeys(keys);
}

bool ToolTray::MenuKeys(const std::vector<WORD>& keys) const {
    PostMessageW(window_, trayIconMessage, 1, WM_RBUTTONUP);
    HWND menu = WaitForWindow([&]() -> HWND {
        HWND found = FindProcessWindow(processId_, L"#32768");
        return found && IsWindowVisible(found) ? found : nullptr;
    });
    if (!menu) return false;
    MoveCursorAwayFrom(menu);
    // Under load a key typed as soon as the menu shows has been lost, and one lost Down chooses the row above:
    // the menu is given its moment first, and each key its own, as long as the machine needs (under emulation
    // several times this machine's).
    const auto step = static_cast<DWORD>(TimeSlack(150));
    PumpFor(step);
    for (WORD key : keys) {
        keybd_event(static_cast<BYTE>(key), 0, 0, 0);
        keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
        PumpFor(step);
    }
    return WaitUntil([&] { return !IsWindowVisible(menu); }, static_cast<DWORD>(TimeSlack(3000)));
}

}  // namespace vesk::test
