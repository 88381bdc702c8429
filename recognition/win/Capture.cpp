// Capture into BMP bytes.
#include "recognition/win/Capture.h"

namespace vesk::recognition {

Bytes CaptureScreenRegion(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::optional<HWND>) { return {}; }

Bytes CaptureWindowRegion(HWND, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool,
                          const std::function<std::int16_t()>&) {
    return {};
}

}  // namespace vesk::recognition
