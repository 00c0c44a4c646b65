// The render path's shortcuts must give what the plain formulas give: each is checked here against the same unit
// made to take the long way.
#include "engine/Reverb.h"
#include "engine/Synth.h"
#include "engine/Tanh.h"
#include "support/Bits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace sorvane::engine
{
namespace
{
using torvik::testing::bitsOf;

TEST (RenderShortcuts, BatchedRingReadsEqualSingleReads)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    std::array<DelayRing, 8> rings;
    for (size_t r = 0; r < rings.size(); ++r)
    {
        rings[r].setSize (40 + 97 * (int) r);
        for (int i = 0; i < 3 * rings[r].size() + (int) r; ++i)
            rings[r].push (sample (random));
    }

    std::uniform_real_distribution<float> delay (-5.0f, 1000.0f);
    for (int round = 0; round < 2000; ++round)
    {
        std::array<const DelayRing*, 16> which;
        std::array<float, 16> delays, batched;
        for (size_t k = 0; k < which.size(); ++k)
        {
            which[k] = &rings[(k + (size_t) round) % rings.size()];
            // Whole, fractional and out-of-range delays alike.
            delays[k] = k % 5 == 0 ? std::floor (delay (random)) : delay (random);
        }
        readCubicBatch (which, delays, batched);
        for (size_t k = 0; k < which.size(); ++k)
            ASSERT_EQ (bitsOf (batched[k]), bitsOf (which[k]->readCubic (delays[k])))
                << "round " << round << " read " << k << " delay " << delays[k];

        for (auto& ring : rings)
            ring.push (sample (random));
    }
}

/** Feeds a reverb bursts with long silences between them, in blocks, and returns its output. With `longWay` the
    silence shortcut is kept from ever starting. */
std::vector<float> renderBursts (bool longWay, float shimmer, int& silentBlocks)
{
    silentBlocks = 0;
    // As on the audio thread: tails fall to zero instead of lingering as denormals.
    const juce::ScopedNoDenormals noDenormals;
    Reverb reverb;
    reverb.prepare (48000.0);
    ReverbSettings settings;
    settings.size = 0.3f;
    settings.decay = 0.05f; // a short tail, so that the network falls silent within the render
    settings.shimmer = shimmer;

    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    constexpr int blockSize = 480;
    std::vector<float> out;
    std::vector<float> left (blockSize), right (blockSize);

    for (int block = 0; block < 2400; ++block)
    {
        const auto loud = block % 1200 < 4;
        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = loud ? sample (random) : 0.0f;
            right[(size_t) i] = loud ? sample (random) : 0.0f;
        }
        // A design change halfway through a silence must be taken up as well.
        if (block == 1900)
            settings.size = 0.6f;
        reverb.configure (Reverb::design (settings, 48000.0));
        if (longWay)
            reverb.quietRun = reverb.quietShiftRun = 0;
        silentBlocks += reverb.quietRun >= reverb.longestRing ? 1 : 0;
        reverb.process (left.data(), right.data(), left.data(), right.data(), blockSize);
        out.insert (out.end(), left.begin(), left.end());
        out.insert (out.end(), right.begin(), right.end());
    }
    return out;
}

TEST (RenderShortcuts, ASilentReverbGivesWhatTheFullNetworkGives)
{
    for (auto shimmer : { 0.0f, 0.8f })
    {
        SCOPED_TRACE (shimmer);
        int silentFull = 0, silentQuick = 0;
        const auto full = renderBursts (true, shimmer, silentFull);
        const auto quick = renderBursts (false, shimmer, silentQuick);
        EXPECT_EQ (silentFull, 0);
        EXPECT_GT (silentQuick, 500); // the shortcut did run, over silences before and after a design change
        ASSERT_EQ (full.size(), quick.size());

        size_t heard = 0;
        for (size_t i = 0; i < full.size(); ++i)
        {
            ASSERT_EQ (full[i], quick[i]) << "sample " << i / 2;
            heard += full[i] != 0.0f ? 1 : 0;
        }
        EXPECT_GT (heard, full.size() / 10); // both bursts ring out
    }
}

