#include "engine/VoiceSample.h"
#include "platform/StandaloneSettingsFile.h"
#include "plugin/LargestState.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"
#include "plugin/TakeWav.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

namespace sorvane
{
// What the Standalone writes it always reads back: a settings file holding the longest take the instrument keeps
// (its longest stretch at the highest rate, in stereo) is written within the limit it is read under, and reads back
// as the same sound.
TEST (LargestState, ASettingsFileHoldingTheLongestTakeIsWrittenAndReadBack)
{
    const auto rate = take::highestSampleRate;
    const auto frames = (int) (take::longestSeconds * rate);
    juce::AudioBuffer<float> audio (take::keptChannels, frames);
    juce::Random random (29);
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* samples = audio.getWritePointer (c);
        for (int i = 0; i < frames; ++i)
            samples[i] = random.nextFloat() - 0.5f;
    }
    const auto longest = ostvel::VoiceSample::restore (audio, rate, "longest", 0, frames, 0, frames);
    ASSERT_NE (longest, nullptr);

    SorvaneProcessor source;
    source.prepareToPlay (48000.0, 512);
    source.restoreTake (take::encodeWav (*longest), "longest", rate, 0, frames, 0, frames);
    ASSERT_NE (source.currentTake(), nullptr);
    ASSERT_EQ (source.currentTake()->audio.getNumSamples(), frames);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    EXPECT_LE ((juce::int64) state.getSize(), largestStateBytes);

    const auto folder = torvik::testing::makeScratchFolder ("largest-state");
    const auto file = folder.getChildFile ("TORVIK.settings");
    {
        // As the framework's player and window store them when the Standalone closes.
        standalone::SettingsFile settings (file, standaloneSettingsLimit);
        ASSERT_EQ (settings.load(), "");
        settings.setValue ("filterState", state.toBase64Encoding());
        settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Out\"/>");
        settings.setValue ("shouldMuteInput", true);
        settings.setValue ("windowX", 329);
        settings.setValue ("windowY", 139);
        ASSERT_EQ (settings.save(), "");
    }
    EXPECT_LE (file.getSize(), standaloneSettingsLimit);

    juce::MemoryBlock readState;
    {
        standalone::SettingsFile read (file, standaloneSettingsLimit);
        ASSERT_EQ (read.load(), "");
        ASSERT_TRUE (readState.fromBase64Encoding (read.getValue ("filterState")));
    }
    EXPECT_EQ (readState, state);

    SorvaneProcessor restored;
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (readState.getData(), (int) readState.getSize());
    const auto take = restored.currentTake();
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->audio.getNumSamples(), frames);
    EXPECT_EQ (take->audio.getNumChannels(), take::keptChannels);
    EXPECT_EQ (take->sampleRate, rate);
    folder.getParentDirectory().deleteRecursively();
}
} // namespace sorvane
