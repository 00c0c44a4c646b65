// The shortcuts taken while nothing sounds, against the long way: a scene with long silent stretches rendered with
// and without them must give the same bits, before, during and after the silence.

#include "engine/Retrograde.h"
#include "engine/SilentPaths.h"
#include "plugin/SorvaneProcessor.h"
#include "support/Bits.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** What a render of the scene gave, and whether its silent stretch reached the state the shortcuts look for. */
struct SceneRun
{
    std::vector<float> left, right;
    bool voicesAtRest = false, filtersAtRest = false, spaceQuiet = false;
};

/** Scene events by block: a chord, its release, a long silence in which the bend, the attack (so the voicing ramps)
    and the voices' shared LFOs move on, then a second chord whose sound depends on where all of them got to. */
SceneRun renderScene (bool shortcuts, int silentBlocks)
{
    engine::allowSilentPaths (shortcuts);
    SceneRun run;
    {
        SorvaneProcessor p;
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        setParameter (p, "mono", 0.0f);
        setParameter (p, "release", -1.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto firstChord = 40, release = firstChord + 40, bendMoves = release + silentBlocks / 2;
        const auto secondChord = release + silentBlocks, end = secondChord + 120;
        for (int block = 0; block < end; ++block)
        {
            midi.clear();
            if (block == firstChord || block == secondChord)
                for (const auto note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 17);
            if (block == release)
                for (const auto note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 300);
            if (block == firstChord + 10)
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 5);
            if (block == bendMoves)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 4000), 200);
                setParameter (p, "attack", 0.4f);
            }
            if (block == secondChord - 1)
            {
                run.voicesAtRest = p.synth.activeVoices() == 0 && p.synth.renderSilence (0);
                run.filtersAtRest = p.lowCutA.isAtRest() && p.lowCutB.isAtRest()
                                    && p.temperatureFilters.coolFilter.isAtRest()
                                    && p.temperatureFilters.hotFilter.isAtRest();
                const auto& space = p.space;
                run.spaceQuiet = space.absorber.wetQuiet >= space.absorber.frameSize
                                 && space.absorber.dryQuiet >= space.absorber.frameSize
                                 && space.cloud.historyQuiet >= space.cloud.historySize
                                 && space.reverb.quietRun >= space.reverb.longestRing;
            }

            p.processBlock (buffer, midi);
            run.left.insert (run.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            run.right.insert (run.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }
    }
    engine::allowSilentPaths (true);
    return run;
}

TEST (SilentPaths, ASceneWithLongSilencesGivesTheSameBitsWithAndWithoutTheShortcuts)
{
    // Long enough for the voices, the reverb tail (about 90 s to exact zero) and every filter to fall silent, and
    // for the shimmer cloud's history (11 s) to fill with zeros, before the second chord.
    constexpr int silentBlocks = 94 * 120;
    const auto fast = renderScene (true, silentBlocks);
    const auto full = renderScene (false, silentBlocks);

    // The silence really reached the state in which the shortcuts are taken.
    EXPECT_TRUE (fast.voicesAtRest);
    EXPECT_TRUE (fast.filtersAtRest);
    EXPECT_TRUE (fast.spaceQuiet);

    ASSERT_EQ (fast.left.size(), full.left.size());
    size_t differing = 0, firstDifference = fast.left.size();
    for (size_t i = 0; i < fast.left.size(); ++i)
        if (! torvik::testing::sameBits (fast.left[i], full.left[i])
            || ! torvik::testing::sameBits (fast.right[i], full.right[i]))
        {
            ++differing;
            firstDifference = std::min (firstDifference, i);
        }
    EXPECT_EQ (differing, 0u) << "first at sample " << firstDifference;

    // The second chord sounds, so the comparison covers what the silence left behind.
    float peak = 0.0f;
    for (size_t i = fast.left.size() - 60 * blockSize; i < fast.left.size(); ++i)
        peak = std::max (peak, std::abs (fast.left[i]));
    EXPECT_GT (peak, 0.001f);
}
/** The retrograde records while it is off and plays that recording backwards once it is turned up: blocks of odd
    lengths across several segment ends, off, then on, then off again; stereo and mono, with and without solo. */
std::vector<float> renderRetrograde (bool shortcuts, bool stereo, bool solo)
{
    engine::allowSilentPaths (shortcuts);
    engine::RetrogradeBuffers retro;
    retro.prepare (rate, 0.0f);
    std::vector<float> out, left, right;
    long t = 0;
    for (int block = 0; block < 300; ++block)
    {
        const auto n = 1 + (block * 37) % 700;
        left.resize ((size_t) n);
        right.resize ((size_t) n);
        for (int i = 0; i < n; ++i, ++t)
        {
            left[(size_t) i] = (float) std::sin (0.01 * (double) t) * (block % 7 == 3 ? -0.0f : 0.5f);
            right[(size_t) i] = (float) std::sin (0.013 * (double) t) * 0.4f;
        }
        engine::RetrogradeParams params;
        params.amount = block < 120 || block >= 250 ? 0.0f : 0.7f;
        params.solo = solo;
        params.barsIndex = 0;
        params.bpm = 200.0;
        retro.process (params, left.data(), stereo ? right.data() : nullptr, n);
        out.insert (out.end(), left.begin(), left.end());
        if (stereo)
            out.insert (out.end(), right.begin(), right.end());
    }
    engine::allowSilentPaths (true);
    return out;
}

TEST (SilentPaths, TheRetrogradeOffRecordsWhatTheLongWayRecords)
{
    for (const auto stereo : { true, false })
        for (const auto solo : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "stereo " << stereo << ", solo " << solo);
            const auto fast = renderRetrograde (true, stereo, solo);
            const auto full = renderRetrograde (false, stereo, solo);
            ASSERT_EQ (fast.size(), full.size());
            size_t differing = 0;
            for (size_t i = 0; i < fast.size(); ++i)
                differing += torvik::testing::sameBits (fast[i], full[i]) ? 0 : 1;
            EXPECT_EQ (differing, 0u);
        }
}
} // namespace
} // namespace sorvane
