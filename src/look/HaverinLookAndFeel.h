#pragma once

#include "look/ConsoleLookAndFeel.h"

namespace sorvane
{
/** The editor's look-and-feel: the console look plus combo-box text placement (property "textInsetLeft") and
    linear sliders drawn as a thin track with a value line and a round thumb. Message thread. */
class HaverinLookAndFeel : public mirrow::skin::ConsoleLookAndFeel
{
public:
    HaverinLookAndFeel() = default;

    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position, float minPosition,
                           float maxPosition, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HaverinLookAndFeel)
};
} // namespace sorvane
