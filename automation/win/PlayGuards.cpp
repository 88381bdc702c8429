// The press guard looks at the top-level window under the point and asks which process owns it: a child of
// the table (the view) and the frame itself both answer with the game's process, anything else (our own
// window, a chat window, a pop-up) does not. Names are read with InternalGetWindowText, which reads the
// text Windows keeps and sends no message: a window of our own main thread, busy in its own cycle, would
// otherwise hold the worker up. Integrity levels and the input desktop are Vista functions, all on Windows 7.
#include "automation/win/PlayGuards.h"

#include <atomic>
#include <optional>
#include <vector>

#include "automation/core/MainWindowPlace.h"
#include "automation/core/Timeline.h"
#include "automation/win/GameWindows.h"
#include "automation/win/TableScale.h"
#include "runtime/win/Handles.h"
#include "runtime/win/TextConvert.h"

namespace vesk::automation {

namespace {

std::atomic<bool (*)()> inputDesktopIsUsers{WindowsInputDesktopIsUsers};
std::atomic<ProcessRights (*)(DWORD)> processRights{WindowsProcessRights};
std::atomic<EXECUTION_STATE(WINAPI*)(EXECUTION_STATE)> setExecutionState{SetThreadExecutionState};

Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    return process;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return {name, static_cast<std::size_t>(length > 0 ? length : 0)};
}

Text NameOf(HWND window) {
    wchar_t title[256] = {};
    const int length = InternalGetWindowText(window, title, 256);
    if (length > 0) return GbkFromWide({title, static_cast<std::size_t>(length)});
    return GbkFromWide(ClassOf(window));
}

// The level is the last sub-authority of the token's mandatory label; 0 when it cannot be read.
DWORD IntegrityOf(HANDLE process) {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) return 0;
    const UniqueHandle token(opened);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    DWORD level = 0;
    if (size && GetTokenInformation(token.get(), TokenIntegrityLevel, buffer.data(), size, &size)) {
        const PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
        if (IsValidSid(sid) && *GetSidSubAuthorityCount(sid) > 0) {
            level = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u);
        }
    }
    return level;
}

bool OnOwnThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

}  // namespace

// Only reading calls: nothing to clear when our window is not shown.
std::optional<PlaceLook> LookAtPlace(HWND own, HWND view) {
    if (!own || !IsWindow(own) || !IsWindowVisible(own) || IsIconic(own)) return std::nullopt;
    const bool table = view && IsWindow(view);
    PlaceLook look;
    RECT rect{};
    GetWindowRect(own, &rect);
    look.mainWindow = FromRect(rect);
    if (table) {
        GetWindowRect(GetAncestor(view, GA_ROOT), &rect);
        look.table = FromRect(rect);
    }
    MONITORINFO monitor{sizeof monitor};
    if (!GetMonitorInfoW(MonitorFromWindow(table ? view : own, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return std::nullopt;
    }
    look.workArea = FromRect(monitor.rcWork);
    // The same points the cycle reads and clicks.
    look.spots = TablePointsOnScreen(view);
    return look;
}

void ClearOwnWindow(HWND own, HWND view) {
    const std::optional<PlaceLook> look = LookAtPlace(own, view);
    if (!look) return;
    const Placement placement = PlaceMainWindow(*look);
    const bool ownThread = OnOwnThread(own);
    switch (placement.kind) {
        case PlaceKind::Stay: break;
        case PlaceKind::Move:
            SetWindowPos(own, nullptr, placement.at.x, placement.at.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (ownThread ? 0 : SWP_ASYNCWINDOWPOS));
            break;
        case PlaceKind::Minimise:
            if (ownThread) ShowWindow(own, SW_MINIMIZE);
            else ShowWindowAsync(own, SW_MINIMIZE);
            break;
    }
}

PointSight LookAtPoint(POINT at, HWND tableFrame) {
    const HWND hit = WindowFromPoint(at);
    const HWND root = hit ? GetAncestor(hit, GA_ROOT) : nullptr;
    if (!root) return {false, "?"};
    const bool onTable = tableFrame ? root == tableFrame : ClassOf(root) == WideFromGbk(gameFrameClass);
    if (onTable) return {true, {}};
    return {false, NameOf(root)};
}

bool OnAScreen(POINT at) { return MonitorFromPoint(at, MONITOR_DEFAULTTONULL) != nullptr; }

bool ScreenLocked() { return !inputDesktopIsUsers.load()(); }

ProcessRights TableRights(HWND view) {
    if (!view || !IsWindow(view)) return ProcessRights::NotHigher;
    return processRights.load()(ProcessOf(view));
}

void AskToStayAwake(bool on) {
    setExecutionState.load()(on ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
}

GuardCalls SetGuardCalls(const GuardCalls& calls) {
    GuardCalls before;
    before.inputDesktopIsUsers =
        inputDesktopIsUsers.exchange(calls.inputDesktopIsUsers ? calls.inputDesktopIsUsers : WindowsInputDesktopIsUsers);
    before.processRights = processRights.exchange(calls.processRights ? calls.processRights : WindowsProcessRights);
    before.setExecutionState =
        setExecutionState.exchange(calls.setExecutionState ? calls.setExecutionState : SetThreadExecutionState);
    return before;
}

// The secure desktops (Winlogon's while locked, the elevation prompt's) refuse to be opened by a user's
// program; any other input desktop than the one our thread is on is not the user's either.
bool WindowsInputDesktopIsUsers() {
    const UniqueDesktop input(OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
    if (!input) return false;
    wchar_t inputName[256] = {}, ownName[256] = {};
    DWORD needed = 0;
    const bool named = GetUserObjectInformationW(input.get(), UOI_NAME, inputName, sizeof inputName, &needed) &&
                       GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, ownName,
                                                 sizeof ownName, &needed);
    return named && lstrcmpiW(inputName, ownName) == 0;
}

// Windows discards input sent to a process of a higher integrity level. Such a process also refuses to show
// its token to ours; so may a process of another user or a protected one, so a refusal is told apart.
ProcessRights WindowsProcessRights(DWORD processId) {
    const DWORD own = IntegrityOf(GetCurrentProcess());
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return ProcessRights::Denied;
    const DWORD other = IntegrityOf(process.get());
    if (other == 0) return ProcessRights::Denied;
    return other > own ? ProcessRights::Higher : ProcessRights::NotHigher;
}

}  // namespace vesk::automation
