// Builds the main window from its description. Texts are GBK inside the program and go to the wide
// Windows functions converted from code page 936, so the window reads right whatever the ANSI code page.
#include "app/Form.h"

#include "app/WindowDpi.h"

#include "runtime/core/ExitRoutines.h"
#include "runtime/win/Runtime.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

// Builds a window from a FormDescription and turns its messages into calls of the bound handlers.
// Load registers the classes, creates the frame, then fonts, then controls, and shows the window
// last. Messages enter through WindowProc, which finds the Form in the window's user data and
// passes them to Handle; a click or tick carries an id, which names_ turns into a name and Fire
// into handlers. placed_ keeps the unscaled rectangles, so each DPI change scales from the
// originals and rounding does not add up.
const wchar_t* const formClass = formWindowClass;
const wchar_t pictureClass[] = L"VeskAutoPlayPicture";

void PaintPicture(HWND box, HDC dc) {
    RECT client;
    GetClientRect(box, &client);
    // The bitmap is borrowed from the box's user data. Until CreateControl stores it there the
    // value is null, and DrawPicture just fills the background.
    DrawPicture(dc, reinterpret_cast<HBITMAP>(GetWindowLongPtrW(box, GWLP_USERDATA)), client, DpiOfWindow(box));
}

// Edges scaled rather than sizes, so that controls that touch at 96 DPI still touch.
RECT ScaledRect(const ControlDescription& control, UINT dpi) {
    const automation::Scale scale = ScaleFor(dpi);
    // A control at top 9 with height 40 ends at 49; a neighbour starting at 49 passes the same
    // number to ScaleLength, so both edges land on one pixel however it rounds.
    return {automation::ScaleLength(control.left, scale), automation::ScaleLength(control.top, scale),
            automation::ScaleLength(control.left + control.width, scale),
            automation::ScaleLength(control.top + control.height, scale)};
}

LRESULT CALLBACK PictureProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(box, &paint);
            PaintPicture(box, dc);
            EndPaint(box, &paint);
            return 0;
        }
        // The caller supplies the DC here, so there is no BeginPaint.
        case WM_PRINTCLIENT: PaintPicture(box, reinterpret_cast<HDC>(wParam)); return 0;
        // Claims the background as erased: DrawPicture fills the whole box itself, and erasing
        // first would only flicker.
        case WM_ERASEBKGND: return 1;
    }
    return DefWindowProcW(box, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE module, WNDPROC formProc) {
    WNDCLASSEXW form{sizeof form};
    // A class can be registered once per module, so a later Load reuses what the first one
    // registered, window procedure included.
    if (!GetClassInfoExW(module, formClass, &form)) {
        form = {sizeof form};
        form.lpfnWndProc = formProc;
        form.hInstance = module;
        form.hIcon = LoadIconW(module, MAKEINTRESOURCEW(1));
        form.hIconSm = form.hIcon;
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        form.lpszClassName = formClass;
        if (!gdi.registerClassExW(&form)) return false;
    }
    WNDCLASSEXW picture{sizeof picture};
    if (!GetClassInfoExW(module, pictureClass, &picture)) {
        picture = {sizeof picture};
        picture.lpfnWndProc = PictureProc;
        picture.hInstance = module;
        picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        picture.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        picture.lpszClassName = pictureClass;
        if (!gdi.registerClassExW(&picture)) return false;
    }
    return true;
}

// Labels: 16-pixel characters at 96 DPI in the GB2312 character set, face left to the system.
HFONT CreateLabelFont(UINT dpi) {
    LOGFONTW font{};
    // A negative height asks for the character height; a positive one would mean the cell height,
    // which includes internal leading.
    font.lfHeight = -automation::ScaleLength(16, ScaleFor(dpi));
    font.lfWeight = 400;
    font.lfCharSet = GB2312_CHARSET;
    return gdi.createFontIndirectW(&font);
}

// The stock DEFAULT_GUI_FONT is made once for the system DPI; a monitor of another DPI gets its copy rescaled.
HFONT CreateButtonFont(UINT dpi) {
    const UINT systemDpi = SystemDpi();
    // Null is no failure here: FontFor then hands out the stock font, which already fits this DPI.
    if (dpi == systemDpi) return nullptr;
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return nullptr;
    // A height of -12 made for 96 DPI becomes -18 at 144. A width of 0 stays 0, which leaves the
    // width to the font mapper.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
    font.lfWidth = MulDiv(font.lfWidth, static_cast<int>(dpi), static_cast<int>(systemDpi));
    return gdi.createFontIndirectW(&font);
}

