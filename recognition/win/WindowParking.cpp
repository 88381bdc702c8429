// Parking and restoring windows.
#include "recognition/win/WindowParking.h"

namespace vesk::recognition {

bool ParkOrRestoreWindow(HWND, bool) { return false; }

}  // namespace vesk::recognition
