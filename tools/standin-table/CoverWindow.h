// A window of another program over the table, as a chat window or a pop-up would open there: always on top,
// logging every mouse press and release it receives.
#pragma once
#include <windows.h>

#include "harness/EventLog.h"
#include "harness/StandinProtocol.h"

namespace vesk::standin {

// Shows the cover over `area` (screen coordinates) and runs until it is closed; the process's exit code.
int RunCover(HINSTANCE module, RECT area, EventLog& log);

}  // namespace vesk::standin
