// The process's start and end: globals, the main window and the message loop.
#pragma once
#include "app/Form.h"

namespace vesk {

// Builds the recognizer, then the empty parked-window list.
void CreateGlobals();
// The exit routine: destroys the recognizer, then frees the parked-window list.
void ReleaseGlobals();

// Start-up, the message loop and 0 once the main window has been closed. A main window that cannot be
// loaded stops the program with a runtime error.
// A second copy in the same session brings the first one's window up and returns 0 at once.
int ProgramMain();
// The same with another form, for tests of the start-up path.
int RunProgram(const FormDescription& form, HINSTANCE module);

}  // namespace vesk
