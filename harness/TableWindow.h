// The stand-in game table: a borderless frame and the view that fills it, as the game client shows them.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "harness/EventLog.h"

namespace vesk::standin {

class Table {
public:
    // Creates and shows the frame with its top-left corner at `at`; null when a window cannot be made. At a
    // `scalePercent` other than 100 the table shows itself as Windows shows a program without DPI awareness
    // on a monitor of that scale: its layout stretched, the mouse read back in layout pixels.
    static std::unique_ptr<Table> Create(HINSTANCE module, POINT at, bool armed, int scalePercent,
                                         const std::wstring& title, EventLog& log);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    HWND Frame() const { return frame_; }

private:
    explicit Table(EventLog& log) : log_(log) {}
    // The frame's and the view's window procedures: each hands its messages to the Table it was created for.
    template <LRESULT (Table::*handle)(HWND, UINT, WPARAM, LPARAM)>
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleView(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnButton(UINT message, LPARAM lParam);
    void FollowCursor(POINT screen);
    void SetArmed(bool armed);
    void TogglePopup();
    void Paint(HDC dc) const;
    void PaintStretched(HDC dc) const;
    int Stretched(int layout) const { return MulDiv(layout, scalePercent_, 100); }
    POINT ToLayout(POINT physical) const;

    EventLog& log_;
    HWND frame_ = nullptr;
    HWND view_ = nullptr;
    HWND popup_ = nullptr;
    HFONT font_ = nullptr;
    bool armed_ = false;
    int scalePercent_ = 100;
    bool dragging_ = false;
    POINT grabOffset_{};  // cursor minus the frame's top-left corner while a drag lasts
    POINT lastOrigin_{LONG_MIN, LONG_MIN};
    UINT commandMessage_ = 0;
};

}  // namespace vesk::standin
