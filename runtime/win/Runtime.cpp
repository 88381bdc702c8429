// The run time's Windows services: the fatal message box, threads, event pumping and the message loop.
#include "runtime/win/Runtime.h"

#include <cstdlib>

#include "runtime/core/ExitRoutines.h"
#include "runtime/core/Fatal.h"
#include "runtime/win/SystemLibrary.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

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
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return -1;
        if (dialogWindow && IsWindow(dialogWindow) && IsDialogMessageW(dialogWindow, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace vesk
