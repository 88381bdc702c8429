// The soak of background play: the program's own Play object with two stand-in tables of this process,
// covered by another program's windows, armed and disarmed, and 开始挂机 / 结束挂机 pressed, all at random.
#pragma once

namespace vesk::soak {

// Exit code 0 when every press of either table was a round's posted click in its trigger's time, no trigger
// long enough for a check went without its round, no cover got a press, the cursor never moved, no table
// fell back to the foreground, the process's handles, GDI and USER objects and memory stayed in bounds, and the
// program's record of play names each table's rounds and no others, every play ended and summed up.
// `keep` keeps the record and the soak's trace after a pass too.
int RunBackgroundSoak(double minutes, unsigned seed, bool keep = false);

}  // namespace vesk::soak
