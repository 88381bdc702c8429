// The game creates its windows with Unicode titles. Looking them up through the wide functions, with the
// names converted from code page 936 explicitly, finds them whatever the system's ANSI code page is; on a
// Chinese system this is exactly what the ANSI functions would do.
#include "automation/win/GameWindows.h"

#include "automation/core/TableTitles.h"
#include "runtime/win/TextConvert.h"

namespace vesk::automation {

const Text gameFrameClass = "VeskGameFrameClass";
const Text gameViewClass = "AfxFrameOrView70u";

HWND FindGameView(const Text& gbkTitle) {
    const std::wstring title = WideFromGbk(gbkTitle);
    HWND frame = FindWindowExW(nullptr, nullptr, WideFromGbk(gameFrameClass).c_str(), title.c_str());
    if (!frame) return nullptr;
    return FindWindowExW(frame, nullptr, WideFromGbk(gameViewClass).c_str(), title.c_str());
}

namespace {

BOOL CALLBACK AddOpenTable(HWND frame, LPARAM parameter) {
    wchar_t name[32] = {};
    if (!IsWindowVisible(frame) || !GetClassNameW(frame, name, 32) || lstrcmpW(name, L"VeskGameFrameClass") != 0) {
        return TRUE;
    }
    // One more than a title may hold, to tell a title of 256 from one of 255.
    wchar_t title[tableTitleLimit + 2] = {};
    const int length = GetWindowTextW(frame, title, static_cast<int>(tableTitleLimit + 2));
    if (length <= 0 || static_cast<std::size_t>(length) > tableTitleLimit) return TRUE;
    for (int i = 0; i < length; ++i) {
        if (title[i] < 0x20 || title[i] == 0x7F) return TRUE;
    }
    if (!FindWindowExW(frame, nullptr, L"AfxFrameOrView70u", title)) return TRUE;
    if (auto gbk = ExactGbkFromWide({title, static_cast<std::size_t>(length)})) {
        reinterpret_cast<std::vector<Text>*>(parameter)->push_back(std::move(*gbk));
    }
    return TRUE;
}

}  // namespace

std::vector<Text> OpenTableTitles() {
    std::vector<Text> titles;
    EnumWindows(AddOpenTable, reinterpret_cast<LPARAM>(&titles));
    return titles;
}

HWND FindDesktopWindow() { return FindWindowW(L"Progman", L"Program Manager"); }

}  // namespace vesk::automation
