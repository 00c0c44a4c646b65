#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "sky/Dataset.h"
#include "sky/PublishedWeeks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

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
    // The sky: building, publishing and choosing the played week (ProcessorSky.cpp). Message thread unless noted.

    /** The hand-over of finished weeks to the audio thread. */
    using PublishedWeeks = sorvane::PublishedWeeks;

    /** The newest published week, null before the first one. */
    std::shared_ptr<ostvel::Week> currentWeek();
    /** Builds a week from approaches sorted by time, applies the week order and publishes it. */
    void installWeek (std::vector<ostvel::Approach> approaches);
    /** Publishes the current week again from its approaches as read, after a change of the week order. */
    void rebuildWeek();
    /** Sets the week order (re-seeding when the shuffle is newly switched on) and rebuilds the week. */
    void setWeekOrder (bool reverse, bool random);
    /** Plays built-in week index (clamped to 0..29) and leaves any live week; a week that does not parse changes nothing. */
    void loadBuiltInWeek (int index);
    /** Plays a checked week file as the live week; json is the text that was checked and is saved with the project. */
    void installLiveWeek (const ostvel::DatasetCheck& check, const juce::File& file, const juce::String& json);
    /** Plays a checked week file as the live week, keeping the very text that was checked. */
    void installLiveWeek (const ostvel::DatasetCheck& check, const juce::File& file);
    /** Checks a week file and plays it; false, with the reason in the status line, when the check failed. */
    bool playWeekFile (const juce::File& file);
    /** Leaves the live week and asks for the built-in week of the "week" parameter; does nothing while none is live. */
    void useBuiltInWeek();
    juce::String weekTitle();
    juce::String weekDateLabel();
    juce::String liveWeekFile();
    juce::String weekStatus();
    bool isLiveWeek();
    /** Moves the play position to position (a fraction of the week) from the next block on. */
    void setWeekOffset (float position);
    /** Loads the built-in week the audio thread asked for, then releases weeks it no longer plays. Called by
        handleAsyncUpdate after the program request. */
    void serveWeekRequest();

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

    /** Guards sourceApproaches: the current week's approaches as read, before the week order. */
    juce::CriticalSection sourceLock;
    std::vector<ostvel::Approach> sourceApproaches;

    bool hintsOn = true;

    PublishedWeeks publishedWeeks;

    /** Guards the live week's fields and the week status line. */
    juce::CriticalSection liveWeekLock;
    juce::String statusLine, liveTitle, liveMonth, liveStart, liveJson, liveFile;
    bool liveWeek = false;

    /** Approaches in the current week, for the views. */
    std::atomic<int> approachCount { 0 };
    /** The week loop's phase without the offset, 0..1; advanced by the audio thread. */
    std::atomic<double> orbitPhase { 0.0 };
    /** Fraction of the week added to orbitPhase to give the play position; set by setWeekOffset. */
    std::atomic<float> weekOffset { 0.0f };
    /** The week position the views show, 0..1; written every block by the audio thread and by setWeekOffset. */
    std::atomic<float> shownWeekPosition { 0.0f };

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
    /** The built-in week last loaded, -1 to force a reload; read by the audio thread. */
    std::atomic<int> loadedWeekIndex { 0 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneProcessor)
};
} // namespace sorvane
