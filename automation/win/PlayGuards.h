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

// What lies under the screen point `at`, looked at right before a press: whether its top-level window is
// `tableFrame` (the frame of the table found at the start or the pin; without one, any window of the game's
// frame class "VeskGameFrameClass"), and else that window's name (GBK: its title, or its class). A pop-up of
// the game's own, or another table of the same client, is not the table; nor is anything once it has closed.
struct PointSight {
    bool onTable = false;
    Text inTheWay;
};
PointSight LookAtPoint(POINT at, HWND tableFrame);
// Whether the screen point lies on a monitor: the cursor cannot be put anywhere else.
bool OnAScreen(POINT at);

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
