// Parking moves a top-level window just past the primary screen's bottom-right corner and remembers how to put
// it back; the list of parked windows is the module's, so parking and restoring must not run at the same time.
#include "recognition/win/WindowParking.h"

#include <cstdint>

#include "recognition/core/ParkedWindowRegistry.h"
#include "runtime/win/Runtime.h"

namespace vesk::recognition {
namespace {

// Window handles keep only 32 significant bits, which is how the list stores them.
std::int32_t HandleValue(HWND window) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window)); }
HWND WindowOf(std::int32_t handle) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle)); }

bool Park(HWND window) {
    if (parkedWindows->Find(HandleValue(window))) return false;
    ParkedWindowRecord record{};
    // A minimised window is restored first, so the place remembered is where it stands when it is shown.
    record.wasMinimized = IsIconic(window);
    if (record.wasMinimized) ShowWindow(window, SW_SHOWNORMAL);
    record.handle = HandleValue(window);
    // Shown while parked, so that it still renders itself for window capture.
    record.wasVisible = IsWindowVisible(window);
    if (!record.wasVisible) ShowWindow(window, SW_SHOWNORMAL);
    RECT rect{};
    GetWindowRect(window, &rect);
    record.left = rect.left;
    record.top = rect.top;
    parkedWindows->Append(record);
    MoveWindow(window, ScreenWidth(), ScreenHeight(), rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return true;
}

bool Unpark(HWND window) {
    const auto record = parkedWindows->Find(HandleValue(window));
    // The record goes even when its window has gone, so a destroyed window does not stay listed.
    if (record) parkedWindows->Remove(record->handle);
    if (!record || !IsWindow(WindowOf(record->handle))) return false;
    // The window keeps whatever size it was given while parked; only its place is put back.
    RECT rect{};
    GetWindowRect(window, &rect);
    MoveWindow(window, record->left, record->top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    if (!record->wasVisible) ShowWindow(window, SW_HIDE);
    if (record->wasMinimized) ShowWindow(window, SW_MINIMIZE);
    return true;
}

}  // namespace

bool ParkOrRestoreWindow(HWND window, bool restore) {
    // Without the list made at start-up there is nowhere to remember a window: refuse rather than lose it.
    if (!parkedWindows) return false;
    // Child windows and owned pop-ups move with their parent or owner; only top-level windows are parked.
    if (GetParent(window)) return false;
    return restore ? Unpark(window) : Park(window);
}

}  // namespace vesk::recognition
