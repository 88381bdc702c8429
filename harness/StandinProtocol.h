// What the stand-in table and the programs that drive it agree on: window names, geometry, commands, log lines.
#pragma once
#include <windows.h>

namespace vesk::standin {

// The game client's own names. The title is written out here rather than taken from the tool, so that a
// wrong title in the tool shows up as a table it cannot find.
constexpr wchar_t frameClass[] = L"VeskGameFrameClass";
constexpr wchar_t viewClass[] = L"AfxFrameOrView70u";
constexpr wchar_t tableTitle[] = L"百人牛牛 \uFF3B 1000入场 - 第 1 桌 \uFF3D";
constexpr wchar_t desktopClass[] = L"Progman";
constexpr wchar_t desktopTitle[] = L"Program Manager";
// The window of another program that `--cover` shows over the table.
constexpr wchar_t coverClass[] = L"VeskStandinCover";
constexpr wchar_t coverTitle[] = L"聊天窗口";

// The view's client area, and the strip along its top that drags the window like a caption bar.
constexpr int viewWidth = 720;
constexpr int viewHeight = 700;
constexpr int dragStripHeight = 30;
// Where the trigger square sits in the view: under the tool's probe point once the table is pinned at (0, 0).
constexpr POINT triggerCentre{336, 638};
constexpr int triggerSize = 24;
constexpr COLORREF armedColor = RGB(0x67, 0x00, 0x62);
constexpr COLORREF disarmedColor = RGB(0x80, 0x80, 0x80);
// Painted as marks only, for a human watching; the table reacts to clicks anywhere the same way.
constexpr POINT clickMarks[] = {{616, 616}, {616, 386}};

// A registered message posted or sent to the frame; wParam is one of the commands.
constexpr wchar_t commandMessageName[] = L"VeskStandinTable.Command";
enum Command : WPARAM {
    commandArm = 1,
    commandDisarm = 2,
    commandQuit = 3,
    // A top-level pop-up of the table's own process (a chat, an offer) over the second click mark; again: gone.
    commandPopup = 4,
    // The table's thread stops answering for lParam milliseconds, as a hung game does. Post it: a sent one
    // would hold the sender as long.
    commandHang = 5,
};

// One log line per event, fields separated by single spaces:
//   <GetTickCount64 ms> <kind> <button> <view x> <view y> <screen x> <screen y> [<source>]
// kinds: open, press, release, popup-press and popup-release (the pop-up's, points of the pop-up), move (the view's client origin went to screen x, y), arm, disarm, close,
// frame-zorder and view-zorder (another program asked to move that window into or out of the always-on-top
// band; the button field says topmost or notopmost, the points are 0);
// button: left, right, middle, or - for events without one;
// source, on the view's press and release lines only: input (real input) or posted (a message posted to the
// view); a reader takes lines with and without it.

}  // namespace vesk::standin
