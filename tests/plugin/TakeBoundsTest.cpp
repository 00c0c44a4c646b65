// The one bound of every take read from bytes (platform/TakeLimits.h): a dropped file and a project's saved take are
// held to the same thirty seconds, rates and channels, and each refusal or cut is said in a sentence.
#include "platform/TakeLimits.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"
#include "plugin/TakeWav.h"
#include "support/CraftedFlac.h"
#include "support/StateBlocks.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>

namespace sorvane
{
namespace
{
/** The bytes of a 16-bit file of `audio` in the format of `extension`, as a recorder writes it. */
juce::MemoryBlock takeFileBytes (const juce::String& extension, const juce::AudioBuffer<float>& audio, double rate)
{
    const auto file = juce::File::createTempFile (extension);
    EXPECT_TRUE (torvik::testing::writeAudioFile (file, audio, rate));
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();
    return bytes;
}

/** A project state holding `bytes` as its take, saved without a rate or bounds of its own. */
juce::MemoryBlock stateWithTake (const juce::MemoryBlock& bytes)
{
    SorvaneProcessor source;
    juce::MemoryBlock state;
    source.getStateInformation (state);
    auto xml = juce::parseXML (torvik::testing::stateText (state));
    xml->setAttribute ("takeAudio", bytes.toBase64Encoding());
    xml->setAttribute ("takeName", "saved");
    return torvik::testing::makeStateBlock (xml->toString());
}

/** What a shape gives: a take of so many frames and channels at a rate, or none and the sentence saying why. */
struct TakeOutcome
{
    juce::int64 frames = 0;
    int channels = 0;
    double rate = 0.0;
    float firstSample = 0.0f;
    juce::String status;
};

TakeOutcome takeOutcome (const std::shared_ptr<const ostvel::VoiceSample>& take, const juce::String& status)
{
    TakeOutcome outcome;
    outcome.status = status;
    if (take != nullptr)
    {
        outcome.frames = take->audio.getNumSamples();
        outcome.channels = take->audio.getNumChannels();
        outcome.rate = take->sampleRate;
        outcome.firstSample = take->audio.getSample (0, 0);
    }
    return outcome;
}

TakeOutcome droppedAs (const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto file = torvik::testing::makeScratchFolder ("take-bounds").getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    SorvaneProcessor processor;
    const auto loaded = processor.loadTakeFile (file);
    const auto outcome = takeOutcome (processor.currentTake(), loaded ? take::cutShortText (file)
                                                                 : take::loadFailureText (file));
    file.getParentDirectory().deleteRecursively();
    return outcome;
}

TakeOutcome restoredAs (const juce::MemoryBlock& bytes)
{
    SorvaneProcessor processor;
    const auto state = stateWithTake (bytes);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return takeOutcome (processor.currentTake(), processor.weekStatus());
}

torvik::testing::CraftedFlac constantTakeFlac (unsigned int rate, int channels, std::int64_t frames, std::uint64_t declared = 0)
{
    torvik::testing::CraftedFlac shape;
    shape.sampleRate = rate;
    shape.channels = channels;
    shape.framesWritten = frames;
    shape.declaredSamples = declared > 0 ? declared : (std::uint64_t) frames;
    return shape;
}

constexpr float constantFlacValue = 8192.0f / 32768.0f;
const juce::String takeNotRestored ("The take saved in this project could not be restored. ");
const juce::String takeCutThere ("The take saved in this project lasts longer than a take keeps: its first 30 seconds "
                             "came back.");

TEST (TakeBounds, TheLimitsSizeTheLargestSavedTake)
{
    EXPECT_EQ (take::longestFrames (take::highestSampleRate), 11520000);
    EXPECT_EQ (take::longestFrames (44100.0), 1323000);
    // A 30-second stereo take at the highest rate, as the state saves it, fits the text the limits allow.
    const auto wavBytes = (std::uint64_t) 11520000 * 2 * 2 + 104;
    EXPECT_LE (wavBytes, take::longestSavedWavBytes);
    EXPECT_LE (juce::String (wavBytes).length() + 1 + (wavBytes * 8 + 5) / 6, take::longestSavedTakeTextBytes);
    EXPECT_LT (take::longestSavedTakeTextBytes, (std::uint64_t) 256 << 20);
}

// Each shape of audio, dropped as a file and restored as a project's saved take: what the take becomes, and what the
// status line says. Both paths meet the same bound.
TEST (TakeBounds, DroppedAndSavedTakesMeetTheSameBound)
{
    using torvik::testing::makeSine;
    const auto sine = makeSine (440.0, 1.0, 192000.0, 0.5f, 2);
    const auto monoSine = makeSine (440.0, 2.0, 44100.0, 0.5f, 1);
    auto padded = constantTakeFlac (8000, 2, 60 * 8000);
    padded.paddingBytes = 1 << 20; // the bytes of a minute's audio at 8 kHz, and more: they bound nothing

    struct Shape
    {
        const char* name;
        juce::MemoryBlock bytes;
        TakeOutcome drop, saved;
    };
    const Shape shapes[] = {
        { "stereo 192 kHz.wav", takeFileBytes (".wav", sine, 192000.0), { 192000, 2, 192000.0, 0.5f, "" },
          { 192000, 2, 192000.0, 0.5f, "" } },
        { "mono 44.1 kHz.flac", takeFileBytes (".flac", monoSine, 44100.0), { 88200, 1, 44100.0, 0.5f, "" },
          { 88200, 1, 44100.0, 0.5f, "" } },
        { "a minute at 8 kHz.flac", torvik::testing::craftedFlac (padded), { 240000, 2, 8000.0, constantFlacValue, "" },
          { 240000, 2, 8000.0, constantFlacValue, takeCutThere } },
        { "8 channels at 96 kHz.flac", torvik::testing::craftedFlac (constantTakeFlac (96000, 8, 96000)),
          { 96000, 1, 96000.0, constantFlacValue, "" }, { 96000, 1, 96000.0, constantFlacValue, "" } },
        { "3 channels at 384 kHz.flac", torvik::testing::craftedFlac (constantTakeFlac (384000, 3, 96000)),
          { 0, 0, 0.0, 0.0f,
            "3 channels at 384 kHz.flac has 3 channels at 384 kHz, more than a take reads: at most as many samples "
            "a second as stereo at 384 kHz." },
          { 0, 0, 0.0, 0.0f,
            takeNotRestored
                + "Its audio has 3 channels at 384 kHz, more than a take reads: at most as many samples a second as "
                  "stereo at 384 kHz." } },
        { "6 channels at 767 kHz.flac", torvik::testing::craftedFlac (constantTakeFlac (767000, 6, 65535, 4000000000u)),
          { 0, 0, 0.0, 0.0f, "6 channels at 767 kHz.flac is sampled at 767 kHz, above the 384 kHz a take keeps." },
          { 0, 0, 0.0, 0.0f, takeNotRestored + "Its audio is sampled at 767 kHz, above the 384 kHz a take keeps." } },
        { "stereo 768 kHz.wav", takeFileBytes (".wav", makeSine (440.0, 0.1, 768000.0, 0.5f, 2), 768000.0),
          { 0, 0, 0.0, 0.0f, "stereo 768 kHz.wav is sampled at 768 kHz, above the 384 kHz a take keeps." },
          { 0, 0, 0.0, 0.0f, takeNotRestored + "Its audio is sampled at 768 kHz, above the 384 kHz a take keeps." } },
    };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        for (const auto& [path, got, wanted] :
             { std::tuple { "dropped", droppedAs (shape.bytes, shape.name), shape.drop },
               std::tuple { "saved", restoredAs (shape.bytes), shape.saved } })
        {
            SCOPED_TRACE (path);
            EXPECT_EQ (got.frames, wanted.frames);
            EXPECT_EQ (got.channels, wanted.channels);
            EXPECT_EQ (got.rate, wanted.rate);
            EXPECT_NEAR (got.firstSample, wanted.firstSample, 1.0e-4f);
            EXPECT_EQ (got.status, wanted.status);
        }
    }
}

// The shape that costs a take the most work (the fuzz seed slowest-stereo-384k-flac holds it): a few kilobytes that
// decode into thirty seconds of stereo at the highest rate, all of it sound. Read whole, as dropped and as saved.
TEST (TakeBounds, TheSlowestShapeBecomesAWholeTake)
{
    const auto bytes = torvik::testing::craftedFlac (torvik::testing::slowestTakeFlac());
    EXPECT_LT (bytes.getSize(), 4096u);

    for (const auto& [got, status] : { std::pair { droppedAs (bytes, "slowest.flac"), juce::String() },
                                        std::pair { restoredAs (bytes), takeCutThere } })
    {
        EXPECT_EQ (got.frames, 30 * 384000);
        EXPECT_EQ (got.channels, 2);
        EXPECT_EQ (got.rate, 384000.0);
        EXPECT_FLOAT_EQ (got.firstSample, constantFlacValue);
        EXPECT_EQ (got.status, status);
    }
}
} // namespace
} // namespace sorvane
