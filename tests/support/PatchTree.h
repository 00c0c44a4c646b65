#pragma once

#include "plugin/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace torvik::testing
{
/** A bare processor holding only the 116-parameter tree: enough for preset, patch and history tests, without the
    engine, the weeks or the construction steps of the real processor. */
class PatchTree : public juce::AudioProcessor
{
public:
    PatchTree()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          parameters (*this, nullptr, "SORVANE", sorvane::params::layout())
    {
    }

    const juce::String getName() const override { return "PatchTree"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** The normalised value of a parameter by ID. */
    float value (const juce::String& id) const { return parameters.getParameter (id)->getValue(); }

    /** The real value (in the parameter's units) by ID. */
    float real (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }

    /** Sets a parameter's real value with host notification. */
    void setReal (const juce::String& id, float realValue)
    {
        auto* parameter = parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    /** Every parameter's normalised value in flat order. */
    std::vector<float> allValues() const
    {
        std::vector<float> values;
        for (auto* parameter : getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    juce::AudioProcessorValueTreeState parameters;
};
} // namespace torvik::testing
