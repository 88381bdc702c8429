// Process entry of VeskAutoPlay.exe.
#include <windows.h>

#include "app/Program.h"
#include "runtime/core/ExitRoutines.h"

// Runs the exit routines after ProgramMain returns, then passes on its exit code.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const int code = vesk::ProgramMain();
    vesk::RunExitRoutines();
    return code;
}
