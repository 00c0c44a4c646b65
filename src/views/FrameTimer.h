#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** A clock for what the editor animates, used as juce::Timer is (startTimer, stopTimer, timerCallback). While the
    component it follows is on screen it ticks on that window's display refresh: the window wakes the message thread
    for every refresh anyway and paints what was asked of it right after, so a tick and the paint it asks for cost
    one wake instead of two, and every clock of the editor ticks in the same wake. A tick comes on the first refresh
    at or after its time, and the times keep the interval on average (a 33 ms clock on a 100 Hz display ticks after
    40, 30 and 30 ms). While the component is on no screen (not yet shown, or in a test), a framework timer at the
    interval ticks it instead. A window can leave the screen without a word to the components in it (its native
    window is taken away while they live on), so a watch shared by every clock on a display looks twice a second
    whether each one's window is still there, and hands the clock back to the framework timer when it is not.

    On each display refresh a clock also hands on the window system's events the framework read but held back
    (`dispatchHeldWindowEvents`), which a run of paints longer than a frame would keep from the window.

    The component followed is the timer itself when it is a component, or the one given to `follow`. Message thread
    only. A timer may stop, restart or delete itself in its callback. */
class FrameTimer
{
public:
    FrameTimer();
    virtual ~FrameTimer();

    /** Called on every tick. */
    virtual void timerCallback() = 0;

    /** Starts ticking every `frameIntervalMs` (at least 1), the first tick one interval from now; restarts a running
        clock. */
    void startTimer (int frameIntervalMs);
    void startTimerHz (int timesPerSecond);
    void stopTimer();
    bool isTimerRunning() const noexcept { return frameIntervalMs > 0; }
    int getTimerInterval() const noexcept { return frameIntervalMs; }

    /** Ticks on the display refresh of the window holding `component` (a timer that is not a component itself
        follows nothing until it is given one). */
    void follow (juce::Component& component);

    /** Whether the ticks come from a window's display refresh now (else from the framework timer, or not at all). */
    bool ticksOnDisplay() const { return framePeer != nullptr && ! lostItsWindow(); }

private:
    struct Watch;
    struct PeerWatch;
    struct Fallback : juce::Timer
    {
        explicit Fallback (FrameTimer& t) : owner (t) {}
        void timerCallback() override { owner.fallbackTick(); }
        FrameTimer& owner;
    };

    /** Follows the window the component is in now: listens to its refresh, or runs the framework timer. */
    void attach();
    void detach();
    void displayRefreshed();
    void fallbackTick();
    /** Whether the window it ticks with is gone or no longer holds the component. */
    bool lostItsWindow() const;
    void watchPeer (bool watched);
    juce::Component* followed();

    int frameIntervalMs = 0;
    double frameDueMs = 0.0;
    juce::Component* frameFollowed = nullptr;
    bool frameFollowedChosen = false;
    juce::ComponentPeer* framePeer = nullptr;
    std::unique_ptr<Watch> frameWatch;
    std::unique_ptr<juce::SharedResourcePointer<PeerWatch>> framePeerWatch;
    Fallback frameFallback { *this };

    JUCE_DECLARE_NON_COPYABLE (FrameTimer)
};
} // namespace sorvane
