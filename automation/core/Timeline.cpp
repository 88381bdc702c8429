// The two sequences of unattended play. The comparison with the trigger is exact over all 32 bits, so an
// unreadable pixel (0xFFFFFFFF) never matches.
#include "automation/core/Timeline.h"

namespace vesk::automation {

namespace {

// The read and the clicks of one check, with the mouse held from the read on: another sequence that waited
// for it reads afresh, so the clicks always follow a read of their own.
CycleEnd ReadAndClick(CycleActor& actor) {
    const Color seen = actor.ReadProbe();
    actor.RecordProbe(seen);
    if (seen != triggerColor) return CycleEnd::NoMatch;
    if (actor.YieldToPlayer()) return CycleEnd::Yielded;
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.MoveToGameView(firstClickPoint);
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.ClickAtCursor();
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.MoveToGameView(secondClickPoint);
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.ClickAtCursor();
    return CycleEnd::Rested;
}

}  // namespace

CycleEnd RunCheckCycle(CycleActor& actor) {
    if (!actor.HoldInput()) return CycleEnd::Stopped;
    const CycleEnd clicked = ReadAndClick(actor);
    actor.ReleaseInput();
    if (clicked != CycleEnd::Rested) return clicked;
    if (!actor.Pause(restPause)) return CycleEnd::Stopped;
    return CycleEnd::Rested;
}

void RunPinSequence(PinActor& actor) {
    if (!actor.HoldInput()) return;
    actor.LookUpWindows();
    actor.Pause(pinPause);
    actor.MoveToGameView(grabPoint);
    actor.Pause(pinPause);
    actor.PressLeft();
    actor.Pause(pinPause);
    actor.MoveToDesktop(dropPoint);
    actor.Pause(pinPause);
    actor.ReleaseLeft();
    actor.Pause(pinPause);
    actor.ReleaseInput();
    actor.ClearGameViewTopmost();
}

}  // namespace vesk::automation
