#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "engine/VoiceSample.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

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
    /** The tempo the host last reported; 120 until one does. Written by the audio thread. */
    std::atomic<double> hostBpm { 120.0 };

    /** The 116 parameters, state type "SORVANE". */
    juce::AudioProcessorValueTreeState parameters;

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

    std::atomic<int> learnTarget { -1 };
    std::atomic<int> pendingWeekIndex { -1 };
    int loadedWeekIndex = 0;

    //== The take (ProcessorTake.cpp) =================================================================================
    /** Guards the take slot; the audio thread holds it only to copy the pointer once a block. */
    mutable std::mutex takeMutex;

    /** A copy of the take slot taken under the mutex; null when there is no take. Any thread. */
    std::shared_ptr<const ostvel::VoiceSample> currentTake() const;

    /** Makes the first 30 seconds of an audio file the take and, when its pitch is clear, sets "sampleRoot". Returns
        false and keeps the current take when the file cannot be read or holds nothing audible. Message thread. */
    bool loadTakeFile (const juce::File& file);

    /** Runs the automatic trim again over the whole audio of the current take. Message thread. */
    void retrimTake();

    /** Makes [start, start + length) both the trim and the steady stretch of the current take (at least 128 samples,
        kept inside the audio). Message thread. */
    void setTakeRange (int start, int length);

    /** Drops the take. Message thread. */
    void clearTake();

    /** The current take as WAV base-64 text for the project state; empty without a usable take. Message thread. */
    juce::String takeAsWav() const;

    /** Restores a take saved in the project state; damaged or missing audio keeps the current take. Message
        thread. */
    void restoreTake (const juce::String& encodedAudio, const juce::String& name, double rate, int trimStart,
                      int trimLength, int steadyStart, int steadyLength);

    /** Turns a FREEZE snapshot (its first `length` samples of `channels` channels, recorded at the processor's
        rate) into the take and, when `lowestNote` >= 0, sets "sampleRoot" to it. False when the snapshot is too
        short or silent. Message thread. */
    bool takeFromSnapshot (const juce::AudioBuffer<float>& snapshot, int length, int channels, int lowestNote);

    /** Swaps a finished take (null for none) into the slot under the mutex; the previous one is released after the
        lock is dropped. Message thread. */
    void publishTake (std::shared_ptr<const ostvel::VoiceSample> newTake);

private:
    /** Sets "sampleRoot" to a note as one host-notified change gesture. */
    void setSampleRoot (int note);

    std::shared_ptr<const ostvel::VoiceSample> take;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneProcessor)
};
} // namespace sorvane
