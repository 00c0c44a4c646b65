#include "support/ProcessorHarness.h"
#include "support/AudioAnalysis.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sorvane
{
namespace
{
using namespace torvik::testing;
using juce::MidiMessage;

// The fundamental is the pitch of the lowest sounding oscillator of the last note: the pair's when it sits below
// and is heard, else the main oscillator's; 0 once no voice sounds.
TEST (Readout, FundamentalFollowsTheLowestHeardOscillator)
{
    struct Case
    {
        const char* name;
        float interval, pair, mutePair, pitch;
        double hz;
    };

    for (const auto& c : { Case { "pair an octave below", 1.0f, 1.0f, 0.0f, 0.0f, 130.81 },
                           Case { "pair muted", 1.0f, 1.0f, 1.0f, 0.0f, 261.63 },
                           Case { "pair silent", 1.0f, 0.0f, 0.0f, 0.0f, 261.63 },
                           Case { "pair above", 3.0f, 1.0f, 0.0f, 0.0f, 261.63 },
                           Case { "two octaves below, pitch up a tone", 0.0f, 1.0f, 0.0f, 2.0f, 73.42 } })
    {
        SCOPED_TRACE (c.name);
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "interval", c.interval);
        setParameter (p, "pair", c.pair);
        setParameter (p, "mutePair", c.mutePair);
        setParameter (p, "pitch", c.pitch);
        render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 2048);
        EXPECT_NEAR (p.readout.fundamental.load(), c.hz, 0.01);

        render (p, { { 0, MidiMessage::noteOff (1, 60) } }, 96000);
        EXPECT_EQ (p.readout.fundamental.load(), 0.0f);
    }
}

// The meters show each source's RMS over the block: the wave while it plays, the pair only when heard, the noise
// only with the noise up; all fall to 0 once the note is over.
TEST (Readout, MetersShowTheSourcesThatSound)
{
    struct Case
    {
        const char* name;
        float mutePair, crackle;
        bool pair, noise;
    };

    for (const auto& c : { Case { "wave alone", 1.0f, 0.0f, false, false }, Case { "with the pair", 0.0f, 0.0f, true, false },
                           Case { "with noise", 1.0f, 0.4f, false, true } })
    {
        SCOPED_TRACE (c.name);
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "mutePair", c.mutePair);
        setParameter (p, "crackle", c.crackle);
        render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 9600);

        const auto& r = p.readout;
        EXPECT_GT (r.meterWave.load(), 0.01f);
        EXPECT_EQ (r.meterPair.load() > 0.001f, c.pair);
        EXPECT_EQ (r.meterNoise.load() > 0.0001f, c.noise);
        EXPECT_EQ (r.meterTake.load(), 0.0f); // no take
        EXPECT_EQ (r.activeVoices.load(), 1);

        // The block's energies are taken: nothing is left in the voices for the next read.
        for (const auto& v : p.synth.voices)
            EXPECT_EQ (v.waveEnergy + v.pairEnergy + v.takeEnergy, 0.0);

        render (p, { { 0, MidiMessage::noteOff (1, 60) } }, 96000);
        EXPECT_EQ (r.meterWave.load(), 0.0f);
        EXPECT_EQ (r.meterPair.load(), 0.0f);
        EXPECT_EQ (r.activeVoices.load(), 0);
    }
}

// The scope ring holds the mean of the two channels after the voices and the noise, written round from scopeWrite.
TEST (Readout, ScopeRingHoldsTheLastMonoSamples)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    EXPECT_EQ (p.readout.scopeWrite.load(), 0);

    const auto total = 4096 + 1000; // wraps once
    const auto out = render (p, { { 0, MidiMessage::noteOn (1, 72, (juce::uint8) 127) } }, total, 500);
    EXPECT_EQ (p.readout.scopeWrite.load(), total % 4096);

    // Oldest first: the ring from scopeWrite on is the last 4096 samples, before the low cut and the level: the same
    // tone as the output (shifted a little in phase by the low cut), at the same level at 0 dB.
    const auto write = p.readout.scopeWrite.load();
    std::vector<float> shown, heard;
    for (int k = 0; k < 4096; ++k)
    {
        shown.push_back (p.readout.scopeRing[(size_t) ((write + k) % 4096)].load());
        const auto i = total - 4096 + k;
        heard.push_back (0.5f * (out.getSample (0, i) + out.getSample (1, i)));
    }
    const auto level = torvik::testing::rms (heard, 0, 4096);
    ASSERT_GT (level, 0.01);
    EXPECT_NEAR (torvik::testing::rms (shown, 0, 4096), level, 0.03 * level);
    EXPECT_NEAR (semitonesBetween (estimatePitch (shown.data(), 4096, 48000.0), noteHz (72)),
                 0.0, 0.05);

    // The newest sample sits just before scopeWrite and follows the output's last samples.
    EXPECT_NEAR (torvik::testing::rms (shown, 4096 - 256, 256), torvik::testing::rms (heard, 4096 - 256, 256), 0.05 * level);
}

