// The guards around play: our window kept off the table's points, each press made only on the game, the
// game's rights and the locked screen told apart, the system kept awake while the tool plays.
#pragma once
#include <windows.h>

#include <cstdint>

#include "automation/core/PlayStatus.h"
#include "runtime/core/Bytes.h"

namespace vesk::automation {

// Moves our main window `own` off the probe and both click spots of `view` (the plain screen points without a
// table): beside the table, else into a corner of its monitor's work area, else minimised. Any thread: from
// another than the window's own the move is posted, so that it cannot wait on a busy main thread.
void ClearOwnWindow(HWND own, HWND view);

enum class PressVerdict : std::uint8_t { Press, Locked, Blocked };
struct PressCheck {
    PressVerdict verdict = PressVerdict::Press;
    Text inTheWay;  // Blocked: the top-level window under the point, by title or else by class (GBK)
};
// Whether a press at the screen point `at` would reach the game, looked at right before it. `gameProcess`:
// the process of the table found at the start; 0 when none was found, and then any "VeskGameFrameClass"
// window is the game's.
PressCheck CheckPress(POINT at, DWORD gameProcess);

// The input desktop is not the user's: the screen is locked or a secure desktop (an elevation prompt) shows.
bool ScreenLocked();
// Whether the table's process runs at a higher integrity level than ours, or will not say. NotHigher without a
// table.
ProcessRights TableRights(HWND view);

// Asks Windows to keep the system and the display on, or lets them sleep again. The state belongs to the
// thread that asks for it.
void AskToStayAwake(bool on);

// Test seam: the Windows calls behind the guards. A null member stands for the Windows call itself.
struct GuardCalls {
    bool (*inputDesktopIsUsers)() = nullptr;
    ProcessRights (*processRights)(DWORD processId) = nullptr;
    EXECUTION_STATE(WINAPI* setExecutionState)(EXECUTION_STATE) = nullptr;
};
// Returns the calls in use before.
GuardCalls SetGuardCalls(const GuardCalls& calls);
// The Windows calls themselves, for tests that look at the real desktop and processes.
bool WindowsInputDesktopIsUsers();
ProcessRights WindowsProcessRights(DWORD processId);

}  // namespace vesk::automation
