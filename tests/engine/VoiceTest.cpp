/*
 * Checks one synth voice and two of its building blocks, the ladder filter and the body resonator,
 * a sample at a time. The fixture drives voice 0 of a prepared Synth directly: a test starts a
 * note, renders with a Voicing and a VoiceContext, then looks at the output and at the state left
 * in the voice. That state carries on between renders, so the order of the calls matters within a
 * test.
 */
#include "engine/Synth.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sorvane::engine
{
namespace
{
using torvik::testing::estimatePitch;

/** A plain voicing: the sine of the "PHASE" wave's last frame alone, an open filter, no LFO, a fast envelope. */
Voicing sineVoicing()
{
    Voicing v;
    v.waveFrame = v.pairFrame = 1.0f;
    v.waveLevel = 1.0f;
    v.pairLevel = 0.0f;
    v.driftFrame = v.driftCutoff = v.swellCutoff = v.swellLevel = 0.0f;
    v.cutoff = 16000.0f;
    v.filterEnv = 0.0f;
    v.resonance = 0.0f;
    v.attack = 0.001f;
    v.decay = 0.01f;
    // With full sustain the level stays constant after the attack, which leaves a steady tone to
    // measure.
    v.sustain = 1.0f;
    v.release = 0.05f;
    v.gain = 1.0f;
    return v;
}

// voice is a reference into synth, so synth has to be declared first. SetUp prepares at 48 kHz
// before each test, and tests that loop over rates or cases prepare again for each one.
struct VoiceFixture : ::testing::Test
{
    Synth synth;
    Voice& voice = synth.voices[0];
    double rate = 48000.0;

    void prepare (double r)
    {
        rate = r;
        synth.prepare (r, &sharedWaves()[4]);
    }

    // Collects the returned channel only; the other is left in voice.rightOut. Successive calls
    // continue the same note without a gap.
    std::vector<float> render (const Voicing& v, int count, const VoiceContext& c = {})
    {
        std::vector<float> out ((size_t) count);
        for (auto& s : out)
            s = voice.render (v, c);
        return out;
    }

    void SetUp() override { prepare (48000.0); }
};

TEST_F (VoiceFixture, AnIdleVoiceIsSilentAndAdvancesNothing)
{
    // A phase other than 0 shows a reset as well as an advance. Wander is on because a running
    // voice would then move its seed.
    voice.wavePhase = 0.3f;
    const auto noise = voice.noiseState;
    const auto seed = voice.seed;
    VoiceContext c;
    c.wander = 1.0f;
    EXPECT_EQ (voice.render (sineVoicing(), c), 0.0f);
    EXPECT_EQ (voice.rightOut, 0.0f);
    EXPECT_EQ (voice.wavePhase, 0.3f);
    EXPECT_EQ (voice.noiseState, noise);
    EXPECT_EQ (voice.seed, seed);
}

TEST_F (VoiceFixture, PlaysItsNoteAtTheRightPitchAtEveryRate)
{
    for (double r : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int note : { 45, 60, 81 })
        {
            SCOPED_TRACE (::testing::Message() << r << " Hz, note " << note);
            prepare (r);
            voice.start (note, 1.0f, false, -1, 0.0f, false);
            const auto out = render (sineVoicing(), (int) (r * 0.2));
            // Skips the first 0.1 s, which holds the attack. What is left is long enough even for
            // note 45: 11 periods at 110 Hz.
            const auto tail = (int) (r * 0.1);
            const auto f = estimatePitch (out.data() + tail, (int) out.size() - tail, r);
            EXPECT_NEAR (torvik::testing::semitonesBetween (440.0 * std::exp2 ((note - 69) / 12.0), f), 0.0, 0.02);
        }
    }
}

TEST_F (VoiceFixture, TheEnvelopeRisesDecaysAndReleasesToIdle)
{
    auto v = sineVoicing();
    v.attack = 0.01f;
    v.sustain = 0.5f;
    voice.start (60, 1.0f, false, -1, 0.0f, false);
    EXPECT_EQ (voice.stage, attack);
    render (v, 4800);
    EXPECT_EQ (voice.stage, sustain);
    EXPECT_NEAR (voice.level, 0.5f, 0.002f);

    voice.stage = release;
    // The release is exponential and ends at a level of 0.0002: from 0.5 that takes 0.05 x ln
    // (2500) = 0.39 s, or 18777 samples, with 10 to spare. The level is then set to exactly 0.
    render (v, (int) (48000 * 0.05 * std::log (0.5 / 0.0002)) + 10);
    EXPECT_EQ (voice.stage, idle);
    EXPECT_EQ (voice.level, 0.0f);
}

TEST_F (VoiceFixture, GlideLandsExactlyOnTheNote)
{
    // Glides from note 48 over 0.1 s, so 12 semitones are spread over 4800 samples.
    voice.start (60, 1.0f, false, 48, 0.1f, false);
    EXPECT_FLOAT_EQ (voice.glideSlope, 12.0f / 4800.0f);
    EXPECT_EQ (voice.pitch, 48.0f);
    render (sineVoicing(), 2400);
    EXPECT_NEAR (voice.pitch, 54.0f, 0.01f);
    // 2400 + 2500 samples run past the end of the glide. The pitch has to be set to the note
    // there, since adding up rounded float steps would not reach exactly 60.
    render (sineVoicing(), 2500);
    EXPECT_EQ (voice.pitch, 60.0f);
    EXPECT_EQ (voice.glideSlope, 0.0f);

    // Without a note to glide from (-1), or with a glide time of 0, the pitch starts on the new
    // note at once.
    voice.start (64, 1.0f, true, -1, 0.1f, false);
    EXPECT_EQ (voice.pitch, 64.0f);
    voice.start (67, 1.0f, true, 60, 0.0f, false);
    EXPECT_EQ (voice.pitch, 67.0f);
}

TEST_F (VoiceFixture, WanderOnlyRunsWhenItIsOn)
{
    voice.start (60, 1.0f, false, -1, 0.0f, false);
    const auto seed = voice.seed;
    render (sineVoicing(), 100);
    // A random draw changes the seed, so an unchanged seed proves that none was made.
    EXPECT_EQ (voice.seed, seed);
    EXPECT_EQ (voice.wanderState, 0.0f);

    VoiceContext c;
    c.wander = 1.0f;
    render (sineVoicing(), 100, c);
    EXPECT_NE (voice.seed, seed);
}

TEST_F (VoiceFixture, NoiseAndRingNeedTheOscillators)
{
    auto v = sineVoicing();
    v.waveLevel = v.pairLevel = 0.0f;
    v.noiseLevel = 1.0f;
    v.ringLevel = 1.0f;
    voice.start (60, 1.0f, false, -1, 0.0f, false);
    for (auto s : render (v, 2000))
        ASSERT_EQ (s, 0.0f);

    // The note is not started again: raising one oscillator is enough to let the running voice
    // sound.
    v.waveLevel = 0.5f;
    const auto out = render (v, 2000);
    EXPECT_GT (torvik::testing::rms (out.data(), 2000), 0.05);
}

TEST_F (VoiceFixture, TemperamentAndScalaShiftTheNote)
{
    std::array<float, 12> offsets {};
    // Offsets are looked up by distance from the root: note 64 is 4 steps above root 0 and gets
    // -0.1369, but 2 steps above root 2 and gets 0. The Scala table is indexed by the note number
    // itself, and wins when both are given.
    offsets[4] = -0.1369f; // a just major third above C
    std::array<float, 128> scala {};
    scala[64] = 0.5f;

    struct Case
    {
        const char* name;
        bool useTemperament, useScala;
        int root;
        double expectedSemitones;
    };
    const Case cases[] = {
        { "equal", false, false, 0, 0.0 },
        { "temperament", true, false, 0, -0.1369 },
        { "temperament on another root", true, false, 2, 0.0 },
        { "scala wins", true, true, 0, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        prepare (48000.0);
        VoiceContext context;
        context.temperament = c.useTemperament ? offsets.data() : nullptr;
        context.temperamentRoot = c.root;
        context.scala = c.useScala ? scala.data() : nullptr;
        voice.start (64, 1.0f, false, -1, 0.0f, false);
        const auto out = render (sineVoicing(), 9600, context);
        const auto f = estimatePitch (out.data() + 4800, 4800, 48000.0);
        EXPECT_NEAR (torvik::testing::semitonesBetween (440.0 * std::exp2 ((64 - 69) / 12.0), f), c.expectedSemitones,
                     0.02);
    }
}

TEST_F (VoiceFixture, ExtremeBendsAndIntervalsStayFinite)
{
    auto v = sineVoicing();
    v.pairLevel = 1.0f;
    v.pairInterval = 200.0f;
    v.waveDetune = 1.0e5f;
    for (float bend : { 500.0f, -500.0f, 96.0f })
    {
        prepare (44100.0);
        VoiceContext c;
        c.bend = bend;
        voice.start (127, 1.0f, false, -1, 0.0f, false);
        for (auto s : render (v, 2000, c))
            ASSERT_TRUE (std::isfinite (s)) << bend;
        // Phases are fractions of a cycle and have to stay in [0, 1) however extreme the pitch
        // asked for; a NaN would fail both comparisons.
        EXPECT_GE (voice.wavePhase, 0.0f);
        EXPECT_LT (voice.wavePhase, 1.0f);
        EXPECT_GE (voice.pairPhase, 0.0f);
        EXPECT_LT (voice.pairPhase, 1.0f);
    }
}

TEST (LadderFilter, ClampsItsCutoffAndScalesItsFeedback)
{
    for (double rate : { 22050.0, 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // Both get the same input, and each output depends on the filter's history, so equal
        // samples all the way mean the clamped cutoff was used throughout.
        LadderFilter a, b;
        a.sampleRate = b.sampleRate = rate;
        for (int i = 0; i < 2000; ++i)
        {
            const auto x = std::sin (0.05f * (float) i);
            // Above 0.45 x rate it behaves as at 0.45 x rate; below 20 Hz as at 20 Hz; never unstable.
            EXPECT_FLOAT_EQ (a.process (x, 1.0e6f, 1.0f), b.process (x, 0.45f * (float) rate, 1.0f));
            ASSERT_TRUE (std::isfinite (a.lastOut));
        }

        LadderFilter low, twenty;
        low.sampleRate = twenty.sampleRate = rate;
        for (int i = 0; i < 200; ++i)
            EXPECT_FLOAT_EQ (low.process (1.0f, 1.0f, 0.5f), twenty.process (1.0f, 20.0f, 0.5f));
    }

    // With resonance 1 the first output sample is (1 + 1.9) x the input through the four stages.
    LadderFilter f;
    f.sampleRate = 48000.0;
    // From rest, a stage passes g / (1 + g) of its input, about 0.0615 here. There is no earlier
    // output to feed back yet, so the result is 2.9 x 0.0615^4, about 4.15e-5.
    auto g = std::tan (3.14159265f * 1000.0f / 48000.0f);
    g /= 1.0f + g;
    float u = 2.9f;
    for (int stage = 0; stage < 4; ++stage)
        u = u * g;
    EXPECT_NEAR (f.process (1.0f, 1000.0f, 1.0f), u, 1.0e-7f);
}

TEST (BodyResonator, StaysStableAndColoursTheSound)
{
    for (double rate : { 22050.0, 48000.0, 192000.0 })
    {
        BodyResonator body;
        body.prepare (rate, 12345u);
        double energyIn = 0.0, energyOut = 0.0;
        for (int i = 0; i < (int) rate; ++i)
        {
            const auto x = i == 0 ? 1.0f : 0.0f;
            // process returns the input plus the resonance, so taking x away leaves the resonance
            // alone. After the single impulse, what remains is the sections' own ringing.
            const auto y = body.process (x, 1.0f) - x;
            ASSERT_TRUE (std::isfinite (y));
            energyIn += x * x;
            energyOut += y * y;
        }
        EXPECT_GT (energyOut, 0.0);
        EXPECT_LT (std::abs (body.sections[0].z1), 1.0e-6f); // rings out within a second
    }
}
} // namespace
} // namespace sorvane::engine
