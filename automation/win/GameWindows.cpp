// The game creates its windows with Unicode titles. Looking them up through the wide functions, with the
// names converted from code page 936 explicitly, finds them whatever the system's ANSI code page is; on a
// Chinese system this is exactly what the ANSI functions would do.
#include "automation/win/GameWindows.h"

#include "runtime/win/TextConvert.h"

namespace vesk::automation {

const Text gameFrameClass = "VeskGameFrameClass";
const Text gameViewClass = "AfxFrameOrView70u";
// Full-width brackets: a space on each side of the opening one, a space before the closing one.
const Text gameTableTitle = "百人牛牛 ［ 1000入场 - 第 1 桌 ］";

HWND FindGameView() {
    const std::wstring title = WideFromGbk(gameTableTitle);
    HWND frame = FindWindowExW(nullptr, nullptr, WideFromGbk(gameFrameClass).c_str(), title.c_str());
    if (!frame) return nullptr;
    return FindWindowExW(frame, nullptr, WideFromGbk(gameViewClass).c_str(), title.c_str());
}

HWND FindDesktopWindow() { return FindWindowW(L"Progman", L"Program Manager"); }

}  // namespace vesk::automation
