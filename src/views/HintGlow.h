#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "views/FrameTimer.h"

#include <functional>

namespace sorvane
{
/** A glow that pulses once around a control to point the user at it: a ring or a rounded rectangle in the skin's
    hint colour. The owner sets `clock` (0, or negative to wait), shows it and starts its timer at 33 ms; it hides
    and stops itself 0.2 s after its pulse. Lets every click through. Message thread. */
class HintGlow : public juce::Component, public FrameTimer
{
public:
    explicit HintGlow (bool isRound);

    bool round;
    /** Seconds since the start; negative while waiting. */
    double clock = 0.0;
    /** The level last painted. */
    float level = 0.0f;
    /** Duration of one pulse, seconds. */
    double period = 2.5;
    /** Seconds after its start at which the next glow of a sequence starts. */
    double handOff = 2.95;

    /** A short glow: period 0.9 s, hand-off 0.45 s. */
    void makeQuick();

    /** The pulse at a clock: 0 outside 0..period, else 0.5 - 0.5 cos(2 pi clock / period). */
    float glowLevel (double atClock) const;

    void timerCallback() override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintGlow)
};

/** A timer that calls `onTick` on every tick; the owner starts and stops it (16 ms for transitions) and gives it
    the component whose window it ticks with. */
class Tween : public FrameTimer
{
public:
    Tween() = default;
    ~Tween() override { stopTimer(); }

    std::function<void()> onTick;

    void timerCallback() override
    {
        if (onTick)
            onTick();
    }

private:
    JUCE_DECLARE_NON_COPYABLE (Tween)
};
} // namespace sorvane
