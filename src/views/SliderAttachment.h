#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sorvane
{
/** Ties a slider to a host parameter in both directions. A drag (or any run of changes between the slider's drag
    start and end) is one change gesture; a change outside a drag (keys, code, a screen reader) is a gesture of its
    own. A drag the slider restarts internally (see `FineSlider`) stays one gesture. Message thread. */
class SliderAttachment : private juce::Slider::Listener
{
public:
    SliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~SliderAttachment() override;

    /** Attaches slider to the parameter of that ID in tree; null (slider untouched) when the tree has no such ID. */
    static std::unique_ptr<SliderAttachment> make (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                                                   juce::Slider& slider);

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void setSliderValue (float value);
    bool restarting() const;

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;
    bool inGesture = false;

    JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
};
} // namespace sorvane
