// The main window as a user sees it: caption, frame, controls, fonts, picture, timer and event bindings.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "contact.h"
#include "automation/win/Play.h"
#include "recognition/core/ParkedWindowRegistry.h"
#include "recognition/Recognizer.h"
#include "runtime/win/TextConvert.h"
#include "harness/WineTest.h"

namespace vesk {
namespace {

// Each test gets a freshly loaded main form, wired to its own play and driven through real window
// messages. The play is declared before the form, so even without the explicit resets below it
// would outlive the form.
class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        // The recognizer is a global owned by the fixture: made before the play that may need it,
        // and deleted only after the workers have been waited for.
        recognizer = new 识图1类;
        play = std::make_unique<automation::Play>();
        form = Form::Load(MainFormDescription(*play), GetModuleHandleW(nullptr));
        // A failed load ends SetUp here, before the timer is taken from a null form. googletest
        // then skips the test body but still runs TearDown.
        ASSERT_NE(form, nullptr);
        play->AttachTimer(form->Timer("时钟1"));
        test::PumpFor(200);
    }
    // The order matters: the play ends first, then lets go of the timer, and only then does the
    // form go. The recognizer is deleted last, after the wait, because a worker still running
    // could be using it.
    void TearDown() override {
        if (!play) return;  // skipped before it was set up
        play->End();
        // The play holds a plain pointer to a timer that it got from the form, so the pointer is
        // cleared before the form is destroyed.
        play->AttachTimer(nullptr);
        form.reset();
        play.reset();
        automation::WaitForWorkers(2000);
        MSG msg;
        // A quit message left in this thread's queue would end a message loop of the next test.
        // The filter takes WM_QUIT alone and leaves other messages where they are.
        PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        delete recognizer;
        recognizer = nullptr;
    }
    // Reads at most 1023 characters and cuts longer texts there. A window without text gives an
    // empty string.
    static std::wstring TextOf(HWND window) {
        wchar_t text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return text;
    }
    RECT ClientRectOf(HWND child) const {
        RECT r;
        GetWindowRect(child, &r);
        // A RECT has the layout of two POINTs, so the count of 2 converts both corners in one
        // call, from screen to client coordinates of the form.
        MapWindowPoints(HWND_DESKTOP, form->Window(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    std::unique_ptr<automation::Play> play;
    std::unique_ptr<Form> form;
};

TEST_F(MainWindow, CaptionSizeAndCentredPosition) {
    EXPECT_EQ(TextOf(form->Window()), L"Vesk棋牌挂机辅助V1.0   永久免费");
    RECT outer;
    // The window rectangle includes caption and frame, so 379 x 473 is the outer size, not the
    // client area.
    GetWindowRect(form->Window(), &outer);
    // 1024 x 768: ((1024 - 379) / 2, (768 - 473) / 2)
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 379) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 473) / 2);
    EXPECT_EQ(outer.right - outer.left, 379);
    EXPECT_EQ(outer.bottom - outer.top, 473);
    // On this screen the halves are rounded down: 645 / 2 gives 322 and 295 / 2 gives 147. The
    // literal values check the formula above independently of its own arithmetic.
    if (GetSystemMetrics(SM_CXSCREEN) == 1024 && GetSystemMetrics(SM_CYSCREEN) == 768) {
        EXPECT_EQ(outer.left, 322);
        EXPECT_EQ(outer.top, 147);
    }
}

