// Start-up and exit in their fixed order. Nothing is read from or written to disk, registry or command line.
#include "app/Program.h"

#include <commctrl.h>

#include "app/MainForm.h"
#include "app/Tray.h"
#include "automation/win/Play.h"
#include "recognition/Recognizer.h"
#include "recognition/core/ParkedWindowRegistry.h"
#include "runtime/core/ExitRoutines.h"
#include "runtime/core/Fatal.h"
#include "runtime/win/Runtime.h"

namespace vesk {

namespace {

int FirstStartupHook() { return 0; }
int SecondStartupHook() { return 0; }

}  // namespace

void CreateGlobals() {
    recognizer = new 识图1类;
    recognition::CreateParkedWindows();
}

void ReleaseGlobals() {
    delete recognizer;
    recognizer = nullptr;
    // Windows still parked stay where they are.
    recognition::ReleaseParkedWindows();
}

int RunProgram(const FormDescription& description, HINSTANCE module) {
    InitializeRuntime();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    CreateGlobals();
    RegisterExitRoutine(ReleaseGlobals);
    FirstStartupHook();
    SecondStartupHook();
    std::unique_ptr<Form> form = Form::Load(description, module);
    if (!form) RuntimeError(0, "载入启动窗口失败");
    automation::AttachCheckTimer(form->Timer("时钟1"));
    Tray tray(module, form->Window());
    RunMessageLoop(form->Window());
    // No worker may click once the window is gone; none is waited for either.
    automation::StopAllWorkers();
    automation::AttachCheckTimer(nullptr);
    return 0;
}

int ProgramMain() { return RunProgram(MainFormDescription(), GetModuleHandleW(nullptr)); }

}  // namespace vesk
