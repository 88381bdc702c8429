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
    // The menu's rows in order: 显示主窗口, 选择游戏桌, 后台挂机（不占用鼠标）, 读不到画面时改用鼠标, 结束条件,
    // 测试提醒, then 查看记录 and 打开记录文件夹, then 退出.
    bool ToggleMouseFallBack() const;
    // 结束条件, then the item `index` of its submenu (separators not counted: 0 不限局数 … 4 500 局, 5 不限时间 …
    // 9 8 小时).
    bool ChooseLimit(int index) const;
    bool TestAlert() const;
    bool ShowRecord() const;

private:
    bool MenuKeys(const std::vector<WORD>& keys) const;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
};

}  // namespace vesk::test
