// Text drawn over windows.
#include "recognition/win/TextOverlay.h"

namespace vesk::recognition {

void DrawTextOverlay(HWND, std::int32_t, std::int32_t, const Text&, const TextStyle&) {}

}  // namespace vesk::recognition
