// Shell_NotifyIconW with the Windows XP layout of NOTIFYICONDATAW, which every Windows from 7 on accepts.
// One lock orders every call: the exit routine may remove the icon on a worker (a runtime error) while the
// main thread updates it, and an icon added after its removal would stay behind as a ghost.
#include "app/TrayIcon.h"

#include <shellapi.h>

#include <algorithm>

namespace vesk {

namespace {

constexpr UINT iconId = 1;
constexpr UINT iconDataSize = NOTIFYICONDATAW_V3_SIZE;

SRWLOCK lock = SRWLOCK_INIT;
HWND shownFor = nullptr;  // the owner of the icon while it is there
HWND removedFor = nullptr;

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&lock); }
    ~Locked() { ReleaseSRWLockExclusive(&lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

template <std::size_t N>
void CopyCut(WCHAR (&field)[N], std::wstring_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.data(), length, field);
    field[length] = L'\0';
}

NOTIFYICONDATAW IconData(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = iconDataSize;
    data.hWnd = owner;
    data.uID = iconId;
    return data;
}

}  // namespace

bool AddTrayIcon(HWND owner, HICON icon, std::wstring_view tip) {
    Locked hold;
    if (!owner || owner == removedFor) return false;
    NOTIFYICONDATAW data = IconData(owner);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = trayIconMessage;
    data.hIcon = icon;
    CopyCut(data.szTip, tip);
    // After an Explorer restart the old icon is gone with it; an icon still there is only updated.
    if (!Shell_NotifyIconW(NIM_ADD, &data) && !Shell_NotifyIconW(NIM_MODIFY, &data)) return false;
    shownFor = owner;
    return true;
}

bool SetTrayTip(std::wstring_view tip) {
    Locked hold;
    if (!shownFor) return false;
    NOTIFYICONDATAW data = IconData(shownFor);
    data.uFlags = NIF_TIP;
    CopyCut(data.szTip, tip);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool ShowTrayBalloon(std::wstring_view title, std::wstring_view text) {
    Locked hold;
    if (!shownFor) return false;
    NOTIFYICONDATAW data = IconData(shownFor);
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_WARNING;
    data.uTimeout = 10000;
    CopyCut(data.szInfoTitle, title);
    CopyCut(data.szInfo, text);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void RemoveTrayIcon() {
    Locked hold;
    if (!shownFor) return;
    NOTIFYICONDATAW data = IconData(shownFor);
    Shell_NotifyIconW(NIM_DELETE, &data);
    removedFor = shownFor;
    shownFor = nullptr;
}

}  // namespace vesk
