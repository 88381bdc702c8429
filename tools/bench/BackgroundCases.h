// The cases of background play: the CPU its runs cost per table, and one read of a table's own picture beside
// one read of the screen.
#pragma once

#include "tools/bench/Measure.h"

namespace vesk::bench {

// For 1, 2, 4 and 8 stand-in tables of this process: its CPU time over `phaseMs` with the tables open and not
// played, played with no trigger, and played with the trigger shown for every round. Prints the
// background-cpu lines; false when the tables could not be made.
bool BackgroundCpuCase(unsigned phaseMs);
// TablePicture::Read of a stand-in table against the recognizer's GetPixelColor of the same point on the
// screen; none when the table could not be made or the two do not both see the trigger.
bool PictureReadCase(const Settings& settings);

}  // namespace vesk::bench
