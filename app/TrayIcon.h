// The program's one notification-area icon, shared by its window and the exit routine that removes it.
#pragma once
#include <windows.h>

#include <string_view>

namespace vesk {

// The message the icon sends its owner window on a click; lParam is the mouse message.
constexpr UINT trayIconMessage = WM_APP + 2;

// Adds the icon for `owner` (again, after Explorer restarts). False when the shell refused it.
bool AddTrayIcon(HWND owner, HICON icon, std::wstring_view tip);
// Both act only on the icon that is there; texts longer than the shell's fields are cut.
bool SetTrayTip(std::wstring_view tip);
bool ShowTrayBalloon(std::wstring_view title, std::wstring_view text);
// Removes the icon; nothing adds it again for the same owner. Safe from any thread, at any time.
void RemoveTrayIcon();

}  // namespace vesk
