#include "automation/core/PressDecision.h"

namespace vesk::automation {

namespace {

std::int32_t Since(std::uint32_t later, std::uint32_t earlier) {
    return static_cast<std::int32_t>(later - earlier);
}

}  // namespace

PressVerdict DecidePress(const PressLook& look) {
    if (!look.runCurrent) return PressVerdict::Stopped;
    if (look.modalLoopOpen) return PressVerdict::ModalLoop;
    if (!look.inputDesktopIsUsers) return PressVerdict::Locked;
    if (!look.aimedOnScreen) return PressVerdict::OffScreen;
    if (look.cursor.x != look.aimed.x || look.cursor.y != look.aimed.y) return PressVerdict::CursorMoved;
    if (look.playerActive) return PressVerdict::PlayerInput;
    if (!look.onTable) return PressVerdict::Blocked;
    return PressVerdict::Press;
}

void InputWatch::Observe(std::uint32_t lastInputTick) {
    // Before the tool's first input of its own, any input is the player's.
    const bool foreign = !ownSeen_ || Since(lastInputTick, ownTick_) > static_cast<std::int32_t>(ownInputEcho);
    if (foreign) Foreign(lastInputTick);
}

void InputWatch::Foreign(std::uint32_t tick) {
    if (foreignSeen_ && Since(tick, foreignTick_) <= 0) return;
    foreignTick_ = tick;
    foreignSeen_ = true;
}

void InputWatch::OwnInput(std::uint32_t tick) {
    ownTick_ = tick;
    ownSeen_ = true;
}

void InputWatch::PlayerAskedTool(std::uint32_t tick) {
    OwnInput(tick);
    foreignSeen_ = false;
}

bool InputWatch::PlayerActive(std::uint32_t now) const {
    return foreignSeen_ && Since(now, foreignTick_) < static_cast<std::int32_t>(yieldAfterInput);
}

}  // namespace vesk::automation
