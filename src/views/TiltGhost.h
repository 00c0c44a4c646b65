#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** A faint arc over a knob showing how far a modulation swings its value around the set one, and a dot at the
    value it has now. Values run -1..1 over the knob's rotary range. Lets every click through. Message thread
    only. */
class TiltGhost : public juce::Component
{
public:
    TiltGhost();

    /** Decorates a knob: arc radius, arc width, dot radius, and whether the knob sits on a screen. */
    void attach (juce::Slider* knobToUse, float radiusToUse, float strokeWidthToUse, float dotRadiusToUse,
                 bool screenStyleToUse);

    /** Stores the set value, the value now and the half swing; repaints only when one moved by more than 0.002 from
        the values stored before, and returns whether it did. */
    bool setTilt (float newBase, float newValue, float newTilt);

    juce::Slider* knob = nullptr;
    float radius = 0.0f;
    float strokeWidth = 0.0f;
    float dotRadius = 0.0f;
    bool screenStyle = false;
    float base = 0.0f;
    float value = 0.0f;
    float tilt = 0.0f;

    /** The knob's angle (radians, clockwise from twelve o'clock) for a value -1..1. */
    float angleFor (float v) const;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TiltGhost)
};
} // namespace sorvane
