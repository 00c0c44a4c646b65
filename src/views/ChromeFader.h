#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** The vertical level fader of a mixer source: a dark slot with a scale, a lit bar under a metal cap, "LEVEL" above
    and the value in percent below. Drawn by its own look-and-feel from the current skin. Message thread. */
class ChromeFader : public juce::Slider
{
public:
    ChromeFader();
    ~ChromeFader() override;

    /** The fader's look: only the slider layout and the linear-slider drawing are its own. */
    class Look : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position, float minPosition,
                               float maxPosition, juce::Slider::SliderStyle, juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    /** The text under the fader for a value 0..1: the percentage rounded to a whole number, then "%". */
    static juce::String valueText (double value);

private:
    Look look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromeFader)
};
} // namespace sorvane
