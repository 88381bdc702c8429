// Routines that run once when the process ends, however it ends: the main window closed, a runtime error, the
// session's end, or exit() called on any thread after start-up. A routine must keep to state that outlives
// the other statics' destructors (plain values, constant-initialised or never destroyed), because exit()
// may run it after those.
#pragma once

namespace vesk {

using ExitRoutine = void (*)();
// False when the list (room for eight) is full.
bool RegisterExitRoutine(ExitRoutine routine);
// Runs the registered routines in order of registration; every later call does nothing.
void RunExitRoutines();
// Test seam: the next RunExitRoutines runs the routines again.
void AllowExitRoutinesToRunAgain();

}  // namespace vesk