TEST_F(MainWindow, FixedFrameWithMinimiseAndCloseOnly) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form->Window(), GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(form->Window(), GWL_EXSTYLE));
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. Comparing with the whole mask
    // keeps a window with a mere border from passing.
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // The system adds WS_EX_WINDOWEDGE by itself to a window with a caption, so that bit is masked
    // out before the rest is compared with zero.
    EXPECT_EQ(exStyle & ~static_cast<DWORD>(WS_EX_WINDOWEDGE), 0u) << "no extended styles of our own";
    EXPECT_EQ(GetMenu(form->Window()), nullptr);
    // A class background may be a system colour index plus one in place of a brush handle, so the
    // expected value is a small number cast to HBRUSH.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(form->Window(), GCLP_HBRBACKGROUND)),
              reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

    RECT before, after;
    GetWindowRect(form->Window(), &before);
    // The command goes straight to the window, past the absent maximise box: the window itself has
    // to refuse it, not just offer no button for it.
    SendMessageW(form->Window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    test::PumpFor(100);
    GetWindowRect(form->Window(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "cannot be maximised";
    // The right and bottom of a RECT lie just outside the window, so one is taken from each to hit
    // the last pixel of the corner. On a sizable frame that pixel would answer HTBOTTOMRIGHT.
    EXPECT_EQ(SendMessageW(form->Window(), WM_NCHITTEST, 0, MAKELPARAM(before.right - 1, before.bottom - 1)) == HTBOTTOMRIGHT,
              false)
        << "edges do not resize";
}

TEST_F(MainWindow, ControlsInStoredOrderAtTheirPlacesWithTheirTexts) {
    struct Expected {
        const wchar_t* windowClass;
        RECT rect;
        std::wstring text;
    };
    // Rectangles are left, top, right, bottom in client coordinates, not sizes: {23, 9, 111, 49}
    // is a button of 88 x 40. The long text is taken from the form description at the same index,
    // 2, so the entries here must keep the description's order.
    const std::vector<Expected> expected{
        {L"Static", {112, 248, 256, 272}, L"扫二维码加作者微信"},
        {L"VeskAutoPlayPicture", {108, 280, 260, 416}, L""},
        {L"Static", {8, 65, 368, 235}, WideFromGbk(MainFormDescription(*play).controls[2].text)},
        {L"Button", {23, 9, 111, 49}, L"窗口固定"},
        {L"Button", {272, 8, 360, 48}, L"结束挂机"},
        {L"Button", {144, 8, 232, 48}, L"开始挂机"},
    };
    std::vector<HWND> children;
    // GW_CHILD gives the child at the top of the z-order and GW_HWNDNEXT goes down from there, so
    // the index in this list is the place in the z-order. A control created in another order fails
    // even at the right position.
    for (HWND c = GetWindow(form->Window(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    // Fatal on purpose: the loop and the look at children[2] below index both lists by the same
    // numbers.
    ASSERT_EQ(children.size(), expected.size()) << "the timer is not a window";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        wchar_t windowClass[64] = {};
        GetClassNameW(children[i], windowClass, 64);
        // Window class names are compared without regard to case, as the system itself does, so
        // "Static" and "STATIC" count as one class.
        EXPECT_EQ(lstrcmpiW(windowClass, expected[i].windowClass), 0) << windowClass;
        const RECT r = ClientRectOf(children[i]);
        EXPECT_TRUE(EqualRect(&r, &expected[i].rect)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(TextOf(children[i]), expected[i].text);
        EXPECT_TRUE(IsWindowVisible(children[i]));
    }
    const std::wstring instructions = TextOf(children[2]);
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test. The line breaks are part of the expected text.
    EXPECT_EQ(instructions.rfind(L"说明：\r\n1、本工具永久免费使用。\r\n", 0), 0u);
    EXPECT_NE(instructions.find(L"\r\n4、使用方法：登录游戏，点击窗口固定，进入百人牛牛，然后点击挂机即可。\r\n"), std::wstring::npos);
    // The account is a build option (VESK_CONTACT_ACCOUNT, （发布者未填写） unless the build names another).
    const std::wstring ending = L"请加作者微信，微信号：" + WideFromGbk(VESK_CONTACT_ACCOUNT);
    // The min keeps the subtraction from wrapping round when the text is shorter than the ending.
    // The whole text is then compared and the check fails with both strings shown.
    EXPECT_EQ(instructions.substr(instructions.size() - std::min(instructions.size(), ending.size())), ending);
}

TEST_F(MainWindow, ButtonsAndLabelsHaveTheirStylesAndFonts) {
    for (const char* name : {"按钮1", "按钮2", "按钮3"}) {
        HWND button = form->Control(name);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
        // The low four bits hold the button type as a number, and BS_PUSHBUTTON is 0, so it can be
        // tested only by comparing the masked value. A default button would give 1.
        EXPECT_EQ(style & 0x0F, static_cast<DWORD>(BS_PUSHBUTTON)) << "not a default button";
        // BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER likewise BS_TOP and
        // BS_BOTTOM. Only equality with the full mask tells centred from aligned to one side.
        EXPECT_EQ(style & BS_CENTER, static_cast<DWORD>(BS_CENTER));
        EXPECT_EQ(style & BS_VCENTER, static_cast<DWORD>(BS_VCENTER));
        EXPECT_TRUE(style & BS_MULTILINE);
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_TRUE(IsWindowEnabled(button));
        // The stock font has one handle in the process, so comparing handles is enough here. The
        // labels' font is a created one and is compared by its properties instead.
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
    }
    for (const char* name : {"标签1", "标签2"}) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Control(name), WM_GETFONT, 0, 0)), sizeof font, &font);
        // A negative height asks for characters 16 pixels high, without the internal leading that
        // a positive height would include. The empty face name below leaves the choice of face to
        // the font mapper, which goes by the character set and the other fields.
        EXPECT_EQ(font.lfHeight, -16);
        EXPECT_EQ(font.lfWeight, 400);
        EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);
        EXPECT_EQ(font.lfFaceName[0], L'\0');
        EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
    }
    EXPECT_TRUE(GetWindowLongPtrW(form->Control("标签2"), GWL_STYLE) & SS_CENTERIMAGE) << "one line, centred vertically";
}

