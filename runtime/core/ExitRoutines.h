// Routines that run once when the process ends, however it ends.
#pragma once

namespace vesk {

using ExitRoutine = void (*)();
void RegisterExitRoutine(ExitRoutine routine);
// Runs the registered routines in order of registration; every later call does nothing.
void RunExitRoutines();

}  // namespace vesk
