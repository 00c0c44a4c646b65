#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane
{
class SorvaneProcessor;

/** The plug-in's editor window. The host owns it; it lives no longer than its processor. */
class SorvaneEditor : public juce::AudioProcessorEditor
{
public:
    explicit SorvaneEditor (SorvaneProcessor& owner);
    ~SorvaneEditor() override;

    void resized() override;

private:
    juce::GenericAudioProcessorEditor parameterList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneEditor)
};
} // namespace sorvane
