// The registry key is the user's desktop settings, as Windows and Wine both keep them.
#include "tests/wine/support/LogPixels.h"

#include <vector>

#include "harness/WineTest.h"

namespace vesk::test {

namespace {

const wchar_t desktopKey[] = L"Control Panel\\Desktop";
const wchar_t logPixels[] = L"LogPixels";
const wchar_t dpiVariable[] = L"VESK_TEST_DPI";

}  // namespace

// Remembers the present value before writing the new one; `previous_` stays empty when there is
// none, which later makes the destructor delete the value rather than restore it. Applied stays
// false if the key cannot be opened or the write fails.
LogPixelsSetting::LogPixelsSetting(DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, desktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExW(key, logPixels, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
        previous_ = value;
    }
    applied_ = RegSetValueExW(key, logPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
               ERROR_SUCCESS;
    RegCloseKey(key);
}

LogPixelsSetting::~LogPixelsSetting() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, desktopKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (previous_) {
        RegSetValueExW(key, logPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*previous_), sizeof *previous_);
    } else {
        RegDeleteValueW(key, logPixels);
    }
    RegCloseKey(key);
}

std::optional<DWORD> DpiOfThisRun() {
    wchar_t text[16] = {};
    // Zero characters means the variable is not set; text that is not a number parses as 0 and is
    // likewise taken as no DPI.
    if (!GetEnvironmentVariableW(dpiVariable, text, 16)) return std::nullopt;
    const DWORD dpi = wcstoul(text, nullptr, 10);
    return dpi ? std::optional<DWORD>(dpi) : std::nullopt;
}

std::optional<DWORD> RunThisProgramAt(DWORD dpi, const std::wstring& gtestFilter, DWORD ms) {
    std::vector<wchar_t> path(MAX_PATH * 4);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A child gets its environment when it is created, so the variable is set just around the
    // start. Passing null afterwards deletes it, and DpiOfThisRun in this process finds nothing
    // from here again.
    SetEnvironmentVariableW(dpiVariable, std::to_wstring(dpi).c_str());
    ChildProcess child(std::wstring(path.data(), length), L"--gtest_filter=" + gtestFilter);
    SetEnvironmentVariableW(dpiVariable, nullptr);
    if (!child.Started()) return std::nullopt;
    return child.Wait(ms);
}

}  // namespace vesk::test
