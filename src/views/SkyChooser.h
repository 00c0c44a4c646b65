#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sorvane
{
/** The "CHOOSE YOUR SKY" overlay over the orbit view: a week stepper ("<", the week's title button, ">") and the
    GRAVITY dial with its value. The owner wires the buttons and attaches the dial. The panel lets clicks through to
    its children only and wants keyboard focus. Message thread only. */
class SkyChooser : public juce::Component, private juce::Slider::Listener
{
public:
    SkyChooser();
    ~SkyChooser() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The dial's value as drawn: two decimals, whatever the dial's interval. */
    juce::String valueText() const;

    juce::TextButton prevButton{ "<" };
    juce::TextButton nextButton{ ">" };
    juce::TextButton titleButton;
    /** The GRAVITY dial: horizontal, linear, without a text box. */
    juce::Slider gravitySlider{ juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gravityAttachment;
    /** Escape without shift, control or alt; bound to close the chooser. */
    std::function<void()> onClose;

private:
    void sliderValueChanged (juce::Slider*) override { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyChooser)
};
} // namespace sorvane
