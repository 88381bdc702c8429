// Shell_NotifyIconW with the Windows XP layout of NOTIFYICONDATAW, which every Windows from 7 on accepts.
// A lock guards the icon's state, never a call to the shell: Shell_NotifyIconW sends a message to the shell
// and, while it waits, handles the messages sent to this thread; WM_ENDSESSION among them runs the exit
// routines, whose removal must not wait for a lock that this same thread holds. The removal may also come
// from a worker (a runtime error) while the main thread updates the icon: an addition that a removal
// overtook deletes what it added, so that no icon stays behind as a ghost.
#include "app/TrayIcon.h"

#include <algorithm>
#include <atomic>
#include <cwchar>

#include "runtime/win/SystemLibrary.h"

namespace vesk {

namespace {

constexpr UINT iconId = 1;
constexpr UINT iconDataSize = NOTIFYICONDATAW_V3_SIZE;

// Only storage without destructors: the exit routines may run under exit() after other statics are gone.
SRWLOCK lock = SRWLOCK_INIT;
HWND shownFor = nullptr;  // the owner of the icon while it is there, from just before its addition
HWND removedFor = nullptr;
decltype(NOTIFYICONDATAW::szTip) sentTip = {};  // the tooltip the shell has

// shell32 is loaded from the system folder when the icon is first shown, after start-up has taken the
// program's folder out of the DLL search: imported, it would be loaded before any of the program's code runs,
// and under Wine its shlwapi.dll would bring in a shcore.dll planted beside the program.
BOOL WINAPI SystemShellCall(DWORD message, PNOTIFYICONDATAW data) {
    static const TrayShellCall call = [] {
        const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
        return shell ? reinterpret_cast<TrayShellCall>(
                           reinterpret_cast<void*>(GetProcAddress(shell, "Shell_NotifyIconW")))
                     : nullptr;
    }();
    return call ? call(message, data) : FALSE;
}

std::atomic<TrayShellCall> shellCall{SystemShellCall};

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

bool Shell(DWORD what, NOTIFYICONDATAW& data) { return shellCall.load()(what, &data) != FALSE; }

}  // namespace

bool AddTrayIcon(HWND owner, HICON icon, std::wstring_view tip) {
    NOTIFYICONDATAW data = IconData(owner);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = trayIconMessage;
    data.hIcon = icon;
    CopyCut(data.szTip, tip);
    {
        Locked hold;
        if (!owner || owner == removedFor) return false;
        shownFor = owner;
        std::wcscpy(sentTip, data.szTip);
    }
    // After an Explorer restart the old icon is gone with it; an icon still there is only updated.
    const bool shown = Shell(NIM_ADD, data) || Shell(NIM_MODIFY, data);
    bool overtaken = false;
    {
        Locked hold;
        overtaken = removedFor == owner;
        if (!shown && !overtaken && shownFor == owner) shownFor = nullptr;
    }
    if (overtaken) {
        if (shown) Shell(NIM_DELETE, data);
        return false;
    }
    return shown;
}

bool SetTrayTip(std::wstring_view tip) {
    NOTIFYICONDATAW data{};
    {
        Locked hold;
        if (!shownFor) return false;
        data = IconData(shownFor);
        CopyCut(data.szTip, tip);
        // Unchanged, it stays as the shell has it.
        if (std::wcscmp(data.szTip, sentTip) == 0) return true;
        std::wcscpy(sentTip, data.szTip);
    }
    data.uFlags = NIF_TIP;
    return Shell(NIM_MODIFY, data);
}

bool ShowTrayBalloon(std::wstring_view title, std::wstring_view text) {
    NOTIFYICONDATAW data{};
    {
        Locked hold;
        if (!shownFor) return false;
        data = IconData(shownFor);
    }
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_WARNING;
    data.uTimeout = 10000;
    CopyCut(data.szInfoTitle, title);
    CopyCut(data.szInfo, text);
    return Shell(NIM_MODIFY, data);
}

void RemoveTrayIcon() {
    HWND owner = nullptr;
    {
        Locked hold;
        if (!shownFor) return;
        owner = removedFor = shownFor;
        shownFor = nullptr;
    }
    NOTIFYICONDATAW data = IconData(owner);
    Shell(NIM_DELETE, data);
}

namespace {

constexpr DWORD msgfltAllow = 1;  // MSGFLT_ALLOW of ChangeWindowMessageFilterEx
constexpr DWORD msgfltAdd = 1;    // MSGFLT_ADD of ChangeWindowMessageFilter

// Both in user32, which every window-making process has loaded: asking for its handle loads nothing.
MessageFilterCalls LookedUpFilterCalls() {
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(user, name)); };
    return {reinterpret_cast<MessageFilterCalls::ForWindow>(find("ChangeWindowMessageFilterEx")),
            reinterpret_cast<MessageFilterCalls::ForProcess>(find("ChangeWindowMessageFilter"))};
}

MessageFilterCalls filterCalls = LookedUpFilterCalls();

}  // namespace

bool AllowTaskbarCreated(HWND window, UINT taskbarCreated) {
    if (!window || !taskbarCreated) return false;
    if (filterCalls.forWindow) return filterCalls.forWindow(window, taskbarCreated, msgfltAllow, nullptr) != FALSE;
    if (filterCalls.forProcess) return filterCalls.forProcess(taskbarCreated, msgfltAdd) != FALSE;
    return false;
}

MessageFilterCalls SetMessageFilterCalls(const MessageFilterCalls* calls) {
    const MessageFilterCalls previous = filterCalls;
    filterCalls = calls ? *calls : LookedUpFilterCalls();
    return previous;
}

TrayShellCall SetTrayShellCall(TrayShellCall call) { return shellCall.exchange(call ? call : SystemShellCall); }

}  // namespace vesk
