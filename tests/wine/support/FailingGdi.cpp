// The failing stand-in for the GDI table. Function pointers carry no context, so the one active stand-in
// keeps its record in this file's state; the tests install one at a time, on one thread.
#include "tests/wine/support/FailingGdi.h"

#include <algorithm>
#include <map>
#include <set>

#include "runtime/win/GdiCalls.h"

namespace vesk::test {
namespace {

// `saved` and `ours` move together: a recorded selection adds one entry to both lists of its DC,
// and undoing it takes one off each.
struct Record {
    int failAt = 0;
    std::string failName;
    int calls = 0;
    std::string failed;
    int made = 0, released = 0;
    std::multiset<const void*> live;             // objects made and not yet released
    std::map<HDC, std::vector<HGDIOBJ>> saved;   // per DC: what each selection replaced, to tell a select-back
    std::map<HDC, std::vector<HGDIOBJ>> ours;    // per DC: the objects selected in, in order
    std::map<HWND, HWND> parents;                // windows made, with their parents
    std::vector<HWND> windows;
    std::vector<std::string> log, problems;
};

Record state;
const GdiCalls real = RealGdiCalls();

// Counts the call; true when this is the one to fail.
bool Fails(const char* name) {
    // The count goes up first, so `failAt` 3 fails the third call, and 0 matches none because the
    // count is at least 1 by then. Matching by name needs `failed` to be empty, so later calls of
    // that name go through; an empty `failName` equals no call's name.
    const bool fail = ++state.calls == state.failAt || (state.failed.empty() && state.failName == name);
    if (fail) state.failed = name;
    state.log.push_back(fail ? std::string("!") + name : std::string(name));
    return fail;
}
// Logs a call that cannot be made to fail, without counting it, so that releases do not shift the
// numbers `failAt` refers to.
void Note(const char* name) { state.log.push_back(name); }

// Takes a handle just obtained from Windows into the books and hands it on; a null one, from a
// call that really failed, is not counted as made.
template <class T>
T Made(T object) {
    if (object) {
        ++state.made;
        state.live.insert(object);
    }
    return object;
}

void Release(const void* object, const char* name) {
    if (const auto it = state.live.find(object); it != state.live.end()) {
        // Erasing through the iterator drops one entry only: Windows may hand out the same DC
        // handle twice, and erasing by value would forget both.
        state.live.erase(it);
        ++state.released;
        return;
    }
    state.problems.push_back(std::string(name) + " of an object not held");
}

bool SelectedSomewhere(HGDIOBJ object) {
    for (const auto& [dc, objects] : state.ours)
        if (std::find(objects.begin(), objects.end(), object) != objects.end()) return true;
    return false;
}

HDC WINAPI GetDcStandIn(HWND window) { return Fails("GetDC") ? nullptr : Made(real.getDC(window)); }
int WINAPI ReleaseDcStandIn(HWND window, HDC dc) {
    Note("ReleaseDC");
    Release(dc, "ReleaseDC");
    return real.releaseDC(window, dc);
}
HDC WINAPI CreateCompatibleDcStandIn(HDC dc) {
    return Fails("CreateCompatibleDC") ? nullptr : Made(real.createCompatibleDC(dc));
}
BOOL WINAPI DeleteDcStandIn(HDC dc) {
    Note("DeleteDC");
    if (!state.ours[dc].empty()) state.problems.push_back("DeleteDC with an object still selected");
    // Both lists go with the DC, since Windows can give a later DC the same handle value and it
    // must start with nothing selected.
    state.ours.erase(dc);
    state.saved.erase(dc);
    Release(dc, "DeleteDC");
    return real.deleteDC(dc);
}
HBITMAP WINAPI CreateDibSectionStandIn(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                       DWORD offset) {
    return Fails("CreateDIBSection") ? nullptr : Made(real.createDIBSection(dc, info, usage, bits, section, offset));
}
HBITMAP WINAPI CreateCompatibleBitmapStandIn(HDC dc, int width, int height) {
    return Fails("CreateCompatibleBitmap") ? nullptr : Made(real.createCompatibleBitmap(dc, width, height));
}
HFONT WINAPI CreateFontIndirectStandIn(const LOGFONTW* font) {
    return Fails("CreateFontIndirectW") ? nullptr : Made(real.createFontIndirectW(font));
}
BOOL WINAPI DeleteObjectStandIn(HGDIOBJ object) {
    Note("DeleteObject");
    if (SelectedSomewhere(object)) state.problems.push_back("DeleteObject of an object still selected");
    Release(object, "DeleteObject");
    return real.deleteObject(object);
}
// Tells a new selection from a select-back by comparing with the last object replaced. Putting
// font F where S was leaves `saved` as [S] and `ours` as [F]; selecting S again pops both and is
// not counted. Only the end of the list is compared, so several selections must be undone in
// reverse order to be recognised.
HGDIOBJ WINAPI SelectObjectStandIn(HDC dc, HGDIOBJ object) {
    std::vector<HGDIOBJ>& saved = state.saved[dc];
    if (!saved.empty() && saved.back() == object) {
        // Selecting back what a selection replaced undoes it; it cannot be refused.
        Note("SelectObject");
        saved.pop_back();
        if (!state.ours[dc].empty()) state.ours[dc].pop_back();
        return real.selectObject(dc, object);
    }
    if (Fails("SelectObject")) return nullptr;
    HGDIOBJ previous = real.selectObject(dc, object);
    if (previous && previous != HGDI_ERROR) {
        saved.push_back(previous);
        state.ours[dc].push_back(object);
    }
    return previous;
}
int WINAPI GetObjectAStandIn(HANDLE object, int size, void* out) {
    return Fails("GetObjectA") ? 0 : real.getObjectA(object, size, out);
}
int WINAPI GetObjectWStandIn(HANDLE object, int size, void* out) {
    return Fails("GetObjectW") ? 0 : real.getObjectW(object, size, out);
}
BOOL WINAPI BitBltStandIn(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop) {
    return Fails("BitBlt") ? FALSE : real.bitBlt(dc, x, y, w, h, source, sx, sy, rop);
}
BOOL WINAPI PatBltStandIn(HDC dc, int x, int y, int w, int h, DWORD rop) {
    return Fails("PatBlt") ? FALSE : real.patBlt(dc, x, y, w, h, rop);
}
int WINAPI GetDiBitsStandIn(HDC dc, HBITMAP bitmap, UINT first, UINT count, void* bits, BITMAPINFO* info,
                            UINT usage) {
    return Fails("GetDIBits") ? 0 : real.getDIBits(dc, bitmap, first, count, bits, info, usage);
}
BOOL WINAPI PrintWindowStandIn(HWND window, HDC dc, UINT flags) {
    return Fails("PrintWindow") ? FALSE : real.printWindow(window, dc, flags);
}
int WINAPI SetBkModeStandIn(HDC dc, int mode) { return Fails("SetBkMode") ? 0 : real.setBkMode(dc, mode); }
COLORREF WINAPI SetTextColorStandIn(HDC dc, COLORREF color) {
    return Fails("SetTextColor") ? CLR_INVALID : real.setTextColor(dc, color);
}
BOOL WINAPI TextOutStandIn(HDC dc, int x, int y, const wchar_t* text, int length) {
    return Fails("TextOutW") ? FALSE : real.textOutW(dc, x, y, text, length);
}
// A class counts as a call that can fail but not as an object made, so registering one adds
// nothing to release.
ATOM WINAPI RegisterClassExStandIn(const WNDCLASSEXW* windowClass) {
    return Fails("RegisterClassExW") ? 0 : real.registerClassExW(windowClass);
}
HWND WINAPI CreateWindowExStandIn(DWORD exStyle, const wchar_t* windowClass, const wchar_t* name, DWORD style, int x,
                                  int y, int w, int h, HWND parent, HMENU menu, HINSTANCE module, void* parameter) {
    if (Fails("CreateWindowExW")) return nullptr;
    HWND window = real.createWindowExW(exStyle, windowClass, name, style, x, y, w, h, parent, menu, module, parameter);
    if (window) {
        state.parents[window] = parent;
        state.windows.push_back(window);
    }
    return Made(window);
}
// Windows destroys children along with their parent without a call through the table, so they are
// booked here, children first. Those already destroyed are no longer in `live` and are skipped:
// with A gone, destroying the parent of A and B adds two to `released`, for B and the parent.
// Release changes `live` but not `parents`, so the loops over the map stay valid through the
// recursion.
void ReleaseWindowAndChildren(HWND window) {
    for (const auto& [child, parent] : state.parents)
        if (parent == window && state.live.count(child)) ReleaseWindowAndChildren(child);
    Release(window, "DestroyWindow");
}
BOOL WINAPI DestroyWindowStandIn(HWND window) {
    Note("DestroyWindow");
    ReleaseWindowAndChildren(window);
    return real.destroyWindow(window);
}

}  // namespace

FailingGdi::FailingGdi(int failAt) {
    state = Record{};
    state.failAt = failAt;
    gdi.getDC = GetDcStandIn;
    gdi.releaseDC = ReleaseDcStandIn;
    gdi.createCompatibleDC = CreateCompatibleDcStandIn;
    gdi.deleteDC = DeleteDcStandIn;
    gdi.createDIBSection = CreateDibSectionStandIn;
    gdi.createCompatibleBitmap = CreateCompatibleBitmapStandIn;
    gdi.createFontIndirectW = CreateFontIndirectStandIn;
    gdi.deleteObject = DeleteObjectStandIn;
    gdi.selectObject = SelectObjectStandIn;
    gdi.getObjectA = GetObjectAStandIn;
    gdi.getObjectW = GetObjectWStandIn;
    gdi.bitBlt = BitBltStandIn;
    gdi.patBlt = PatBltStandIn;
    gdi.getDIBits = GetDiBitsStandIn;
    gdi.printWindow = PrintWindowStandIn;
    gdi.setBkMode = SetBkModeStandIn;
    gdi.setTextColor = SetTextColorStandIn;
    gdi.textOutW = TextOutStandIn;
    gdi.registerClassExW = RegisterClassExStandIn;
    gdi.createWindowExW = CreateWindowExStandIn;
    gdi.destroyWindow = DestroyWindowStandIn;
}

// The name is set after the delegated constructor has run, which would otherwise wipe it; with
// `failAt` 0 the name alone decides.
FailingGdi::FailingGdi(const std::string& failName) : FailingGdi(0) { state.failName = failName; }

// Puts back every entry at once by copying the whole table.
FailingGdi::~FailingGdi() { gdi = real; }

int FailingGdi::Calls() const { return state.calls; }
std::string FailingGdi::Failed() const { return state.failed; }
int FailingGdi::Made() const { return state.made; }
int FailingGdi::Released() const { return state.released; }
std::vector<std::string> FailingGdi::Log() const { return state.log; }
std::vector<std::string> FailingGdi::Problems() const { return state.problems; }
// Includes windows destroyed since, as the list only grows.
std::vector<HWND> FailingGdi::Windows() const { return state.windows; }

}  // namespace vesk::test
