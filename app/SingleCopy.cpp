// Two copies would click every round twice and fight over the cursor. The mark is a named mutex that nobody
// waits on: only whether it already existed counts, and Windows removes it with the last process holding it,
// however that process ends.
#include "app/SingleCopy.h"

#include <windows.h>

#include "app/Form.h"

namespace vesk {

namespace {

// The first copy may be starting up still, its window not made yet.
constexpr DWORD windowWaitMs = 3000;

HWND FindRunningMainWindow() {
    const ULONGLONG end = GetTickCount64() + windowWaitMs;
    for (;;) {
        if (HWND window = FindWindowW(formWindowClass, nullptr)) return window;
        if (GetTickCount64() >= end) return nullptr;
        Sleep(50);
    }
}

}  // namespace

bool ClaimSingleCopy() {
    // Deliberately never closed: the mark lasts as long as this process.
    HANDLE mark = CreateMutexW(nullptr, FALSE, singleCopyName);
    const DWORD error = GetLastError();
    if (mark && error != ERROR_ALREADY_EXISTS) return true;
    // Without a mark of our own (no mutex could be made, or the name is taken by another kind of object) the
    // program is still let run; only a copy that is certainly running stops this one.
    if (!mark && error != ERROR_ACCESS_DENIED) return true;
    if (HWND window = FindRunningMainWindow()) {
        // Asynchronous: a first copy that is busy dragging the table for its 2.5 s must not hold this one up.
        if (IsIconic(window)) ShowWindowAsync(window, SW_RESTORE);
        // Started by the user, this process may give the foreground away; the z-order change needs no right.
        SetForegroundWindow(window);
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
    }
    if (mark) CloseHandle(mark);
    return false;
}

}  // namespace vesk
