// The run time's Windows services: the fatal message box, threads, event pumping and the message loop.
#include "runtime/win/Runtime.h"

#include <cstdlib>

#include "runtime/core/ExitRoutines.h"
#include "runtime/core/Fatal.h"
#include "runtime/win/SystemLibrary.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

// The message loop's window for keyboard navigation, for the waits that dispatch inside it.
HWND loopDialogWindow = nullptr;

void Dispatch(MSG& msg) {
    if (loopDialogWindow && IsWindow(loopDialogWindow) && IsDialogMessageW(loopDialogWindow, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void ShowRuntimeErrorBox(std::int32_t, const Text& boxText) {
    MessageBoxW(nullptr, WideFromGbk(boxText).c_str(), WideFromGbk("错误").c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

void InitializeRuntime() {
    // Before anything loads a DLL by name.
    RestrictDllSearch();
    SetFatalPresenter(ShowRuntimeErrorBox);
    // exit() on any thread after this point, including the C run time's own end of WinMain, still runs the
    // exit routines; they keep to state that the statics' destructors leave alone (ExitRoutines.h).
    std::atexit(RunExitRoutines);
}

std::int32_t ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
std::int32_t ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* parameter) {
    return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}

void ProcessEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int RunMessageLoop(HWND dialogWindow) {
    loopDialogWindow = dialogWindow;
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return -1;
        Dispatch(msg);
    }
}

WaitResult WaitHandlingMessages(const HANDLE* objects, DWORD count, DWORD ms) {
    const ULONGLONG end = ms == INFINITE ? ~0ULL : GetTickCount64() + ms;
    for (;;) {
        // A handler run here may have signalled one of the objects itself (a stop pressed during the wait).
        const DWORD ready = count ? WaitForMultipleObjects(count, objects, FALSE, 0) : WAIT_TIMEOUT;
        if (ready < WAIT_OBJECT_0 + count) return {WaitEnd::Signalled, ready - WAIT_OBJECT_0};
        if (ready >= WAIT_ABANDONED_0 && ready < WAIT_ABANDONED_0 + count) return {WaitEnd::Signalled, ready - WAIT_ABANDONED_0};
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return {WaitEnd::TimedOut};
        const DWORD left = ms == INFINITE ? INFINITE : static_cast<DWORD>(end - now);
        // MWMO_INPUTAVAILABLE: messages that came before the wait, already seen by a peek, wake it too.
        const DWORD woke = MsgWaitForMultipleObjectsEx(count, objects, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke < WAIT_OBJECT_0 + count) return {WaitEnd::Signalled, woke - WAIT_OBJECT_0};
        if (woke >= WAIT_ABANDONED_0 && woke < WAIT_ABANDONED_0 + count) return {WaitEnd::Signalled, woke - WAIT_ABANDONED_0};
        if (woke == WAIT_FAILED) {
            // Never spin: without a working wait the rest of the time passes as a plain sleep.
            Sleep(left == INFINITE ? 10 : (left < 10 ? left : 10));
            continue;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return {WaitEnd::Quit};
            }
            Dispatch(msg);
        }
    }
}

}  // namespace vesk
