// The notification-area icon of a VeskAutoPlay.exe started by a test, read through its hidden window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "harness/ToolProcess.h"

namespace vesk::test {

class ToolTray {
public:
    explicit ToolTray(const ToolProcess& tool);
    HWND Window() const { return window_; }
    std::wstring Tooltip() const { return TextOf(window_); }
    // "<count>\n<title>\n<text>" of the last notice.
    std::wstring LastNotice() const;
    int Notices() const { return _wtoi(LastNotice().c_str()); }
    bool WaitForTooltip(const std::wstring& expected, DWORD ms) const;
    // Through the menu as a player does with the keyboard: 选择游戏桌, then the item `index` of its submenu.
    bool ChooseTable(int index) const;
    // Through the menu the same way: 后台挂机（不占用鼠标）, which follows 选择游戏桌.
    bool ToggleBackground() const;
    // 查看记录, the first item after 结束条件.
    bool ShowRecord() const;
    // 结束条件, which follows the background item, then the item `index` of its submenu (separators not
    // counted: 0 不限局数 … 4 500 局, 5 不限时间 … 9 8 小时).
    bool ChooseLimit(int index) const;

private:
    bool MenuKeys(const std::vector<WORD>& keys) const;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
};

}  // namespace vesk::test
