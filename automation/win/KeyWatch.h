// Keys pressed anywhere on the desktop, told by the moment they went down and nothing else: the tool presses
// no keys of its own, so every key seen is someone's hand at the computer.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

namespace vesk::automation {

// Raw input of the keyboard, taken even while the tool is in the background (no hook: it holds up nobody's
// keys and works from Windows 7 on), on a message-only window of the thread that makes the watch; that thread
// must handle its messages. Which key it was is never read. The process has one keyboard registration: a
// newer watch takes it over, and an older one that ends leaves it alone.
class KeyWatch {
public:
    // `keyDown` is told the time each key went down (GetTickCount's clock), on the watch's thread.
    explicit KeyWatch(std::function<void(std::uint32_t)> keyDown);
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;
    // Whether the system took the registration.
    bool Watching() const { return watching_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::function<void(std::uint32_t)> keyDown_;
    HWND window_ = nullptr;
    bool watching_ = false;
};

}  // namespace vesk::automation