// Controls and timers share one run of ids from here up. They must fit in 16 bits, since
// WM_COMMAND returns the id in a low word.
constexpr int firstControlId = 1000;

}  // namespace

std::unique_ptr<Form> Form::Load(const FormDescription& description, HINSTANCE module) {
    if (!RegisterClasses(module, &Form::WindowProc)) return nullptr;
    std::unique_ptr<Form> form(new Form);
    // Copied before the window is created, because creation already sends messages to Handle. The
    // description itself need not outlive Load.
    form->bindings_ = description.bindings;
    form->modalLoop_ = description.modalLoop;
    form->destroyed_ = description.destroyed;
    // Centred on the primary monitor, so sized for its DPI; should Windows put it elsewhere, it is resized.
    form->dpi_ = DpiOfPrimaryMonitor();
    const automation::Scale scale = ScaleFor(form->dpi_);
    const int width = automation::ScaleLength(description.outerWidth, scale);
    const int height = automation::ScaleLength(description.outerHeight, scale);
    // On a 1920 x 1080 screen at 96 DPI, a 379 x 473 window goes to left 770, top 303.
    const int left = (ScreenWidth() - width) / 2;
    const int top = (ScreenHeight() - height) / 2;
    // WS_VISIBLE is left out so that the window appears only once its controls exist.
    // WS_CLIPCHILDREN keeps the frame's background from painting over them.
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    form->window_ = gdi.createWindowExW(0, formClass, WideFromGbk(description.caption).c_str(), style, left, top,
                                        width, height, nullptr, nullptr, module, form.get());
    if (!form->window_) return nullptr;
    if (const UINT dpi = DpiOfWindow(form->window_); dpi != form->dpi_) {
        form->dpi_ = dpi;
        SetWindowPos(form->window_, nullptr, 0, 0, automation::ScaleLength(description.outerWidth, ScaleFor(dpi)),
                     automation::ScaleLength(description.outerHeight, ScaleFor(dpi)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Comes after the DPI is settled and before the controls, which are given their fonts as they
    // are made. Only the label font is checked below, as a null button font has a fallback.
    form->MakeFonts();
    if (!form->labelFont_) return nullptr;
    int id = firstControlId;
    for (const ControlDescription& control : description.controls) {
        if (!form->CreateControl(control, module, id++)) return nullptr;
    }
    ShowWindow(form->window_, SW_SHOWNORMAL);
    UpdateWindow(form->window_);
    return form;
}

Form::~Form() {
    timers_.clear();
    // After WM_DESTROY window_ is null, so a window the user closed is not destroyed again.
    if (window_ && IsWindow(window_)) {
        // Detaches the Form first: WM_DESTROY then goes to DefWindowProcW, so neither destroyed_
        // nor PostQuitMessage runs. This also holds when Load gives up halfway.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        gdi.destroyWindow(window_);
    }
}

bool Form::CreateControl(const ControlDescription& control, HINSTANCE module, int id) {
    names_[id] = control.name;
    if (control.kind == ControlKind::Timer) {
        // A timer has no child window and its rectangle goes unused; its id comes back in WM_TIMER
        // and is looked up in names_.
        auto timer = std::make_unique<WindowTimer>(window_, static_cast<UINT_PTR>(id));
        timer->SetPeriod(control.periodMs);
        timers_[control.name] = std::move(timer);
        return true;
    }
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    HBITMAP picture = nullptr;
    switch (control.kind) {
        case ControlKind::Button:
            windowClass = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
            break;
        case ControlKind::Label:
            style |= SS_NOPREFIX | (control.singleLine ? SS_LEFTNOWORDWRAP | SS_CENTERIMAGE : SS_LEFT);
            break;
        case ControlKind::PictureBox: {
            windowClass = pictureClass;
            auto image = LoadPngResource(module, control.pictureResource);
            if (!image) return false;
            // Transparency is blended into the button face colour once, so painting needs no
            // alpha.
            picture = BlendOver(*image, GetSysColor(COLOR_BTNFACE));
            if (!picture) return false;
            // pictures_ takes ownership before the window is created, so a failure below does not
            // leak the bitmap; the child keeps only the raw handle.
            pictures_.emplace_back(picture);
            break;
        }
        case ControlKind::Timer: break;
    }
    const RECT place = ScaledRect(control, dpi_);
    // For a child window the menu argument carries the control id.
    HWND child = gdi.createWindowExW(0, windowClass, WideFromGbk(control.text).c_str(), style, place.left, place.top,
                                     place.right - place.left, place.bottom - place.top, window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
    if (!child) return false;
    placed_.emplace_back(child, control);
    if (picture) {
        SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(picture));
        InvalidateRect(child, nullptr, TRUE);
    }
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.kind)), FALSE);
    controls_[control.name] = child;
    return true;
}

