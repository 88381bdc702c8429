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

void InputWatch::Observe(std::optional<std::uint32_t> lastInputTick) {
    // A failed read says nothing about anyone's input.
    if (!lastInputTick) return;
    const std::uint32_t last = *lastInputTick;
    // Before the tool's first input of its own, any input is the player's.
    if (!ownSeen_) return Foreign(last);
    const std::int32_t since = Since(last, ownTick_);
    if (since <= 0) return;
    // The first new time after the tool's input is its echo; within the sure allowance, every one is.
    if (since <= static_cast<std::int32_t>(ownInputEchoSure) || (echoSeen_ && last == echoTick_)) {
        echoTick_ = last;
        echoSeen_ = true;
        return;
    }
    if (!echoSeen_ && since <= static_cast<std::int32_t>(ownInputEchoLate)) {
        echoTick_ = last;
        echoSeen_ = true;
        return;
    }
    Foreign(last);
}

void InputWatch::Foreign(std::uint32_t tick) {
    if (foreignSeen_ && Since(tick, foreignTick_) <= 0) return;
    foreignTick_ = tick;
    foreignSeen_ = true;
    foreignLive_ = true;
}

void InputWatch::OwnInput(std::uint32_t tick) {
    ownTick_ = tick;
    ownSeen_ = true;
    echoSeen_ = false;
}

void InputWatch::PlayerAskedTool(std::uint32_t tick) {
    OwnInput(tick);
    foreignLive_ = false;
}

bool InputWatch::PlayerActive(std::uint32_t now) {
    if (!foreignLive_) return false;
    const std::int32_t age = Since(now, foreignTick_);
    // Older than the yield, or so old that the signed difference has turned over (24.9 days).
    if (age >= static_cast<std::int32_t>(yieldAfterInput) || age < 0) foreignLive_ = false;
    return foreignLive_;
}

}  // namespace vesk::automation