// The latched notes reach the readout's two words; the week position and the sky meters are the block's own.
TEST (Readout, HeldNotesAndTheSkyArePublished)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "hold", 1.0f);
    render (p, {}, 512);
    render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) }, { 10, MidiMessage::noteOn (1, 67, (juce::uint8) 127) },
                 { 20, MidiMessage::noteOn (1, 100, (juce::uint8) 127) }, { 300, MidiMessage::noteOff (1, 60) } },
            1024);
    EXPECT_EQ (p.readout.heldNoteWords[0].load(), (1ull << 60));
    EXPECT_EQ (p.readout.heldNoteWords[1].load(), (1ull << (67 - 64)) | (1ull << (100 - 64)));

    render (p, {}, 48000 * 2);
    EXPECT_EQ (p.readout.shownPosition.load(), (float) p.skyPosition.weekPosition);
    EXPECT_GT (p.readout.shownPosition.load(), 0.0f);
    EXPECT_EQ (p.readout.passingIndex.load(), p.skyPosition.passingIndex);
    EXPECT_EQ (p.readout.shownPull.load(), p.skyPosition.shownPull);
    EXPECT_EQ (p.readout.shownSpeed.load(), p.skyPosition.shownSpeed);
    EXPECT_EQ (p.readout.shownMass.load(), p.skyPosition.shownMass);
    EXPECT_EQ (p.readout.shownCorona.load(), p.skyPosition.shownCorona);
}

// The noise cloud's rate shows even while the noise is off; the temperature shows its ramped value.
TEST (Readout, NoiseRateAndTemperature)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "crackle", 0.0f);
    setParameter (p, "whispDensity", 0.0f);
    setParameter (p, "temperature", -1.0f);
    setParameter (p, "tempLfoDepth", 0.0f);
    render (p, {}, 9600);
    EXPECT_NEAR (p.readout.noiseRate.load(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (p.readout.temperatureNow.load(), -1.0f, 1.0e-6f);
    EXPECT_EQ (p.readout.skyLetThrough.load(), 0.0f); // no depth to let through

    // Without the sky sync the whole depth goes through.
    setParameter (p, "tempLfoDepth", 0.5f);
    setParameter (p, "tempLfoSync", 0.0f);
    render (p, {}, 512);
    EXPECT_EQ (p.readout.skyLetThrough.load(), 1.0f);
}

// Everything published after a busy render is finite.
TEST (Readout, StaysFinite)
{
    SorvaneProcessor p;
    preparePlainSine (p, 44100.0, 256);
    setParameter (p, "crackle", 0.4f);
    setParameter (p, "space", 1.0f);
    std::vector<TimedMidi> events;
    for (int n = 0; n < 30; ++n)
        events.push_back ({ n * 100, MidiMessage::noteOn (1, 30 + n * 2, (juce::uint8) 127) });
    render (p, events, 20000, 256);

    const auto& r = p.readout;
    for (const float v : { r.meterWave.load(), r.meterPair.load(), r.meterTake.load(), r.meterNoise.load(),
                           r.fundamental.load(), r.noiseRate.load(), r.temperatureNow.load(), r.shownPosition.load() })
        EXPECT_TRUE (std::isfinite (v));
    for (const auto& s : r.scopeRing)
        ASSERT_TRUE (std::isfinite (s.load()));
    EXPECT_EQ (r.activeVoices.load(), 24);
}
} // namespace
} // namespace sorvane
