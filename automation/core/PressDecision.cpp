// Ticks wrap after 49.7 days, so every comparison is a signed difference, never a plain "<".
#include "automation/core/PressDecision.h"

namespace vesk::automation {

namespace {

std::int32_t Since(std::uint32_t later, std::uint32_t earlier) {
    return static_cast<std::int32_t>(later - earlier);
}

}  // namespace

bool InputSince(std::uint32_t ownTick, std::uint32_t lastInputTick) {
    return Since(lastInputTick, ownTick) > static_cast<std::int32_t>(ownInputEcho);
}

bool PlayerActive(std::uint32_t now, std::uint32_t ownTick, std::uint32_t lastInputTick) {
    return InputSince(ownTick, lastInputTick) && Since(now, lastInputTick) < static_cast<std::int32_t>(yieldAfterInput);
}

PressVerdict DecidePress(const PressLook& look) {
    if (!look.runCurrent) return PressVerdict::Stopped;
    if (look.modalLoopOpen) return PressVerdict::ModalLoop;
    if (!look.inputDesktopIsUsers) return PressVerdict::Locked;
    if (look.cursor.x != look.aimed.x || look.cursor.y != look.aimed.y) return PressVerdict::CursorMoved;
    if (InputSince(look.ownMoveTick, look.lastInputTick)) return PressVerdict::PlayerInput;
    if (!look.onTable) return PressVerdict::Blocked;
    return PressVerdict::Press;
}

}  // namespace vesk::automation
