/*
 * Plays a small synth through notes, renders and drone switches, then checks both its audio and
 * its inner state: which voice a note takes, levels, stages, gates and seeds. The fixture prepares
 * a fresh synth for each of its tests, and its render leaves exactly the last stretch in the
 * buffer, so checks on the buffer never see earlier output. Many checks read state straight after
 * a call, with no render between, because only then is a change due to that call. The Scala test
 * stands apart and checks the table of note offsets on its own.
 */
#include "engine/Synth.h"
#include "engine/VoiceSample.h"
#include "support/AudioAnalysis.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::engine
{
namespace
{
struct SynthFixture : ::testing::Test
{
    Synth synth;
    juce::AudioBuffer<float> buffer { 2, 4800 };

    void SetUp() override
    {
        synth.prepare (48000.0, &sharedWaves()[0]);
        buffer.clear();
    }

    void render (int count, const Voicing& target = {})
    {
        // The last argument lets the buffer keep its memory when it shrinks. Its length becomes
        // count, so getNumSamples() later means the last render only, and its contents must be
        // cleared because the resize does not keep them.
        buffer.setSize (2, count, false, false, true);
        buffer.clear();
        synth.render (buffer, 0, count, target);
    }

    /** Starts n notes 60, 61, ..; returns the voices they took. */
    std::vector<int> play (int n, int firstNote = 60)
    {
        std::vector<int> taken;
        for (int i = 0; i < n; ++i)
            taken.push_back (synth.noteOn (firstNote + i, 0.8f));
        return taken;
    }
};

TEST_F (SynthFixture, FreeVoicesAreTakenFromTheMiddleOutward)
{
    const auto taken = play (numVoices);
    EXPECT_EQ (taken, std::vector<int> (voiceOrder.begin(), voiceOrder.end()));
}

// Among released voices the one that started first goes first, whatever the order of release: the
// keys go up as 70, 63, 75, yet the voices are taken as 63, 70, 75, that is 13, 6, 19.
TEST_F (SynthFixture, AFullSynthStealsTheEarliestReleasedVoice)
{
    play (numVoices);
    synth.noteOff (70); // started 11th: voice 6
    synth.noteOff (63); // started 4th: voice 13
    synth.noteOff (75); // started 16th: voice 19
    // Nothing is rendered after the note-offs, so the released voices still count as sounding. An
    // idle voice would be taken instead and the stealing never tried.
    for (auto& v : synth.voices)
        ASSERT_NE (v.stage, idle);

    EXPECT_EQ (synth.noteOn (90, 0.8f), 13);
    EXPECT_EQ (synth.noteOn (91, 0.8f), 6);
    EXPECT_EQ (synth.noteOn (92, 0.8f), 19);
}

TEST_F (SynthFixture, WithNothingReleasedTheOldestVoiceRestartsLegato)
{
    play (numVoices);
    // Values a fresh start would not leave behind, so the checks below can tell a continued voice
    // from a restarted one.
    synth.voices[11].wavePhase = 0.4f;
    synth.voices[11].level = 0.7f;
    synth.voices[11].stage = sustain;

    EXPECT_EQ (synth.noteOn (100, 0.8f), 11);
    EXPECT_EQ (synth.voices[11].wavePhase, 0.4f); // phases continue
    EXPECT_EQ (synth.voices[11].level, 0.7f);     // the attack restarts from the current level
    EXPECT_EQ (synth.voices[11].stage, attack);
    EXPECT_EQ (synth.voiceNotes[11], 100);
}

// Only the value left after each render is checked: whether it lasts 4, 100 or 1 samples, the
// cutoff must have arrived by its end.
TEST_F (SynthFixture, TheFirstRenderStartsAtItsTargetAndLaterOnesRamp)
{
    Voicing a, b;
    a.cutoff = 500.0f;
    b.cutoff = 900.0f;
    b.pairInterval = 12.0f;
    render (1, a);
    EXPECT_EQ (synth.voicing.cutoff, 500.0f);

    render (4, b);
    EXPECT_FLOAT_EQ (synth.voicing.cutoff, 900.0f);
    EXPECT_EQ (synth.voicing.pairInterval, 12.0f);

    // A hundred small steps gather rounding error, hence the wider tolerance.
    render (100, a);
    EXPECT_NEAR (synth.voicing.cutoff, 500.0f, 0.01f);
    render (1, b);
    EXPECT_FLOAT_EQ (synth.voicing.cutoff, 900.0f);
}

TEST_F (SynthFixture, MonoReturnsToTheNewestHeldNoteWithItsEnvelopeRunning)
{
    synth.mono = true;
    synth.glideSeconds = 0.05f;
    EXPECT_EQ (synth.noteOn (60, 0.8f), 0);
    render (2400);
    synth.noteOn (64, 0.8f);
    EXPECT_EQ (synth.voices[0].glideFrom, 60); // legato glide
    synth.noteOn (67, 0.8f);
    Voicing quick;
    quick.attack = 0.005f;
    // The first render still moves from the default attack to 5 ms; the second runs wholly at the
    // short one, so the attack is over by its end.
    render (4800, quick);
    render (4800, quick);
    const auto levelBefore = synth.voices[0].level;
    const auto stageBefore = synth.voices[0].stage;
    // If the voice were still in its attack, the later check for an unchanged stage could not tell
    // a retrigger from a running envelope.
    ASSERT_NE (stageBefore, attack);

    synth.noteOff (60); // held but silent: only leaves the stack
    EXPECT_EQ (synth.monoNote, 67);
    EXPECT_EQ (synth.monoStack, (std::vector<int> { 64, 67 }));

    // The sounding note goes, so the voice glides from 67 to the one still held. No render lies
    // between, so a changed level could only come from noteOff.
    synth.noteOff (67);
    EXPECT_EQ (synth.monoNote, 64);
    EXPECT_EQ (synth.voices[0].note, 64);
    EXPECT_EQ (synth.voices[0].glideFrom, 67);
    EXPECT_EQ (synth.voices[0].level, levelBefore);
    EXPECT_EQ (synth.voices[0].stage, stageBefore);

    synth.noteOff (64);
    EXPECT_EQ (synth.voices[0].stage, release);
    EXPECT_EQ (synth.monoNote, -1);
}

TEST_F (SynthFixture, WidthPlacesTheVoices)
{
    struct Case
    {
        float width;
        int voice;
        float left, right;
    };
    const Case cases[] = {
        { 0.0f, 0, std::sqrt (0.5f), std::sqrt (0.5f) },
        { 1.5f, 0, std::sqrt (0.95f), std::sqrt (0.05f) },
        { 1.5f, 23, std::sqrt (0.05f), std::sqrt (0.95f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.width << " " << c.voice);
        // Preparing again clears the voice of the previous case, as voice 0 is used twice.
        synth.prepare (48000.0, &sharedWaves()[0]);
        synth.width = c.width;
        auto& v = synth.voices[(size_t) c.voice];
        // Started directly rather than by noteOn, so the case chooses the voice and no other
        // sounds.
        v.start (60, 1.0f, false, -1, 0.0f, false);
        render (2000);
        const auto l = buffer.getSample (0, 1999), r = buffer.getSample (1, 1999);
        // Silence would satisfy the comparison below, since both products would be 0.
        ASSERT_GT (std::abs (l) + std::abs (r), 0.0f);
        // Cross-multiplied, so the voice's own level drops out and nothing is divided by a tiny
        // number. At width 1.5 a voice at level s gives s * sqrt (0.95) and s * sqrt (0.05), and
        // both products are about 0.218 s.
        EXPECT_NEAR (l * c.right, r * c.left, 1.0e-5f);
    }
}

TEST_F (SynthFixture, ReleaseAllQuietsEverything)
{
    play (5);
    synth.releaseAll();
    for (auto n : synth.voiceNotes)
        EXPECT_EQ (n, -1);
    // The notes are forgotten at once, but the voices still have to fade; the short release then
    // gets a full second to finish them.
    render (4800);
    Voicing quick;
    quick.release = 0.01f;
    for (int i = 0; i < 10; ++i)
        render (4800, quick);
    EXPECT_EQ (synth.activeVoices(), 0);
}

TEST_F (SynthFixture, TheDroneGateFadesOverThirtyMilliseconds)
{
    synth.lastNote = 60;
    synth.engageDrone();
    EXPECT_EQ (synth.droneNote, 60);
    EXPECT_FLOAT_EQ (synth.droneRatio, std::exp2 (12.0f / 12.0f)); // root 48
    for (auto& v : synth.voices)
        EXPECT_TRUE (v.takeGateClosing);

    // Thirty milliseconds are 1440 samples at 48 kHz. The gate must still be short of 1 after 1439
    // and full after 1441, which leaves one sample for rounding.
    render (1439);
    EXPECT_LT (synth.droneGate, 1.0f);
    render (2);
    EXPECT_EQ (synth.droneGate, 1.0f);
    // Without a take the drone is silent.
    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);

    synth.releaseDrone();
    render (1441);
    EXPECT_EQ (synth.droneGate, 0.0f);
    EXPECT_FALSE (synth.voices[5].takeGateClosing);
}

TEST_F (SynthFixture, PrepareFallsBackForAMissingRate)
{
    // NaN needs its own case because any ordered comparison with it is false, so a plain test for
    // a rate of zero or less would let it through.
    for (double r : { 0.0, -44100.0, std::nan ("") })
    {
        synth.prepare (r, &sharedWaves()[0]);
        EXPECT_EQ (synth.sampleRate, 48000.0);
        EXPECT_EQ (synth.voices[3].sampleRate, 48000.0);
        synth.noteOn (60, 1.0f);
        render (480);
        EXPECT_TRUE (std::isfinite (torvik::testing::peakOrInfinity (buffer.getReadPointer (0), 480)));
    }
}

TEST_F (SynthFixture, PrepareTwiceTunesTheVoicesAlike)
{
    synth.prepare (44100.0, &sharedWaves()[0]);
    const auto first = synth.voices[7].bodyLeft.sections[2].a1;
    // Both values are read before the second prepare; a seed that moved on from its old value
    // instead of being set anew would show.
    const auto seed = synth.voices[7].seed;
    synth.prepare (44100.0, &sharedWaves()[0]);
    EXPECT_EQ (synth.voices[7].bodyLeft.sections[2].a1, first);
    EXPECT_EQ (synth.voices[7].seed, seed);
    // The product wraps at 32 bits: 21235486088 less four times 4294967296 is 4055616904, and
    // adding 12345 gives 4055629249.
    EXPECT_EQ (synth.voices[7].seed, 12345u + 8u * 2654435761u);
    EXPECT_EQ (synth.voices[7].noiseState, 44100u + 22222u);
}

TEST (Scala, MapsDegreesOntoNotes)
{
    std::array<float, 128> cents {};
    // Entry j holds degree j + 1, so degree 0 is left out and the last entry, 1200 cents, is the
    // period.
    for (int j = 0; j < 12; ++j)
        cents[(size_t) j] = 100.0f * (float) (j + 1);
    std::array<float, 128> notes;
    mapScala (cents.data(), 12, 0, notes);
    for (auto n : notes)
        EXPECT_NEAR (n, 0.0f, 1.0e-5f);

    // A five-degree scale: note 60 is degree 0, 65 the next period, 59 the last degree below it.
    const float pentatonic[] = { 200.0f, 400.0f, 700.0f, 900.0f, 1200.0f };
    mapScala (pentatonic, 5, 0, notes);
    EXPECT_NEAR (notes[60], 0.0f, 1.0e-5f);
    // Results are semitones away from equal temperament. Degree 1 lies at 200 cents, 2 semitones,
    // where note 61 would lie at 1, so the offset is 1.
    EXPECT_NEAR (notes[61], 2.0f - 1.0f, 1.0e-5f);
    EXPECT_NEAR (notes[65], 12.0f - 5.0f, 1.0e-5f);
    // Degree 4 one period down lies at 900 - 1200 = -300 cents; note 59 would lie at -1 semitone,
    // so the offset is -2.
    EXPECT_NEAR (notes[59], (900.0f - 1200.0f) / 100.0f + 1.0f, 1.0e-5f);

    // The root moves degree 0 to its pitch class above 60.
    mapScala (pentatonic, 5, 14, notes);
    // Root 14 has pitch class 2, which puts degree 0 on note 62.
    EXPECT_NEAR (notes[62], 0.0f, 1.0e-5f);
    EXPECT_NEAR (notes[63], 1.0f, 1.0e-5f);
}
} // namespace
} // namespace sorvane::engine

