// The stand-in game table: a borderless frame and the view that fills it, as the game client shows them.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "harness/EventLog.h"

namespace vesk::standin {

struct TableOptions {
    bool armed = false;  // the trigger shows from the start
    // Other than 100: shown as Windows shows a program without DPI awareness on a monitor of that scale, its
    // layout stretched, the mouse read back in layout pixels.
    int scalePercent = 100;
    bool plays = false;         // a click at the second mark while the trigger shows takes the round
    bool ignorePosted = false;  // with `plays`: only a click of real input takes it, as some games do
    bool noPrint = false;       // paints nothing for PrintWindow, as a game drawn past GDI shows there
    bool logCursor = false;     // logs each new point the cursor is seen at over the view ("cursor")
};

class Table {
public:
    // Creates and shows the frame with its top-left corner at `at`; null when a window cannot be made.
    static std::unique_ptr<Table> Create(HINSTANCE module, POINT at, const std::wstring& title,
                                         const TableOptions& options, EventLog& log);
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
    void OnCursor(LPARAM lParam);
    bool Posted(UINT message);
    void Play(UINT message, POINT view, bool posted);
    LRESULT PrintFrame(HWND window, WPARAM wParam, LPARAM lParam);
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
    bool plays_ = false;
    bool ignorePosted_ = false;
    bool noPrint_ = false;
    bool logCursor_ = false;
    POINT lastCursor_{LONG_MIN, LONG_MIN};  // the view point last logged as the cursor's
    bool heldByInput_[3] = {};          // left, right, middle: pressed by real input and not yet released
    std::optional<POINT> roundPress_;  // a left press at the second mark while armed, waiting for its release
    bool roundPressPosted_ = false;
    bool dragging_ = false;
    POINT grabOffset_{};  // cursor minus the frame's top-left corner while a drag lasts
    POINT lastOrigin_{LONG_MIN, LONG_MIN};
    UINT commandMessage_ = 0;
};

}  // namespace vesk::standin
