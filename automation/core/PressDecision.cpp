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

void InputWatch::Observe(std::optional<std::uint32_t> lastInputTick, std::optional<Point> cursor) {
    // A failed read says nothing about anyone's input.
    if (!lastInputTick) return;
    const std::uint32_t last = *lastInputTick;
    // Before the tool's first input of its own, any input is the player's.
    if (!ownSeen_) return Foreign(last);
    if ((recordedSeen_ && last == recordedTick_) || (echoSeen_ && last == echoTick_)) return;
    // A time at the tool's own tick is that input's record unless the record was seen already: then it is
    // the echo, come within the same ms.
    const std::int32_t since = Since(last, ownTick_);
    if (since < 0 || (since == 0 && !recordedSeen_)) return;
    // Within the sure allowance every new time is an echo; after it, the first one the awaited echo.
    const bool awaited = echoAwaited_ && Since(last, awaitedFrom_) <= static_cast<std::int32_t>(ownInputEchoLate);
    const bool cursorKept = !cursor || !ownCursor_ || (cursor->x == ownCursor_->x && cursor->y == ownCursor_->y);
    if (cursorKept && (since <= static_cast<std::int32_t>(ownInputEchoSure) || awaited)) {
        echoTick_ = last;
        echoSeen_ = true;
        echoAwaited_ = false;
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

void InputWatch::KeyPressed(std::uint32_t tick) {
    if (askedSeen_ && Since(tick, askedTick_) <= 0) return;
    Foreign(tick);
}

void InputWatch::OwnInput(std::uint32_t tick, OwnInputKind kind, std::optional<std::uint32_t> recorded,
                          std::optional<Point> cursorAfter) {
    ownTick_ = tick;
    ownSeen_ = true;
    ownCursor_ = cursorAfter;
    recordedSeen_ = recorded.has_value();
    if (recorded) recordedTick_ = *recorded;
    // A click recorded at once has nothing more to come; a move's echo is still on its way, and so is the
    // record of an input the system has not shown yet. An echo awaited from an earlier move stays awaited
    // for its own time.
    if (kind == OwnInputKind::CursorMoves || !recorded) {
        awaitedFrom_ = tick;
        echoAwaited_ = true;
    }
}

std::uint32_t InputWatch::EchoAwaitedMs(std::uint32_t now) const {
    if (!echoAwaited_) return 0;
    const std::int32_t age = Since(now, awaitedFrom_);
    if (age < 0 || age >= static_cast<std::int32_t>(ownInputEchoLate)) return 0;
    return ownInputEchoLate - static_cast<std::uint32_t>(age);
}

void InputWatch::PlayerAskedTool(std::uint32_t tick) {
    OwnInput(tick);
    askedTick_ = tick;
    askedSeen_ = true;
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
