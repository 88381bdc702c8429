// Start-up and exit in their fixed order. The one file read is the player's table choice (VeskAutoPlay.ini),
// written only when the player chooses; the record of play is written beside it; no registry values, no
// command line.
#include "app/Program.h"

#include <commctrl.h>

#include <atomic>
#include <cstdint>

#include "app/Alerter.h"
#include "app/MainForm.h"
#include "app/PlayListeners.h"
#include "app/PlayRecorder.h"
#include "app/PlayReports.h"
#include "app/SingleCopy.h"
#include "app/TableChoice.h"
#include "app/Tray.h"
#include "automation/win/Play.h"
#include "automation/win/PlayGuards.h"
#include "recognition/Recognizer.h"
#include "recognition/core/ParkedWindowRegistry.h"
#include "runtime/core/ExitRoutines.h"
#include "runtime/core/Fatal.h"
#include "runtime/win/Runtime.h"
#include "version.h"

namespace vesk {

namespace {

// Long enough for a worker caught in a pixel read to finish it, short enough that closing feels immediate.
constexpr std::uint32_t workerExitWait = 500;

// The exit routines are plain functions that may run on any thread (the session's end, a runtime error,
// exit() elsewhere), even while the play is being destroyed: they reach only the play's end event, through a
// handle of their own that is never closed, and set it to end every worker's input.
std::atomic<HANDLE> programEnding{nullptr};

// The record of the program that runs, for the exit routine: its last lines written however the program ends.
std::atomic<PlayRecorder*> programRecord{nullptr};

void EndRecord() {
    if (PlayRecorder* record = programRecord.load()) record->End(record->EndReason(), 1000);
}

int FirstStartupHook() { return 0; }
int SecondStartupHook() { return 0; }

}  // namespace

void CreateGlobals() {
    recognizer = new 识图1类;
    recognition::CreateParkedWindows();
}

void ReleaseGlobals() {
    // A worker that has just started may be reading the probe through the recognizer. Stopped, every worker
    // ends within milliseconds; one that is still running after the wait (stuck inside a system call) keeps
    // what it uses: the recognizer and the list are then left to the end of the process, not freed under it.
    if (HANDLE ending = programEnding.load()) SetEvent(ending);
    if (!automation::WaitForWorkers(workerExitWait)) return;
    delete recognizer;
    recognizer = nullptr;
    // Windows still parked stay where they are.
    recognition::ReleaseParkedWindows();
}

int RunProgram(const FormFor& describe, HINSTANCE module) {
    InitializeRuntime();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    CreateGlobals();
    RegisterExitRoutine(ReleaseGlobals);
    FirstStartupHook();
    SecondStartupHook();
    // Made before the window whose buttons it answers, and ended after it.
    automation::Play play;
    std::unique_ptr<Form> form = Form::Load(describe(play), module);
    if (!form) RuntimeError(0, "载入启动窗口失败");
    play.AttachTimer(form->Timer("时钟1"));
    play.SetOwnWindow(form->Window());
    TableChoice table(TableChoice::ProgramFiles());
    play.UseTable(table.Title());
    play.SetMode(table.Mode());
    play.UseTables(table.Titles());
    play.SetProbeInView(table.ProbeInView());
    play.AllowMouseFallBack(table.MouseFallBack());
    HANDLE ending = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), play.EndingEvent(), GetCurrentProcess(), &ending, EVENT_MODIFY_STATE,
                        FALSE, 0)) {
        // The one before stays open too: a routine may be setting it right now.
        programEnding.store(ending);
    }
    Tray tray(module, form->Window(), &table, &play);
    // Never destroyed: a worker may still tell it something, and an exit routine may end it, while the
    // process ends.
    auto* record = new PlayRecorder(table.RecordFolders(), VESK_VERSION_TEXT);
    programRecord.store(record);
    static const bool recordEnds = RegisterExitRoutine(EndRecord);
    (void)recordEnds;
    auto* listeners = new PlayListeners;
    listeners->Add(PlayReporter());
    listeners->Add(*record);
    play.SetObserver(listeners);
    tray.Record(record);
    // Never destroyed either: a message may still be on its way when the process ends.
    const automation::AlertSettings& alerts = table.Alerts();
    auto* alerter = new Alerter(alerts.url.value_or(""), alerts.body.value_or(""), tray.Window(), alertOutcomeMessage);
    tray.Alerts(alerter, alerts);
    RunMessageLoop(form->Window());
    // No worker may click once the window is gone; the exit routine waits for them before it frees anything.
    play.End();
    record->End(record->EndReason(), 2000);
    alerter->End(1000);
    play.AttachTimer(nullptr);
    play.SetOwnWindow(nullptr);
    play.KeepAwake(false);
    return 0;
}

int ProgramMain() {
    // A second start is not an error: the copy that runs comes to the front instead.
    if (!ClaimSingleCopy()) return 0;
    return RunProgram(MainFormDescription, GetModuleHandleW(nullptr));
}

}  // namespace vesk