// Reads what is really on the screen, including any window that covers the form, so callers must
// have the form on top and painted first.
COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST_F(MainWindow, PictureIsDrawnUnscaledAtTheTopLeftOfTheBox) {
    // Raised above other windows without moving or resizing, as the pixels are read from the
    // screen and not from the form. The redraw then paints the form and its children at once
    // instead of when the queue is next empty.
    SetWindowPos(form->Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(form->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::PumpFor(200);
    POINT box{0, 0};
    ClientToScreen(form->Control("图片框1"), &box);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The picture is 139 x 129 in a box of 152 x 136. Each second pixel both ways gives 70 x 65 =
    // 4550 samples, of which more than 3300 must differ, so transparent parts and stray pixels in
    // the button's colour are allowed for.
    int differing = 0;
    for (int y = 0; y < 129; y += 2) {
        for (int x = 0; x < 139; x += 2) differing += ScreenPixel(box.x + x, box.y + y) != face;
    }
    EXPECT_GT(differing, 60 * 55) << "most of the picture differs from the button face";
    EXPECT_EQ(ScreenPixel(box.x, box.y), face) << "the rounded corner is transparent";
    // The strip to the right of the picture, and then the one below it, must show the plain button
    // face. A picture stretched to the box or centred in it would reach into them. ASSERT stops at
    // the first wrong pixel, so one shift does not print hundreds of failures.
    for (int y = 0; y < 136; y += 3) {
        for (int x = 139; x < 152; ++x) ASSERT_EQ(ScreenPixel(box.x + x, box.y + y), face) << x << "," << y;
    }
    for (int y = 129; y < 136; ++y) {
        for (int x = 0; x < 152; x += 3) ASSERT_EQ(ScreenPixel(box.x + x, box.y + y), face) << x << "," << y;
    }
}

TEST_F(MainWindow, TimerStartsStoppedAndTheStartButtonGivesItTwoSecondsOnce) {
    WindowTimer* timer = form->Timer("时钟1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Period(), 0);
    // BM_CLICK is sent, not posted, so the button's handler has run by the time the call returns
    // and the period can be read without pumping messages.
    SendMessageW(form->Control("按钮1"), BM_CLICK, 0, 0);
    EXPECT_EQ(timer->Period(), 2000);
    ASSERT_NE(play->CurrentRun(), nullptr);
    // The worker's handle is read right after the click, so the first start must have stored it
    // before its handler returned and not on a later timer tick.
    HANDLE first = play->CurrentRun()->workerThread.load();
    EXPECT_NE(first, nullptr);
    SendMessageW(form->Control("按钮1"), BM_CLICK, 0, 0);
    EXPECT_EQ(timer->Period(), 2000);
    // The second start's check goes to the first worker while it lives, else to a new one.
    const HANDLE kept = play->CurrentRun()->workerThread.load();
    ASSERT_NE(kept, nullptr);
    // A wait of zero only probes the handle: a running thread gives a timeout and an ended one is
    // signalled, and both pass. A handle that was closed or never valid gives WAIT_FAILED.
    EXPECT_NE(WaitForSingleObject(kept, 0), WAIT_FAILED) << "the handle kept is no thread's";
}

// The period goes 0, 2000, 0, 2000 on one timer object, whose pointer is taken once. The last
// start shows that a stop leaves the timer usable.
TEST_F(MainWindow, StopButtonStopsTheTimerAndAStartGivesItItsPeriodAgain) {
    WindowTimer* timer = form->Timer("时钟1");
    ASSERT_NE(timer, nullptr);
    SendMessageW(form->Control("按钮2"), BM_CLICK, 0, 0);
    EXPECT_EQ(timer->Period(), 0) << "a stop before any start";
    SendMessageW(form->Control("按钮1"), BM_CLICK, 0, 0);
    EXPECT_EQ(timer->Period(), 2000);
    SendMessageW(form->Control("按钮2"), BM_CLICK, 0, 0);
    EXPECT_EQ(timer->Period(), 0);
    SendMessageW(form->Control("按钮1"), BM_CLICK, 0, 0);
    EXPECT_EQ(timer->Period(), 2000);
}

// Returns a resource's raw bytes in a string, or an empty string if there is no such resource. The
// length comes from the resource's size and not from a terminator, so zero bytes inside, as in
// UTF-16 text, are kept.
std::string ResourceText(LPCWSTR type, int id) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return "";
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
}

// The test programs carry the program's own resource script, so its resources can be read here.
TEST(ProgramResources, ManifestDeclaresDpiAwarenessAndVisualStyles) {
    const std::string manifest = ResourceText(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, 1);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
    // The search is for one exact run of characters, so the manifest must keep the version
    // attribute right after the name, with a single space between them.
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // The checks above read only the text of the manifest. This one asks for the process's actual
    // state, which a manifest that is present but not applied would leave unchanged.
    EXPECT_TRUE(IsProcessDPIAware()) << "the loader applied the manifest";
}

TEST(ProgramResources, VersionAndIcon) {
    const std::string version = ResourceText(MAKEINTRESOURCEW(16) /* RT_VERSION */, 1);
    ASSERT_FALSE(version.empty());
    const std::u16string name = u"VeskAutoPlay.exe";
    // Version resources store their strings in UTF-16, while the resource is held as bytes. The
    // name is therefore looked for as its own bytes, 16 characters in 32 bytes.
    EXPECT_NE(version.find(std::string(reinterpret_cast<const char*>(name.data()), name.size() * 2)), std::string::npos);
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr);
}

// The handlers take no arguments, so they report through this global. Button and timer add to the
// same count, and the test zeroes it after the load.
int pressed = 0;
void CountPress() { ++pressed; }

TEST(FormBindings, ButtonClicksAndTimerTicksRunTheirHandlers) {
    // The timer's last value, 30, is its period, so unlike the main form's timer it ticks without
    // being started by anyone.
    FormDescription description{"t", 200, 200,
                                {{ControlKind::Button, "b", 0, 0, 50, 20, "b"},
                                 {ControlKind::Timer, "t", 0, 0, 0, 0, "", false, 0, 30}},
                                {{"b", CountPress}, {"t", CountPress}}};
    auto form = Form::Load(description, GetModuleHandleW(nullptr));
    ASSERT_NE(form, nullptr);
    pressed = 0;
    SendMessageW(form->Control("b"), BM_CLICK, 0, 0);
    // Checked before any messages are pumped, so that the count is the click's alone. In the 200
    // ms that follow, a period of 30 ms allows about six ticks; a total of 3 asks for only two of
    // them, which leaves room for a slow machine.
    EXPECT_EQ(pressed, 1);
    test::PumpFor(200);
    EXPECT_GE(pressed, 3) << "ticks of a timer that has a period";
    form.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST(FormBindings, MissingPictureFailsTheLoad) {
    // 4242 stands where a picture box names its picture, and no picture has that number. The load
    // must give null as a whole and not a form with an empty box.
    FormDescription description{"t", 200, 200, {{ControlKind::PictureBox, "p", 0, 0, 50, 20, "", false, 4242}}, {}};
    EXPECT_EQ(Form::Load(description, GetModuleHandleW(nullptr)), nullptr);
}

// The demo and the README's pictures run in a prefix set up like a Chinese Windows (VESK_WINDOWS_FONTS, see
// scripts/wine-run); app_window_test_windows_fonts runs these there. In the tests' own prefix they skip.
class WindowsFonts : public MainWindow {
protected:
    void SetUp() override {
        // With no buffer the call returns the size the value would need, and zero if the variable
        // is not set. GTEST_SKIP returns from here, so the base SetUp does not run and TearDown
        // finds no play.
        if (!GetEnvironmentVariableW(L"VESK_WINDOWS_FONTS", nullptr, 0)) GTEST_SKIP() << "not a Windows-like prefix";
        MainWindow::SetUp();
    }
    // Gives the name of the face the system picked for the font, which may differ from the one
    // asked for. The old font is selected back before the DC is released, and the font stays the
    // caller's.
    static std::wstring FaceOf(HFONT font) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return face;
    }
};

TEST_F(WindowsFonts, TheLabelsGetTheSongLikeFaceAndTheInstructionsFitTheirLabel) {
    HWND label = form->Control("标签1");
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    EXPECT_EQ(FaceOf(font), L"AR PL UMing CN") << "the face Windows takes for GB2312 without a name is 宋体";
    HDC dc = GetDC(label);
    // A fresh DC carries the system's default font, so the label's own must be selected or the
    // measurement would be for other glyphs.
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring text = TextOf(label);
    RECT bounds{0, 0, 360, 0};
    // DT_CALCRECT draws nothing: it keeps the width of 360 and extends the bottom to the height
    // the wrapped text needs. 360 and 170 are the label's size, 368 - 8 and 235 - 65 in the list
    // of controls.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    EXPECT_LE(bounds.bottom, 170) << "标签1 would cut its last lines";
}

// Wine reports a replaced face under the name asked for, so the fonts are told apart by their 'head' table.
std::vector<BYTE> HeadTableOf(const wchar_t* face, BYTE charset) {
    LOGFONTW wanted{};
    wanted.lfHeight = -16;
    wanted.lfCharSet = charset;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&wanted);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // 54 bytes is the full length of a 'head' table. It holds a checksum adjustment for the whole
    // font and its dates, so two different fonts hardly ever share the same bytes.
    std::vector<BYTE> head(54);
    // The tag is passed with its first letter in the lowest byte: 0x68 is 'h', and the value read
    // from its high end spells the name backwards.
    const DWORD got = GetFontData(dc, 0x64616568 /* 'head' */, 0, head.data(), static_cast<DWORD>(head.size()));
    // An error leaves the result empty, so callers must check for that before comparing: two
    // failed lookups would otherwise count as the same font.
    head.resize(got == GDI_ERROR ? 0 : got);
    // A font still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return head;
}

TEST_F(WindowsFonts, SongAndMarlettAreFoundByName) {
    const std::vector<BYTE> ming = HeadTableOf(L"AR PL UMing CN", GB2312_CHARSET);
    // Without this check the comparisons below could succeed with nothing found on either side.
    ASSERT_FALSE(ming.empty());
    EXPECT_EQ(HeadTableOf(L"宋体", GB2312_CHARSET), ming);
    EXPECT_EQ(HeadTableOf(L"SimSun", GB2312_CHARSET), ming);
    EXPECT_EQ(HeadTableOf(L"新宋体", GB2312_CHARSET), ming);
    // The caption buttons' symbols: Marlett itself, not a face that draws 0, 1 and r as letters.
    LOGFONTW marlett{};
    marlett.lfHeight = -16;
    marlett.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(marlett.lfFaceName, L"Marlett");
    HFONT font = CreateFontIndirectW(&marlett);
    EXPECT_EQ(FaceOf(font), L"Marlett");
    DeleteObject(font);
    EXPECT_NE(HeadTableOf(L"Marlett", DEFAULT_CHARSET), ming);
}

}  // namespace
}  // namespace vesk