TEST (RenderShortcuts, RoundedTanhIsWithinOneUnitOfTheExactValue)
{
    long worst = 0, worstLibrary = 0;
    for (float x = -12.0f; x < 12.0f; x = std::nextafter (x + 0.0007f, 13.0f))
    {
        const auto exact = (float) std::tanh ((long double) x);
        worst = std::max (worst, (long) std::abs (bitsOf (tanhRounded (x)) - bitsOf (exact)));
        worstLibrary = std::max (worstLibrary, (long) std::abs (bitsOf (std::tanh (x)) - bitsOf (exact)));
    }
    EXPECT_LE (worst, 1);
    EXPECT_LE (worst, worstLibrary);

    for (auto x : { 0.0f, -0.0f, 1.0e-30f, -1.0e-6f, 0x1p-12f, 9.1f, 50.0f, -1.0e30f })
        EXPECT_NEAR (tanhRounded (x), std::tanh (x), 1.0e-7f * std::max (1.0f, std::abs (x))) << x;
    EXPECT_EQ (tanhRounded (INFINITY), 1.0f);
    EXPECT_EQ (tanhRounded (-INFINITY), -1.0f);
    EXPECT_TRUE (std::isnan (tanhRounded (NAN)));
}

/** A voicing that glides in every field a voice reads, so that nothing the voice keeps can go stale unseen. */
Voicing glidingVoicing (int j)
{
    Voicing v;
    v.attack = 0.01f + 0.00001f * (float) (j % 700);
    v.decay = 0.2f + 0.0001f * (float) (j % 300);
    v.release = 0.3f;
    v.sustain = 0.6f;
    v.waveDetune = 3.0f + 0.01f * (float) j;
    v.pairDetune = -5.0f + 0.02f * (float) j;
    v.pairInterval = -12.0f;
    v.pairLevel = 0.5f;
    v.waveLevel = 0.7f;
    v.driftPitch = 0.3f;
    v.drive = 0.4f;
    v.resonance = 0.5f;
    v.cutoff = 2000.0f;
    return v;
}

TEST (RenderShortcuts, VoicesGiveTheSameSamplesWithTheSharedRatiosAndTheKeptCoefficient)
{
    Synth synth;
    synth.prepare (48000.0, &sharedWaves()[2]);
    auto& quick = synth.voices[0];
    auto& full = synth.voices[1];
    full = quick;
    quick.start (57, 0.8f, false, -1, 0.0f, false);
    full.start (57, 0.8f, false, -1, 0.0f, false);

    for (int j = 0; j < 48000; ++j)
    {
        const auto v = glidingVoicing (j % 20000 < 10000 ? j : 0); // gliding, then holding still
        if (j == 30000)
            quick.stage = full.stage = release;

        VoiceContext c;
        c.driftLfo = std::sin (0.001f * (float) j);
        c.bend = 0.5f;
        c.wander = 0.2f;

        // The long way: no ratios handed in, the coefficient worked out afresh.
        full.coefficientSeconds = -1.0f;
        const auto expected = full.render (v, c);

        c.pitchRatio = std::exp2 ((v.driftPitch * c.driftLfo + c.bend) / 12.0f);
        c.detuneRatio = std::exp2 (v.waveDetune / 1200.0f);
        c.pairRatio = std::exp2 ((v.pairDetune / 100.0f + v.pairInterval) / 12.0f);
        ASSERT_EQ (bitsOf (quick.render (v, c)), bitsOf (expected)) << "sample " << j;
        ASSERT_EQ (quick.stage, full.stage);
    }
}

