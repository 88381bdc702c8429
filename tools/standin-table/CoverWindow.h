// A window of another program over the table, as a chat window or a pop-up would open there: always on top,
// logging every mouse press and release it receives.
#pragma once
#include <windows.h>

#include "tools/standin-table/EventLog.h"

namespace vesk::standin {

constexpr wchar_t coverClass[] = L"VeskStandinCover";
constexpr wchar_t coverTitle[] = L"聊天窗口";

// Shows the cover over `area` (screen coordinates) and runs until it is closed; the process's exit code.
int RunCover(HINSTANCE module, RECT area, EventLog& log);

}  // namespace vesk::standin
