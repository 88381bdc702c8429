// The cases that run the real VeskAutoPlay.exe beside the stand-in table: its idle CPU and its click timing.
#pragma once

#include "tools/bench/Measure.h"

namespace vesk::bench {

// CPU time of the tool's process over `phaseMs` not playing, then `phaseMs` playing with no trigger shown.
// Prints the idle-cpu line; false when the tool or the table could not be run.
bool IdleCpuCase(unsigned phaseMs);
// Start pressed with the trigger showing; the delays of the clicks of `cycles` cycles against their due
// times. Prints the cycle-timing lines; false when the tool or the table could not be run.
bool CycleTimingCase(int cycles);

}  // namespace vesk::bench
