// The program asks the shell for its application data folder, which follows the user's shell folders in the
// registry: pointed at a test's folder while an AppDataIn lives, for the programs the test starts too.
#pragma once
#include <windows.h>

#include <string>

namespace vesk::test {

class AppDataIn {
public:
    explicit AppDataIn(const std::wstring& folder) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, shellFolders, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                            &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        wchar_t old[MAX_PATH * 2] = {};
        DWORD size = sizeof old, type = 0;
        hadOld_ = RegQueryValueExW(key_, L"AppData", nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
        old_ = old;
        oldType_ = type;
        Set(folder, REG_EXPAND_SZ);
    }
    ~AppDataIn() {
        if (!key_) return;
        if (hadOld_) {
            Set(old_, oldType_);
        } else {
            RegDeleteValueW(key_, L"AppData");
        }
        RegCloseKey(key_);
    }
    AppDataIn(const AppDataIn&) = delete;
    AppDataIn& operator=(const AppDataIn&) = delete;

private:
    static constexpr wchar_t shellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    void Set(const std::wstring& value, DWORD type) {
        RegSetValueExW(key_, L"AppData", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    HKEY key_ = nullptr;
    bool hadOld_ = false;
    std::wstring old_;
    DWORD oldType_ = REG_EXPAND_SZ;
};

}  // namespace vesk::test