namespace sorvane::engine
{
namespace
{
TEST_F (SynthFixture, TheDronePlaysTheTakeAtTheLastNoteAndFadesIn)
{
    const auto take = ostvel::VoiceSample::create (torvik::testing::makeSine (220.0, 2.0, 48000.0), 48000.0, "sine");
    ASSERT_NE (take, nullptr);
    // The synth gets a bare pointer, so take has to stay alive through all the renders below.
    synth.setTake (take.get());

    Voicing v;
    v.takeLevel = 1.0f;
    v.cutoff = 12000.0f;
    v.resonance = 0.0f;
    synth.lastNote = 60; // an octave above the take root 48
    synth.rootNote = 48;
    synth.engageDrone();
    render (9600, v);

    const auto* left = buffer.getReadPointer (0);
    // Ten samples into the 1440 of the fade the gate is only about 0.007 open.
    EXPECT_LT (std::abs (left[10]), 0.01f);
    EXPECT_GT (torvik::testing::rms (left + 4800, 4800), 0.01);
    // Starts 50 ms in, after the fade. The take's 220 Hz, raised by the 12 semitones from root 48
    // to note 60, gives 440 Hz.
    EXPECT_NEAR (torvik::testing::strongestFrequency (left + 2400, 7200, 48000.0, 100.0, 1000.0), 440.0, 3.0);
    EXPECT_GT (synth.droneEnergy, 0.0);

    synth.releaseDrone();
    render (1441, v);
    render (480, v);
    EXPECT_EQ (buffer.getMagnitude (0, 480), 0.0f);
}

TEST_F (SynthFixture, AMonoTakeSoundsAlikeOnBothSidesAndAStereoTakeDoesNot)
{
    auto stereo = torvik::testing::makeSine (330.0, 1.0, 48000.0, 0.5f, 2);
    // The right side plays at a quarter of the left, comfortably under the half allowed below.
    stereo.applyGain (1, 0, stereo.getNumSamples(), 0.25f);

    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        synth.prepare (48000.0, &sharedWaves()[0]);
        const auto take = ostvel::VoiceSample::create (channels == 1 ? torvik::testing::makeSine (330.0, 1.0, 48000.0)
                                                                     : stereo,
                                                       48000.0, "take");
        ASSERT_NE (take, nullptr);
        synth.setTake (take.get());
        // Width 0 puts the voices in the centre, so a difference between the sides can only come
        // from the take.
        synth.width = 0.0f;

        Voicing v;
        v.takeLevel = 1.0f;
        v.waveLevel = v.pairLevel = 0.0f;
        synth.noteOn (60, 1.0f);
        render (4800, v);
        const auto l = torvik::testing::rms (buffer.getReadPointer (0) + 2400, 2400);
        const auto r = torvik::testing::rms (buffer.getReadPointer (1) + 2400, 2400);
        EXPECT_GT (l, 0.001);
        if (channels == 1)
            EXPECT_NEAR (l, r, 1.0e-6);
        else
            EXPECT_LT (r, 0.5 * l);
    }
}
} // namespace
} // namespace sorvane::engine
