// A form's invisible timer: a system timer of one window, driven by its period alone.
#pragma once
#include <windows.h>

#include <cstdint>

namespace vesk {

class WindowTimer {
public:
    WindowTimer(HWND window, UINT_PTR id) : window_(window), id_(id) {}
    ~WindowTimer() { SetPeriod(0); }
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    // Above 0 (re)starts the ticks, 0 or below stops them; the period it already has changes nothing.
    void SetPeriod(std::int32_t ms);
    std::int32_t Period() const { return periodMs_; }
    // A tick now, as the system timer's own would come: a WM_TIMER posted to the window.
    void PostTick() const { PostMessageW(window_, WM_TIMER, id_, 0); }
    UINT_PTR Id() const { return id_; }

private:
    HWND window_;
    UINT_PTR id_;
    std::int32_t periodMs_ = 0;
};

}  // namespace vesk
