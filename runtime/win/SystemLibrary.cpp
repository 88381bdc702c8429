#include "runtime/win/SystemLibrary.h"

#include <string>

namespace vesk {

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32 of libloaderapi.h, which the headers for Windows 7 do not define.
constexpr DWORD searchSystemFolderOnly = 0x00000800;
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryW(path.c_str());
}

void RestrictDllSearch() {
    // kernel32 is in every process from its start: asking for its handle loads nothing.
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault && setDefault(searchSystemFolderOnly)) return;
    SetDllDirectoryW(L"");
}

}  // namespace vesk
