// A shcore.dll dropped beside the program and into the folder it is started from: the program starts, works
// out its window's DPI through shcore and plays, and never loads the dropped DLL.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "runtime/win/SystemLibrary.h"
#include "harness/ToolProcess.h"
#include "harness/WineTest.h"

namespace vesk::test {
namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each test gets its own folder tree under the temp folder, with the process id in its name to
// keep runs at the same time apart. The evidence is a marker file the planted DLL leaves in its
// own folder when loaded, so an absent marker means that copy was never loaded.
class PlantedShcore : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"vesk-planted-" + std::to_wstring(GetCurrentProcessId());
        programFolder_ = root_ + L"\\program";
        currentFolder_ = root_ + L"\\current";
        // A root left by an earlier run is accepted. The two subfolders are not checked here
        // because the copies below fail if either is missing.
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        CreateDirectoryW(programFolder_.c_str(), nullptr);
        CreateDirectoryW(currentFolder_.c_str(), nullptr);
        const std::wstring planted = ProgramFolder() + L"\\planted\\shcore.dll";
        ASSERT_TRUE(Exists(planted)) << "the planted DLL was not built";
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\VeskAutoPlay.exe").c_str(),
                              (programFolder_ + L"\\VeskAutoPlay.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(planted.c_str(), (programFolder_ + L"\\shcore.dll").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(planted.c_str(), (currentFolder_ + L"\\shcore.dll").c_str(), FALSE));
    }
    // RemoveDirectoryW takes only empty folders, so files go first and the root last. Deleting a
    // file that is not there, such as the program in the current folder, just fails and changes
    // nothing.
    void TearDown() override {
        for (const std::wstring& folder : {programFolder_, currentFolder_}) {
            for (const wchar_t* file : {L"\\VeskAutoPlay.exe", L"\\shcore.dll", L"\\planted-dll-loaded.txt"})
                DeleteFileW((folder + file).c_str());
            RemoveDirectoryW(folder.c_str());
        }
        RemoveDirectoryW(root_.c_str());
    }
    std::wstring Marker(const std::wstring& folder) const { return folder + L"\\planted-dll-loaded.txt"; }

    std::wstring root_, programFolder_, currentFolder_;
};

// The fixture itself: loaded from where it lies, it leaves its file there.
TEST_F(PlantedShcore, LeavesItsFileWhereverItIsLoaded) {
    // The full path leaves the search order out of it. Without this test, the missing markers in
    // the others would prove nothing.
    HMODULE module = LoadLibraryW((currentFolder_ + L"\\shcore.dll").c_str());
    ASSERT_NE(module, nullptr);
    FreeLibrary(module);
    EXPECT_TRUE(Exists(Marker(currentFolder_)));
}

TEST_F(PlantedShcore, IsNeverLoadedByTheProgram) {
    {
        ChildProcess tool(programFolder_ + L"\\VeskAutoPlay.exe", L"", currentFolder_);
        ASSERT_TRUE(tool.Started());
        // A window that exists but is still hidden counts as not found, so the wait goes on until
        // it is shown.
        const HWND window = WaitForWindow([&]() -> HWND {
            HWND found = FindProcessWindow(tool.Id(), L"VeskAutoPlayForm");
            return found && IsWindowVisible(found) ? found : nullptr;
        });
        ASSERT_NE(window, nullptr) << "the program did not start";
        // Start and stop once: the check looks at the table's scale too.
        for (const wchar_t* caption : {L"开始挂机", L"结束挂机"}) {
            PostMessageW(FindWindowExW(window, nullptr, L"Button", caption), BM_CLICK, 0, 0);
            PumpFor(300);
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        // The markers are read after the program's exit, so a load during shutdown counts too.
        EXPECT_EQ(tool.Wait(5000), 0u);
    }
    EXPECT_FALSE(Exists(Marker(programFolder_))) << ReadWholeFile(Marker(programFolder_));
    EXPECT_FALSE(Exists(Marker(currentFolder_))) << ReadWholeFile(Marker(currentFolder_));
}

TEST_F(PlantedShcore, SystemLibrariesComeFromTheSystemFolder) {
    HMODULE module = LoadSystemLibrary(L"shcore.dll");
    ASSERT_NE(module, nullptr) << "Wine has a shcore.dll in its system folder";
    wchar_t path[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    // Only the leading folder part is compared, ignoring case: with C:\windows\system32 that is
    // the first 19 characters, and the file name after them is free.
    EXPECT_EQ(_wcsnicmp(path, system, wcslen(system)), 0) << "loaded from elsewhere";
    EXPECT_FALSE(Exists(Marker(programFolder_)));
    EXPECT_EQ(LoadSystemLibrary(L"no-such-library.dll"), nullptr);
}

// A DLL that only the current folder holds: found there by name until the search is restricted, then not.
// (This process's search stays restricted for the tests after this one.)
TEST_F(PlantedShcore, TheRestrictedSearchLeavesOutTheCurrentFolder) {
    // A name of its own, because Windows answers a load by bare name with a module of that name
    // already in the process, and shcore.dll may be one.
    const std::wstring name = L"vesk-planted-only-here.dll";
    ASSERT_TRUE(CopyFileW((currentFolder_ + L"\\shcore.dll").c_str(), (currentFolder_ + L"\\" + name).c_str(), FALSE));
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(currentFolder_.c_str()));
    HMODULE found = LoadLibraryW(name.c_str());
    const bool foundBefore = found != nullptr;
    // Still loaded, the module would be handed back by the second load without any search.
    if (found) FreeLibrary(found);
    // The first load wrote this marker; left there, it would fail the last check.
    DeleteFileW(Marker(currentFolder_).c_str());

    RestrictDllSearch();
    found = LoadLibraryW(name.c_str());
    if (found) FreeLibrary(found);
    // Folder and file are put right before the checks: a process's current folder cannot be
    // removed, and TearDown does not know this extra copy, which would keep the folder from being
    // empty.
    SetCurrentDirectoryW(before);
    DeleteFileW((currentFolder_ + L"\\" + name).c_str());
    EXPECT_TRUE(foundBefore) << "the current folder was not searched to begin with: the test shows nothing";
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(Exists(Marker(currentFolder_)));
}

}  // namespace
}  // namespace vesk::test