TEST (RenderShortcuts, TheVoicingRampsFieldByFieldAsThroughTheMemberPointers)
{
    // The synth ramps its voicing as one array of floats; every field must step as the increments through each
    // row's member pointer would move it, sample for sample, over renders of several lengths (a voice sounding, so
    // the full render runs).
    Synth synth;
    synth.prepare (48000.0, &sharedWaves()[2]);
    synth.noteOn (60, 0.8f);
    Voicing target, expected;
    for (size_t f = 0; f < voicingFields.size(); ++f)
        expected.*voicingFields[f].field = target.*voicingFields[f].field = 0.1f + 0.37f * (float) f;
    juce::AudioBuffer<float> buffer (2, 200);
    synth.render (buffer, 0, 1, target);
    expected.pairInterval = target.pairInterval;
    for (const auto count : { 200, 7, 64, 65, 130 })
    {
        for (size_t f = 0; f < voicingFields.size(); ++f)
            target.*voicingFields[f].field = std::sin (1.7f * (float) (f + (size_t) count)) * 3.0f;
        std::array<float, numVoicingFields> increments;
        for (size_t f = 0; f < voicingFields.size(); ++f)
        {
            const auto field = voicingFields[f].field;
            increments[f] = field == &Voicing::pairInterval ? 0.0f
                                                            : (target.*field - expected.*field) / (float) count;
        }
        expected.pairInterval = target.pairInterval;
        for (int j = 0; j < count; ++j)
            for (size_t f = 0; f < voicingFields.size(); ++f)
                expected.*voicingFields[f].field += increments[f];
        buffer.clear();
        synth.render (buffer, 0, count, target);
        for (size_t f = 0; f < voicingFields.size(); ++f)
            ASSERT_EQ (bitsOf (synth.voicing.*voicingFields[f].field), bitsOf (expected.*voicingFields[f].field))
                << "field " << f << " after " << count;
        ASSERT_EQ (synth.activeVoices(), 1);
    }
}

TEST (RenderShortcuts, SharedEnvelopeCoefficientsEqualTheFormula)
{
    // Voices in different stages, times that repeat, move or tie across stages, two rates, and odd times (below the
    // floor, zero, negative, NaN): every value the shared entries hand out is the one worked out afresh.
    const std::array<float, 8> times { 0.25f, 0.2500001f, 1.5f, 0.0001f, 0.0f, -1.0f, 3.0f,
                                       std::numeric_limits<float>::quiet_NaN() };
    const std::array<double, 2> rates { 48000.0, 44100.0 };
    std::mt19937 random (11);
    SharedEnvelopeCoefficients shared;
    for (int i = 0; i < 20000; ++i)
    {
        const auto stage = (int) (random() % 5);
        const auto seconds = times[random() % times.size()];
        const auto rate = rates[(random() % 16) == 0 ? 1 : 0];
        ASSERT_EQ (bitsOf (shared.get (stage, seconds, rate)), bitsOf (envelopeCoefficient (seconds, rate)))
            << "call " << i << " stage " << stage << " seconds " << seconds << " rate " << rate;
    }
}

TEST (RenderShortcuts, VoicesSharingEnvelopeCoefficientsRenderAsAlone)
{
    // Voices started at different times sit in different stages while the times glide every sample; each must render
    // the same bits with the synth's shared coefficients as with its own.
    const juce::ScopedNoDenormals noDenormals;
    std::array<Voice, 6> sharing, alone;
    for (size_t k = 0; k < sharing.size(); ++k)
    {
        sharing[k].envRate = alone[k].envRate = 48000.0;
        sharing[k].sampleRate = alone[k].sampleRate = 48000.0;
    }
    Voicing v;
    v.attack = 0.01f;
    v.decay = 0.05f;
    v.sustain = 0.4f;
    v.release = 0.03f;
    std::array<SharedEnvelopeCoefficients, 4> entries;
    for (int s = 0; s < 12000; ++s)
    {
        for (size_t k = 0; k < sharing.size(); ++k)
        {
            if (s == (int) k * 700)
            {
                sharing[k].start (48 + (int) k, 0.8f, false, -1, 0.0f, false);
                alone[k].start (48 + (int) k, 0.8f, false, -1, 0.0f, false);
            }
            if (s == 6000 + (int) k * 500)
                sharing[k].stage = alone[k].stage = release;
        }
        v.attack += 1.0e-6f;
        v.decay += 3.0e-6f;
        v.release += 2.0e-6f;
        VoiceContext own, common;
        common.envelope = &entries[(size_t) s % entries.size()];
        for (size_t k = 0; k < sharing.size(); ++k)
        {
            VoiceSource a, b;
            ASSERT_EQ (sharing[k].source (v, common, a), alone[k].source (v, own, b)) << "sample " << s;
            ASSERT_EQ (bitsOf (sharing[k].level), bitsOf (alone[k].level)) << "sample " << s << " voice " << k;
            ASSERT_EQ (bitsOf (a.amplitude), bitsOf (b.amplitude)) << "sample " << s << " voice " << k;
        }
    }
}
} // namespace
} // namespace sorvane::engine
