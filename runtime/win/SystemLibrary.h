// System DLLs from the system folder only. Windows 7 and 8.0 have no shcore.dll, so a DLL of that name
// dropped beside the program (a Downloads folder) would otherwise be loaded from there and run its code,
// with administrator rights when the program runs elevated.
#pragma once
#include <windows.h>

namespace vesk {

// Loads `name` (a bare file name such as L"shcore.dll") by its full path in the system folder; null where
// this Windows has no such DLL.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Takes the program's own folder and the current folder out of the search for the DLLs that Windows and its
// DLLs load by name later on: with SetDefaultDllDirectories (Windows 8, or 7 with KB2533623) only the system
// folder is searched; without it, SetDllDirectoryW(L"") takes out the current folder, and the program's own
// folder stays in the search, which no call of Windows 7 can change. Call first thing at start-up.
void RestrictDllSearch();

}  // namespace vesk
