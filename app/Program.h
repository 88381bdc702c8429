// The process's start and end: globals, the main window and the message loop.
#pragma once
#include <functional>

#include "app/Form.h"

namespace vesk::automation {
class Play;
}

namespace vesk {

// Builds the recognizer, then the empty parked-window list.
void CreateGlobals();
// The exit routine: destroys the recognizer, then frees the parked-window list.
void ReleaseGlobals();

// Start-up, the message loop and 0 once the main window has been closed. A main window that cannot be
// loaded stops the program with a runtime error.
// A second copy in the same session brings the first one's window up and returns 0 at once.
int ProgramMain();
// The same with another form, described for the program's play, for tests of the start-up path.
using FormFor = std::function<FormDescription(automation::Play& play)>;
int RunProgram(const FormFor& describe, HINSTANCE module);

}  // namespace vesk
