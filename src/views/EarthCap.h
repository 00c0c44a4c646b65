#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** A small globe drawn as the cap of the ORBIT knob, with a needle at the knob's value. Its colours are fixed, the
    same in every skin, except the needle's. It ignores the mouse and repaints whenever the knob moves. Message
    thread only. */
class EarthCap : public juce::Component, public juce::Slider::Listener
{
public:
    EarthCap();
    ~EarthCap() override;

    /** Listens to the knob from now on (and no longer to a knob attached before). */
    void attach (juce::Slider& slider);
    void sliderValueChanged (juce::Slider* slider) override;
    void paint (juce::Graphics& g) override;

    /** The needle's angle in radians, clockwise from +x: the knob's value angle minus a quarter turn. */
    float needleAngle() const;

    juce::Slider* orbitKnob = nullptr;
    /** The globe's radius in pixels. */
    float radius = 27.0f;

private:
    /** The knob as a safe pointer, so a knob destroyed before the cap is not touched again. */
    juce::Component::SafePointer<juce::Slider> listenedKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EarthCap)
};
} // namespace sorvane
