// Test helper: a window of the test's own that stands where the tool's input may land when no table is there,
// records every mouse button event it gets and can show a colour, such as the trigger's.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::test {

struct WitnessEvent {
    std::uint64_t timeMs = 0;  // GetTickCount64
    bool press = false;        // false: a release
    std::string button;        // left, right, middle
    POINT screen{};
};

class Witness {
public:
    // Shows the window over `screenRect`, above every window that is not always on top, filled with `color`.
    // `asGameFrame`: of the game's frame class "VeskGameFrameClass" (with another title), which the tool
    // clicks when it has found no table.
    Witness(RECT screenRect, COLORREF color, bool asGameFrame = false);
    ~Witness();
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;

    // Repaints in `color`; true once the screen shows it at the window's centre.
    bool Show(COLORREF color);
    // Below every other window, where only input that no window above takes reaches it.
    void SendToBottom();
    // Events come in while the test thread pumps its messages.
    const std::vector<WitnessEvent>& Events() const { return events_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HBRUSH brush_ = nullptr;
    std::vector<WitnessEvent> events_;
};

// " press left (x,y) at +t ms;" for each event after `sinceMs`: for failure messages.
std::string DescribeEvents(const std::vector<WitnessEvent>& events, std::uint64_t sinceMs);

}  // namespace vesk::test
