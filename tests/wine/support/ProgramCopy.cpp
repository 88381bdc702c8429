/*
 * Copies the program into a test's folder and writes its settings file next to it, and names the
 * record file for the current local day.
 */
#include "tests/wine/support/ProgramCopy.h"

#include <windows.h>

#include <cwchar>

#include "harness/WineTest.h"

namespace vesk::test {

std::wstring ProgramWithSettings(const TempFolder& folder, const std::string& ini) {
    const std::wstring program = folder / L"VeskAutoPlay.exe";
    if (!CopyFileW((ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(), program.c_str(), FALSE)) return {};
    HANDLE file = CreateFileW((folder / L"VeskAutoPlay.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, ini.data(), static_cast<DWORD>(ini.size()), &written, nullptr);
    CloseHandle(file);
    return program;
}

std::wstring TodaysRecord(const TempFolder& folder) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t day[32];
    // Month and day are padded to two digits, so March gives "03".
    std::swprintf(day, 32, L"记录\\%04u-%02u-%02u.txt", now.wYear, now.wMonth, now.wDay);
    return folder / day;
}

}  // namespace vesk::test
