#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "plugin/History.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace sorvane
{
/** The plug-in's audio processor. It owns every object below the editor: the parameter tree, the engine state, the
    weeks, the take, the tunings, the MIDI map, the patch provenance and the requests that cross between the host's
    audio thread and the message thread. */
class SorvaneProcessor : public juce::AudioProcessor, public juce::AsyncUpdater
{
public:
    SorvaneProcessor();
    ~SorvaneProcessor() override;

    //==================================================================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==================================================================================================================
    /** Serves the requests queued for the message thread. Message thread. */
    void handleAsyncUpdate() override;

    /** A copy of the user patch name. Message thread. */
    juce::String getUserPatchName() const { return userPatchName; }
    bool getSkyReverse() const noexcept { return skyReverse.load(); }
    bool getSkyRandom() const noexcept { return skyRandom.load(); }

    //==================================================================================================================
    // Programs and patch provenance (ProcessorPatches.cpp)

    /** The provenance under the keys "program", "user", "file", "init", "pack"; the history's provider. */
    juce::NamedValueSet provenance() const;

    /** Sets the five provenance members from a snapshot's extra; the history's restore callback. */
    void restoreProvenance (const juce::NamedValueSet& values);

    /** Called after every applied patch: the reverb size follows, and the sound is faded around the change (Auto
        Kill) or the output level glides to the new patch's level. Message thread. */
    void patchChanged();

    /** Gives 28 sound parameters new random values inside fixed spans, as one undo step; nothing else changes and
        no patch-change follow-up happens. Message thread (ProcessorRandomise.cpp). */
    void randomisePatch();

    //==================================================================================================================
    /** The tempo the host last reported; 120 until one does. Written by the audio thread. */
    std::atomic<double> hostBpm { 120.0 };

    /** The 116 parameters, state type "SORVANE". */
    juce::AudioProcessorValueTreeState parameters;

    /** Undo and redo of the 109 patch parameters, with the patch provenance. Message thread. */
    History history;

    std::atomic<bool> scopeOn { true };
    std::atomic<bool> mixerFocus { false };
    std::atomic<int> quadFocus { 0 };
    std::atomic<int> pendingProgram { -1 };

    /** The on-screen keyboard's state, merged into the MIDI of every block. */
    juce::MidiKeyboardState keyboardState;

    /** The held notes as two 64-bit words (note n is bit n % 64 of word n / 64); written by the audio thread. */
    std::array<std::atomic<std::uint64_t>, 2> heldNotes { { 0, 0 } };

    std::atomic<bool> skyReverse { false };
    std::atomic<bool> skyRandom { false };
    std::atomic<std::uint32_t> skySeed { 1 };

    bool hintsOn = true;

    int program = 0;
    bool initPatch = false;
    juce::String userPatchName;
    juce::File patchFile;
    juce::String packLabel;

    std::atomic<bool> killRequest { false };
    std::atomic<bool> killByPatch { false };
    std::atomic<bool> airlockReleased { false };
    std::atomic<bool> levelGlide { false };
    std::atomic<bool> reverbSizeFollow { true };

    std::atomic<int> learnTarget { -1 };
    std::atomic<int> pendingWeekIndex { -1 };
    int loadedWeekIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneProcessor)
};
} // namespace sorvane
