// The program's one notification-area icon, shared by its window and the exit routine that removes it.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string_view>

namespace vesk {

// The message the icon sends its owner window on a click; lParam is the mouse message.
constexpr UINT trayIconMessage = WM_APP + 2;

// Adds the icon for `owner` (again, after Explorer restarts). False when the shell refused it.
bool AddTrayIcon(HWND owner, HICON icon, std::wstring_view tip);
// Both act only on the icon that is there; texts longer than the shell's fields are cut.
bool SetTrayTip(std::wstring_view tip);
bool ShowTrayBalloon(std::wstring_view title, std::wstring_view text);
// Removes the icon; nothing adds it again for the same owner. Safe from any thread, at any time, also from
// inside one of the calls above (the shell's call handles messages sent to the thread while it waits).
void RemoveTrayIcon();

// Lets the shell's TaskbarCreated through to `window` when the program runs with more rights than Explorer
// (as administrator): Windows filters messages from a lower integrity level. ChangeWindowMessageFilterEx
// (Windows 7) allows it for the window alone; ChangeWindowMessageFilter (Vista) for the whole process. Both
// are looked up at run time. False where neither exists or the call failed.
bool AllowTaskbarCreated(HWND window, UINT taskbarCreated);

// Test seam: the two filter functions; nullptr restores the looked-up ones. Returns the previous pair.
struct MessageFilterCalls {
    using ForWindow = BOOL(WINAPI*)(HWND window, UINT message, DWORD action, void* status);
    using ForProcess = BOOL(WINAPI*)(UINT message, DWORD flag);
    ForWindow forWindow = nullptr;
    ForProcess forProcess = nullptr;
};
MessageFilterCalls SetMessageFilterCalls(const MessageFilterCalls* calls);

// Test seam: replaces Shell_NotifyIconW (shell32, looked up at run time); nullptr restores it. Returns the
// previous call.
using TrayShellCall = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);
TrayShellCall SetTrayShellCall(TrayShellCall call);

}  // namespace vesk
