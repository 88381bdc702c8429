// The two sequences of unattended play. The comparison with the trigger is exact over all 32 bits, so an
// unreadable pixel (0xFFFFFFFF) never matches.
#include "automation/core/Timeline.h"

namespace vesk::automation {

CycleEnd RunCheckCycle(CycleActor& actor) {
    const Color seen = actor.ReadProbe();
    actor.RecordProbe(seen);
    if (seen != triggerColor) return CycleEnd::NoMatch;
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.MoveToGameView(firstClickPoint);
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.ClickAtCursor();
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.MoveToGameView(secondClickPoint);
    if (!actor.Pause(stepPause)) return CycleEnd::Stopped;
    actor.ClickAtCursor();
    if (!actor.Pause(restPause)) return CycleEnd::Stopped;
    return CycleEnd::Rested;
}

void RunPinSequence(PinActor& actor) {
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
    actor.ClearGameViewTopmost();
}

}  // namespace vesk::automation
