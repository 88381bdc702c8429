// A settings file is only ever written here, from the player's choice. It is written whole to a new file
// that then replaces the old one, so that an end in the middle leaves the old choice rather than half a file.
#include "app/TableChoice.h"

#include <vector>

#include "automation/core/TableSettings.h"
#include "automation/core/TableTitles.h"
#include "runtime/win/Handles.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

constexpr wchar_t fileName[] = L"VeskAutoPlay.ini";

bool Exists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct ReadResult {
    Bytes bytes;
    DWORD error = 0;
    bool tooLarge = false;
};

// The size is asked first: a file too large to be settings is refused without reading it.
ReadResult ReadSmallFile(const std::wstring& path) {
    ReadResult result;
    HANDLE raw = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        result.error = GetLastError();
        return result;
    }
    UniqueHandle file(raw);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        result.error = GetLastError();
        return result;
    }
    if (size.QuadPart > static_cast<LONGLONG>(automation::settingsFileLimit)) {
        result.tooLarge = true;
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!result.bytes.empty() &&
        (!ReadFile(file.get(), result.bytes.data(), static_cast<DWORD>(result.bytes.size()), &read, nullptr) ||
         read != result.bytes.size())) {
        result.error = read != result.bytes.size() && GetLastError() == 0 ? ERROR_READ_FAULT : GetLastError();
        result.bytes.clear();
    }
    return result;
}

// 0 on success, else the Windows error.
DWORD WriteWholeFile(const std::wstring& path, const std::string& content) {
    const std::wstring temporary = path + L".new";
    HANDLE raw = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = 0;
    {
        UniqueHandle file(raw);
        DWORD written = 0;
        if (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
            written != content.size()) {
            error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        }
    }
    if (!error && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error) DeleteFileW(temporary.c_str());
    return error;
}

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

TableChoice::Files TableChoice::ProgramFiles() {
    Files files;
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) break;
        if (length < path.size()) {
            files.besideProgram = FolderOf({path.data(), length}) + L"\\" + fileName;
            break;
        }
        path.resize(path.size() * 2);
    }
    wchar_t appData[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH * 2);
    if (length > 0 && length < MAX_PATH * 2) files.appData = std::wstring(appData) + L"\\VeskAutoPlay\\" + fileName;
    return files;
}

TableChoice::TableChoice(Files files) : files_(std::move(files)), title_(automation::defaultTableTitle) {
    using namespace automation;
    std::wstring path = files_.besideProgram;
    if (path.empty() || !Exists(path)) path = files_.appData;
    if (path.empty() || !Exists(path)) return;
    const ReadResult read = ReadSmallFile(path);
    TableSettings settings;
    if (read.tooLarge) {
        settings.fault = SettingsFault::TooLarge;
    } else if (read.error) {
        settings.fault = SettingsFault::Unreadable;
    } else {
        settings = ReadTableSettings(View(read.bytes));
    }
    if (settings.title) {
        // The file's UTF-8 or GBK becomes the program's GBK here, with the one check only Windows can make:
        // that GBK has every character of the title.
        std::optional<Text> gbk;
        if (settings.encoding == TextEncoding::Gbk) {
            const std::wstring wide = WideFromGbk(*settings.title);
            if (!wide.empty() && ExactGbkFromWide(wide) == *settings.title) gbk = *settings.title;
        } else {
            gbk = ExactGbkFromWide(WideFromUtf8(*settings.title));
        }
        if (gbk && !gbk->empty()) {
            title_ = *gbk;
            return;
        }
        settings.fault = SettingsFault::TitleNotGbk;
        settings.title.reset();
    }
    if (settings.fault != SettingsFault::None) startupNotice_ = SettingsFaultNotice(GbkFromWide(path), settings, read.error);
}

std::optional<automation::Notice> TableChoice::TakeStartupNotice() {
    std::optional<automation::Notice> notice = std::move(startupNotice_);
    startupNotice_.reset();
    return notice;
}

std::optional<automation::Notice> TableChoice::Choose(const Text& title) {
    using namespace automation;
    title_ = title;
    const bool isDefault = title == defaultTableTitle;
    // The default is the absence of a choice: with no file there is nothing to remove.
    if (isDefault && !Exists(files_.besideProgram) && !Exists(files_.appData)) return std::nullopt;
    const std::string utf8 = Utf8FromWide(WideFromGbk(title));
    const std::string content = TableSettingsFile(isDefault ? std::nullopt : std::optional<std::string_view>(utf8));
    // Removing the key from the APPDATA file alone, when that is the one read, leaves no file beside the program.
    const bool onlyAppData = isDefault && !Exists(files_.besideProgram);
    DWORD error = ERROR_PATH_NOT_FOUND;
    if (!onlyAppData && !files_.besideProgram.empty()) error = WriteWholeFile(files_.besideProgram, content);
    if (error && !files_.appData.empty()) {
        CreateDirectoryW(FolderOf(files_.appData).c_str(), nullptr);
        error = WriteWholeFile(files_.appData, content);
    }
    if (!error) return std::nullopt;
    return SettingsNotSavedNotice(GbkFromWide(files_.besideProgram), GbkFromWide(files_.appData), error);
}

}  // namespace vesk
