// The unattended-play cycle and the pin drag as sequences of steps over an abstract actor, so that their
// time lines can be checked in virtual time. Pure.
#pragma once
#include <cstdint>

namespace vesk::automation {

struct Point {
    std::int32_t x, y;
};

using Color = std::uint32_t;

// Plain screen coordinates, not relative to any window.
constexpr Point probePoint{336, 638};
constexpr Color triggerColor = 0x00620067;
// Relative to the game view's client area.
constexpr Point firstClickPoint{616, 616};
constexpr Point secondClickPoint{616, 386};
constexpr Point grabPoint{286, 12};
// Relative to the desktop shell window's client area.
constexpr Point dropPoint{1, 1};
constexpr std::uint32_t stepPause = 250;
constexpr std::uint32_t restPause = 10000;
constexpr std::int32_t checkPeriod = 2000;
constexpr std::uint32_t pinPause = 500;

class CycleActor {
public:
    virtual ~CycleActor() = default;
    // Waits until no other input sequence runs and keeps the mouse until ReleaseInput; false when a stop
    // came first, and the cycle then ends without reading or input.
    virtual bool HoldInput() { return true; }
    virtual void ReleaseInput() {}
    virtual Color ReadProbe() = 0;
    virtual void RecordProbe(Color color) = 0;
    // Asked when the trigger shows, before any move: true while the player is using the computer, and the
    // cycle then ends without input and without its rest, to try again at the next tick.
    virtual bool YieldToPlayer() { return false; }
    // false when a stop was asked for; the cycle then ends without further input.
    virtual bool Pause(std::uint32_t ms) = 0;
    virtual void MoveToGameView(Point point) = 0;
    virtual void ClickAtCursor() = 0;
};

enum class CycleEnd { NoMatch, Rested, Stopped, Yielded };

// Reads the probe; on the trigger colour clicks the two table spots with 250 ms steps, then rests 10 s. The
// mouse is held from the read to the second click, never during the rest.
CycleEnd RunCheckCycle(CycleActor& actor);

class PinActor {
public:
    virtual ~PinActor() = default;
    // As for the cycle: false when the program ends first, and the drag does not happen.
    virtual bool HoldInput() { return true; }
    virtual void ReleaseInput() {}
    virtual void LookUpWindows() = 0;
    virtual void Pause(std::uint32_t ms) = 0;
    virtual void MoveToGameView(Point point) = 0;
    virtual void MoveToDesktop(Point point) = 0;
    virtual void PressLeft() = 0;
    virtual void ReleaseLeft() = 0;
    virtual void ClearGameViewTopmost() = 0;
};

// Drags the game view by its top strip to the desktop's top-left corner, 500 ms around every step, holding
// the mouse from the look-up to the release. The mouse is let go before the game's window is asked to leave
// the always-on-top band: that call is served by the game's thread, which may not answer.
void RunPinSequence(PinActor& actor);

}  // namespace vesk::automation
