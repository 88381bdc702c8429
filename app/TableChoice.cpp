// A settings file is only ever written here, from the player's choice. It is written whole to a new file,
// flushed to the disk, and only then takes the old one's place, so that an end in the middle (a power loss
// included) leaves the old choice or the new one, never half a file or a file of zeros.
#include "app/TableChoice.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "automation/core/SettingsFiles.h"
#include "automation/core/TableSettings.h"
#include "automation/core/TableTitles.h"
#include "runtime/win/Handles.h"
#include "runtime/win/SystemLibrary.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

constexpr wchar_t fileName[] = L"VeskAutoPlay.ini";

automation::SettingsFileLook LookAt(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {};
    }
    return {true, static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime};
}

bool Exists(const std::wstring& path) { return LookAt(path).exists; }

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

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// FOLDERID_RoamingAppData.
constexpr GUID roamingAppData = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
using GetKnownFolderPathFn = HRESULT(WINAPI*)(const GUID*, DWORD, HANDLE, wchar_t**);
using TaskMemFreeFn = void(WINAPI*)(void*);

// The shell's answer, not the environment's: a parent process may have set APPDATA to anything. shell32 is
// asked at run time, from the system folder, as for the icon: the program imports no shell32.
std::wstring RoamingAppData() {
    const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    const HMODULE ole = LoadSystemLibrary(L"ole32.dll");
    const auto getPath = shell ? reinterpret_cast<GetKnownFolderPathFn>(
                                     reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")))
                               : nullptr;
    const auto free = ole ? reinterpret_cast<TaskMemFreeFn>(reinterpret_cast<void*>(GetProcAddress(ole, "CoTaskMemFree")))
                          : nullptr;
    if (getPath && free) {
        wchar_t* path = nullptr;
        const HRESULT result = getPath(&roamingAppData, 0, nullptr, &path);
        std::wstring found = SUCCEEDED(result) && path ? path : L"";
        free(path);  // owned by the caller even on failure; null is fine
        if (!found.empty()) return found;
    }
    wchar_t fromEnvironment[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", fromEnvironment, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? fromEnvironment : L"";
}

// The file's UTF-8 or GBK as the program's GBK, with the one check only Windows can make: that GBK has every
// character of the title. None when it has not.
std::optional<Text> ProgramText(const std::string& title, TextEncoding encoding) {
    std::optional<Text> gbk;
    if (encoding == TextEncoding::Gbk) {
        const std::wstring wide = WideFromGbk(title);
        if (!wide.empty() && ExactGbkFromWide(wide) == title) gbk = title;
    } else {
        gbk = ExactGbkFromWide(WideFromUtf8(title));
    }
    if (gbk && gbk->empty()) gbk.reset();
    return gbk;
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
    const std::wstring appData = RoamingAppData();
    if (!appData.empty()) files.appData = appData + L"\\VeskAutoPlay\\" + fileName;
    return files;
}

TableChoice::TableChoice(Files files) : TableChoice(std::move(files), FileCalls()) {}

TableChoice::TableChoice(Files files, FileCalls calls)
    : files_(std::move(files)), calls_(std::move(calls)), title_(automation::defaultTableTitle), titles_{title_} {
    using namespace automation;
    const SettingsPlace place = SettingsToRead(LookAt(files_.besideProgram), LookAt(files_.appData));
    if (place == SettingsPlace::None) return;
    const std::wstring& path = place == SettingsPlace::BesideProgram ? files_.besideProgram : files_.appData;
    const ReadResult read = ReadSmallFile(path);
    TableSettings settings;
    if (read.tooLarge) {
        settings.fault = SettingsFault::TooLarge;
    } else if (read.error) {
        settings.fault = SettingsFault::Unreadable;
    } else {
        settings = ReadTableSettings(View(read.bytes));
    }
    mode_ = settings.mode;
    probe_ = settings.probeInView;
    limits_ = settings.limits;
    mouseFallBack_ = settings.mouseFallBack;
    stopKey_ = settings.stopKey;
    startKey_ = settings.startKey;
    alerts_ = settings.alerts;
    probeWritten_ = probe_.has_value();
    // A title that GBK cannot hold is passed over as the reader passes over one that is no title, and named
    // when nothing else was.
    std::vector<std::pair<std::string, std::size_t>> found;
    if (settings.title) found.emplace_back(*settings.title, settings.line);
    for (std::size_t i = 0; i < settings.moreTitles.size(); ++i) {
        found.emplace_back(settings.moreTitles[i], settings.moreTitleLines[i]);
    }
    std::vector<Text> titles;
    std::vector<std::string> kept;
    for (const auto& [title, line] : found) {
        const std::optional<Text> gbk = ProgramText(title, settings.encoding);
        if (!gbk) {
            if (settings.fault == SettingsFault::None) {
                settings.fault = SettingsFault::TitleNotGbk;
                settings.line = line;
            }
            continue;
        }
        if (std::find(titles.begin(), titles.end(), *gbk) != titles.end()) continue;
        titles.push_back(*gbk);
        kept.push_back(title);
    }
    if (!titles.empty()) {
        title_ = titles.front();
        titles_ = titles;
    }
    // The notice counts what was kept.
    settings.title.reset();
    settings.moreTitles.clear();
    if (!kept.empty()) {
        settings.title = kept.front();
        settings.moreTitles.assign(kept.begin() + 1, kept.end());
    }
    if (settings.fault != SettingsFault::None) startupNotice_ = SettingsFaultNotice(GbkFromWide(path), settings, read.error);
}

std::optional<automation::Notice> TableChoice::TakeStartupNotice() {
    std::optional<automation::Notice> notice = std::move(startupNotice_);
    startupNotice_.reset();
    return notice;
}

std::optional<automation::Notice> TableChoice::Choose(const Text& title) {
    title_ = title;
    titles_.erase(std::remove(titles_.begin(), titles_.end(), title), titles_.end());
    titles_.insert(titles_.begin(), title);
    // Foreground play plays one table: choosing it there unticks the others of background play.
    if (mode_ == automation::PlayMode::Foreground) titles_.resize(1);
    return Write();
}

std::optional<automation::Notice> TableChoice::Toggle(const Text& title) {
    const auto it = std::find(titles_.begin(), titles_.end(), title);
    if (it == titles_.end()) {
        titles_.push_back(title);
    } else if (titles_.size() > 1) {
        titles_.erase(it);
    } else {
        return std::nullopt;
    }
    title_ = titles_.front();
    return Write();
}

std::optional<automation::Notice> TableChoice::ChooseMode(automation::PlayMode mode) {
    if (mode == mode_) return std::nullopt;
    mode_ = mode;
    if (mode_ == automation::PlayMode::Foreground) titles_.resize(1);
    return Write();
}

std::optional<automation::Notice> TableChoice::ChooseMouseFallBack(bool allowed) {
    if (allowed == mouseFallBack_) return std::nullopt;
    mouseFallBack_ = allowed;
    return Write();
}

std::optional<automation::Notice> TableChoice::ChooseLimits(const automation::PlayLimits& limits) {
    if (limits == limits_) return std::nullopt;
    limits_ = limits;
    return Write();
}

std::optional<automation::Notice> TableChoice::LearnProbe(automation::Point point) {
    if (probe_ && probe_->x == point.x && probe_->y == point.y) return std::nullopt;
    probe_ = point;
    // Foreground play needs no point of the view: remembered here, written once background play is chosen.
    return probeWritten_ || mode_ == automation::PlayMode::Background ? Write() : std::nullopt;
}

std::optional<automation::Notice> TableChoice::Write() {
    using namespace automation;
    SettingsToWrite settings;
    settings.mode = mode_;
    if (mode_ == PlayMode::Background) probeWritten_ = true;
    if (probeWritten_) settings.probeInView = probe_;
    settings.limits = limits_;
    settings.mouseFallBack = mouseFallBack_;
    settings.stopKey = stopKey_;
    settings.startKey = startKey_;
    settings.alerts = alerts_;
    const bool onlyDefault = titles_.size() == 1 && titles_.front() == defaultTableTitle;
    if (!onlyDefault) {
        for (const Text& title : titles_) settings.utf8Titles.push_back(Utf8FromWide(WideFromGbk(title)));
    }
    const bool isDefault = onlyDefault && mode_ == PlayMode::Foreground && !mouseFallBack_ && limits_ == PlayLimits{} &&
                           !stopKey_ &&
                           !startKey_ && !alerts_.present;
    // The default is the absence of a choice: with no file there is nothing to remove.
    if (isDefault && !Exists(files_.besideProgram) && !Exists(files_.appData)) return std::nullopt;
    const std::string content = SettingsFile(settings);
    // Removing the key from the APPDATA file alone, when that is the one read, leaves no file beside the program.
    const bool onlyAppData = isDefault && !Exists(files_.besideProgram);
    DWORD besideError = ERROR_PATH_NOT_FOUND;
    if (!onlyAppData && !files_.besideProgram.empty()) besideError = Save(files_.besideProgram, content);
    if (!besideError) return std::nullopt;
    DWORD error = besideError;
    if (!files_.appData.empty()) {
        CreateDirectoryW(FolderOf(files_.appData).c_str(), nullptr);
        error = Save(files_.appData, content);
    }
    const Text besideName = GbkFromWide(files_.besideProgram), appDataName = GbkFromWide(files_.appData);
    if (error) return SettingsNotSavedNotice(besideName, appDataName, error);
    // Saved where the player may not look for it: the notice says where, and that it is the one read.
    if (!onlyAppData) return SettingsSavedElsewhereNotice(besideName, appDataName, besideError);
    return std::nullopt;
}

// 0 on success, else the Windows error.
DWORD TableChoice::Save(const std::wstring& path, const std::string& content) const {
    const std::wstring temporary = path + L".new";
    // A .new left by an interrupted save is never read: it may be half written. It goes before the new one
    // is made, since a read-only or hidden one would refuse to be overwritten.
    const automation::SavePlan plan = automation::PlanSave(Exists(path), Exists(temporary));
    if (plan.removeStale) {
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
    }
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
        // A rename on one volume writes only the folder: without this the renamed file can hold zeros after
        // a power loss. MOVEFILE_WRITE_THROUGH covers a move done as a copy, never this.
        if (!error && !calls_.flush(file.get())) error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    }
    // ReplaceFile keeps the old file's attributes and security, which a move would drop; where it fails (a
    // file system that cannot), a move still puts the choice in place.
    if (!error && !(plan.replace && calls_.replace(path.c_str(), temporary.c_str())) &&
        !calls_.move(temporary.c_str(), path.c_str())) {
        error = GetLastError();
    }
    if (error) DeleteFileW(temporary.c_str());
    return error;
}

std::vector<std::wstring> TableChoice::RecordFolders() const {
    std::vector<std::wstring> folders;
    for (const std::wstring* file : {&files_.besideProgram, &files_.appData}) {
        if (!file->empty()) folders.push_back(FolderOf(*file));
    }
    if (folders.size() == 2 && automation::SettingsToRead(LookAt(files_.besideProgram), LookAt(files_.appData)) ==
                                   automation::SettingsPlace::AppData) {
        std::swap(folders[0], folders[1]);
    }
    return folders;
}

}  // namespace vesk
