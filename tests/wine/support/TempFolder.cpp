/*
 * Builds a folder path from the temporary folder, the given name and the process id, clears it
 * before use and removes it on destruction.
 */
#include "tests/wine/support/TempFolder.h"

#include <windows.h>

#include "harness/WineTest.h"

namespace vesk::test {

TempFolder::TempFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"挂机 测试 " + name + L" " + std::to_wstring(GetCurrentProcessId());
    RemoveAll(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveAll(path_); }

}  // namespace vesk::test
