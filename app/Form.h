// A small form layer: builds a fixed-frame top-level window and its controls from a description held as data.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Picture.h"
#include "runtime/core/Bytes.h"
#include "runtime/win/Handles.h"
#include "runtime/win/WindowTimer.h"

namespace vesk {

// Class of every form's top-level window; a second copy of the program finds the first's main window by it.
constexpr wchar_t formWindowClass[] = L"VeskAutoPlayForm";

enum class ControlKind { Button, Label, PictureBox, Timer };

struct ControlDescription {
    ControlKind kind;
    std::string name;  // the form's own name, e.g. 按钮1 (GBK, like every literal of the program)
    int left, top, width, height;
    Text text;                  // GBK
    bool singleLine = false;    // labels: one line, centred vertically
    int pictureResource = 0;    // picture boxes
    std::int32_t periodMs = 0;  // timers: period at creation
};

// A handler with the object it acts on, bound where the description is made.
using EventHandler = std::function<void()>;
struct EventBinding {
    std::string control;  // a button's click or a timer's tick
    EventHandler handler;
};

struct FormDescription {
    Text caption;  // GBK
    int outerWidth, outerHeight;
    std::vector<ControlDescription> controls;  // in the form's stored order
    std::vector<EventBinding> bindings;
    // Told true when the window enters a loop of its own that takes the mouse (its system menu, a move by the
    // caption), false when it leaves it; may be empty.
    std::function<void(bool)> modalLoop;
    // Told when the window is destroyed, before its timers go; may be empty.
    std::function<void()> destroyed;
};

class Form {
public:
    // Creates and shows the window centred on the primary screen, its sizes, fonts and picture at the DPI of the
    // monitor it is on (the description's own pixels at 96); null when any part cannot be made.
    static std::unique_ptr<Form> Load(const FormDescription& description, HINSTANCE module);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Window() const { return window_; }
    HWND Control(const std::string& name) const;
    WindowTimer* Timer(const std::string& name) const;

private:
    Form() = default;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateControl(const ControlDescription& control, HINSTANCE module, int id);
    void Fire(const std::string& control) const;
    // Fonts for dpi_; the old ones stay alive until the controls have been given the new ones.
    void MakeFonts();
    HGDIOBJ FontFor(ControlKind kind) const;
    // The window moved to a monitor of another DPI: Windows suggests the new outer rectangle.
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    HWND window_ = nullptr;
    std::map<std::string, HWND> controls_;
    std::map<int, std::string> names_;  // control and timer ids
    std::map<std::string, std::unique_ptr<WindowTimer>> timers_;
    std::vector<EventBinding> bindings_;
    std::function<void(bool)> modalLoop_;
    std::function<void()> destroyed_;
    UniqueFont labelFont_;
    UniqueFont buttonFont_;  // null while the stock DEFAULT_GUI_FONT is made for dpi_
    UINT dpi_ = 96;
    std::vector<std::pair<HWND, ControlDescription>> placed_;  // visible controls with their 96-DPI rectangles
    std::vector<UniqueBitmap> pictures_;
};

}  // namespace vesk