void Form::MakeFonts() {
    labelFont_.reset(CreateLabelFont(dpi_));
    buttonFont_.reset(CreateButtonFont(dpi_));
}

HGDIOBJ Form::FontFor(ControlKind kind) const {
    if (kind == ControlKind::Label) return labelFont_.get();
    // The caller only borrows the result, which may be a stock object and must not be deleted.
    return buttonFont_ ? static_cast<HGDIOBJ>(buttonFont_.get()) : GetStockObject(DEFAULT_GUI_FONT);
}

void Form::OnDpiChanged(UINT dpi, const RECT& suggested) {
    if (dpi == 0 || dpi == dpi_) return;
    dpi_ = dpi;
    UniqueFont oldLabelFont = std::move(labelFont_);
    UniqueFont oldButtonFont = std::move(buttonFont_);
    MakeFonts();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The picture needs no new bitmap: PaintPicture asks for the box's DPI at each paint.
    for (const auto& [child, control] : placed_) {
        const RECT place = ScaledRect(control, dpi_);
        // Neither the move nor the font change redraws; the single RedrawWindow below paints
        // everything once.
        MoveWindow(child, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.kind)), FALSE);
    }
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

HWND Form::Control(const std::string& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

WindowTimer* Form::Timer(const std::string& name) const {
    // The form owns the timer, and WM_DESTROY deletes it; a caller that keeps the pointer must
    // drop it when destroyed_ is called.
    const auto it = timers_.find(name);
    return it == timers_.end() ? nullptr : it->second.get();
}

void Form::Fire(const std::string& control) const {
    // Runs every binding of that name in the order given; a name without one does nothing.
    for (const EventBinding& binding : bindings_) {
        if (binding.control == control && binding.handler) binding.handler();
    }
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creation passes the Form as its parameter, and this is where it is attached. Messages that
    // come earlier find null below and get default handling.
    if (message == WM_NCCREATE) {
        auto* creating = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    return form->Handle(window, message, wParam, lParam);
}

LRESULT Form::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                const auto it = names_.find(LOWORD(wParam));
                if (it != names_.end()) Fire(it->second);
                return 0;
            }
            break;
        case WM_TIMER: {
            const auto it = names_.find(static_cast<int>(wParam));
            if (it != names_.end()) Fire(it->second);
            return 0;
        }
        // These cases break rather than return, so DefWindowProcW still does its own part.
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
            if (modalLoop_) modalLoop_(true);
            break;
        case WM_EXITMENULOOP:
        case WM_EXITSIZEMOVE:
            if (modalLoop_) modalLoop_(false);
            break;
        // Windows uses the low four bits of the command itself: dragging a border can send 0xF008,
        // which masks to SC_SIZE (0xF000).
        case WM_SYSCOMMAND:
            // A fixed frame: no size change, whoever asks (a caption double-click, a script, a tool).
            if ((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_SIZE) return 0;
            break;
        case WM_CTLCOLORSTATIC: {
            // Labels: black text, transparent background over the button face.
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkMode(dc, TRANSPARENT);
            // A system brush, owned by Windows and not to be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        // A zero wParam means the session is not ending after all, so the exit routines are not
        // run.
        case WM_ENDSESSION:
            // Windows ends the process right after this answer when the user logs off or shuts down.
            if (wParam) RunExitRoutines();
            return 0;
        case WM_DESTROY:
            // The timer dies with its window; the last window of the program ends the message loop.
            if (destroyed_) destroyed_();
            // The order matters: destroyed_ has just let its owner drop the timer pointer.
            // Clearing window_ and the user data then keeps ~Form and later messages away from the
            // dying window.
            timers_.clear();
            window_ = nullptr;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vesk
