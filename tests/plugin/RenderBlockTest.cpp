#include "plugin/SorvaneProcessor.h"
#include "support/AudioAnalysis.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

double pitchOf (const juce::AudioBuffer<float>& b, int start, int count, double rate)
{
    return estimatePitch (b.getReadPointer (0) + start, count, rate);
}

TEST (RenderBlock, SilenceBeforeTheNoteAndTheNoteAtItsSample)
{
    for (int on : { 0, 1, 300, 511, 512, 777 })
    {
        SCOPED_TRACE (on);
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        const auto out = renderNote (p, 60, on, -1, 4096);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < on; ++i)
                ASSERT_EQ (out.getSample (c, i), 0.0f) << "channel " << c << " sample " << i;
        EXPECT_GT (peakOrInfinity (out.getReadPointer (0) + on, 4096 - on), 1.0e-4);
    }
}

TEST (RenderBlock, TheFundamentalHasTheNotesPitchAtEveryRate)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (int note : { 36, 57, 69, 84 })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, note " << note);
            SorvaneProcessor p;
            preparePlainSine (p, rate, 480);
            const auto total = (int) (rate * 0.5);
            const auto out = renderNote (p, note, 0, -1, total, 480);
            const auto f = pitchOf (out, total / 2, total / 2, rate);
            EXPECT_NEAR (semitonesBetween (noteHz (note), f), 0.0, 0.03);
        }
    }
}

TEST (RenderBlock, ThePairSoundsItsIntervalBelow)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "mutePair", 0.0f);
    setParameter (p, "interval", 1.0f); // -1 oct
    const auto out = renderNote (p, 69, 0, -1, 24000);
    EXPECT_NEAR (semitonesBetween (220.0, pitchOf (out, 12000, 12000, 48000.0)), 0.0, 0.05);
}

TEST (RenderBlock, ReleaseFadesTheNoteToSilence)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    // Hollow releases over 6 s; "release" -1 shortens that 32-fold.
    const auto out = renderNote (p, 60, 0, 9600, 48000 * 3);
    const auto held = rms (out.getReadPointer (0) + 4800, 4800);
    const auto soon = rms (out.getReadPointer (0) + 9600 + 4800, 4800);
    EXPECT_GT (held, 0.01);
    EXPECT_LT (soon, 0.5 * held);
    // From about 1 to the idle threshold 0.0002 takes ln(5000) time constants of 6 / 32 s: 1.6 s. The output
    // chain's high-pass filters then ring out far below -120 dB.
    for (int i = 9600 + 48000 * 17 / 10; i < 48000 * 3; ++i)
        ASSERT_LT (std::abs (out.getSample (0, i)), 1.0e-6f) << i;
    for (int i = 48000 * 11 / 4; i < 48000 * 3; ++i)
        ASSERT_LT (std::abs (out.getSample (0, i)), 1.0e-30f) << i;
    EXPECT_EQ (p.synth.activeVoices(), 0);
}

TEST (RenderBlock, EventsAtOneSampleActInOrderAndLateEventsAtTheEnd)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 900); // after the block
    p.processBlock (block, midi);
    EXPECT_EQ (p.synth.voiceNotes[11], 60);
    EXPECT_EQ (p.synth.voiceNotes[12], 64);
    EXPECT_EQ (p.synth.voiceNotes[10], 67);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (block.getSample (0, i), 0.0f);
}

TEST (RenderBlock, ABlockOfNoSamplesStillHandlesItsEvents)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.processBlock (empty, midi);
    EXPECT_EQ (p.synth.activeVoices(), 1);

    const auto out = render (p, {}, 4800);
    EXPECT_GT (rms (out.getReadPointer (0), 4800), 0.001);
}

TEST (RenderBlock, PitchBendMovesTheNote)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    const auto out = render (p,
                             { { 0, juce::MidiMessage::pitchWheel (1, 16383) },
                               { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) } },
                             24000);
    EXPECT_NEAR (semitonesBetween (440.0, pitchOf (out, 12000, 12000, 48000.0)), 2.0, 0.03); // default range 2
}

TEST (RenderBlock, TemperamentsRetuneTheNotes)
{
    struct Case
    {
        int temperament, root, note;
        double cents;
    };
    const Case cases[] = {
        { 0, 0, 64, 0.0 },     { 1, 0, 64, -13.69 }, { 1, 4, 68, -13.69 }, { 2, 0, 64, 7.82 },
        { 3, 0, 67, -3.42 },   { 5, 0, 70, -31.17 }, { 4, 0, 60, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "temperament " << c.temperament << " root " << c.root << " note " << c.note);
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "temperament", (float) c.temperament);
        setParameter (p, "temperRoot", (float) c.root);
        const auto out = renderNote (p, c.note, 0, -1, 24000);
        EXPECT_NEAR (100.0 * semitonesBetween (noteHz (c.note), pitchOf (out, 12000, 12000, 48000.0)), c.cents, 2.0);
    }
}

TEST (RenderBlock, AScalaScaleRetunesTheNotesAndWinsOverTheTemperament)
{
    // Note 61 is degree 1 (200 cents above 60); note 65 the next period, 59 the last degree below.
    struct Case
    {
        int note;
        double semitonesAbove60;
    };
    for (const auto& c : { Case { 60, 0.0 }, Case { 61, 2.0 }, Case { 65, 12.0 }, Case { 59, -3.0 } })
    {
        SCOPED_TRACE (c.note);
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "temperament", 2.0f);
        juce::String error;
        ASSERT_TRUE (p.loadScale ("five\n5\n200.0\n400.0\n700.0\n900.0\n2/1\n", "five.scl", error)) << error;
        const auto out = renderNote (p, c.note, 0, -1, 24000);
        EXPECT_NEAR (semitonesBetween (noteHz (60), pitchOf (out, 12000, 12000, 48000.0)), c.semitonesAbove60, 0.03);
    }
}

TEST (RenderBlock, TransitWalksThroughTheChosenWaves)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "transitSet", (float) ((1 << 2) | (1 << 5) | (1 << 7)));
    setParameter (p, "wave", 0.0f);
    setParameter (p, "transitRate", 4.0f);
    setParameter (p, "transit", 1.0f);

    render (p, {}, 48000 * 2, 480); // half of the first 4 s step
    EXPECT_NEAR (p.readout.transitPosition, 0.5f, 0.01f);
    EXPECT_EQ (p.synth.voices[0].transitA, &p.wavetables[0]);
    EXPECT_EQ (p.synth.voices[0].transitB, &p.wavetables[2]);

    render (p, {}, 48000 * 4, 480);
    EXPECT_NEAR (p.readout.transitPosition, 1.5f, 0.01f);
    EXPECT_EQ (p.synth.voices[0].transitA, &p.wavetables[2]);
    EXPECT_EQ (p.synth.voices[0].transitB, &p.wavetables[5]);

    render (p, {}, 48000 * 8, 480);
    EXPECT_EQ (p.synth.voices[0].transitA, &p.wavetables[7]);
    EXPECT_EQ (p.synth.voices[0].transitB, &p.wavetables[2]);

    setParameter (p, "transit", 0.0f);
    render (p, {}, 480);
    EXPECT_EQ (p.readout.transitPosition, -1.0f);
    EXPECT_EQ (p.synth.voices[0].transitA, nullptr);
}

TEST (RenderBlock, SyncedTransitFollowsTheSongPosition)
{
    SorvaneProcessor p;
    FakePlayHead head;
    head.bpm = 120.0;
    head.playing = true;
    head.signature = juce::AudioPlayHead::TimeSignature { 4, 4 };
    head.ppq = 8.0;
    p.setPlayHead (&head);
    preparePlainSine (p, 48000.0);
    setParameter (p, "transitSet", 3.0f);
    setParameter (p, "transitSync", 1.0f);
    setParameter (p, "transitBars", 6.0f); // 1 bar: 2 s at 120 bpm
    setParameter (p, "transit", 1.0f);

    render (p, {}, 480);
    EXPECT_NEAR (p.readout.transitPosition, 0.0f, 1.0e-6f);
    head.ppq = 10.0; // one second later in the song
    render (p, {}, 480);
    EXPECT_NEAR (p.readout.transitPosition, 0.5f, 1.0e-4f);
    head.ppq = 13.0; // 2.5 s: a step and a quarter
    render (p, {}, 480);
    EXPECT_NEAR (p.readout.transitPosition, 1.25f, 1.0e-4f);
    head.ppq = 17.0; // 4.5 s: back at the first wave of the list, a quarter of the way on
    render (p, {}, 480);
    EXPECT_NEAR (p.readout.transitPosition, 0.25f, 1.0e-4f);
}

TEST (RenderBlock, UselessTemposCountAsNoTempo)
{
    for (double bpm : { 0.0, -90.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bpm);
        SorvaneProcessor p;
        FakePlayHead head;
        head.bpm = bpm;
        head.ppq = 4.0;
        head.playing = true;
        p.setPlayHead (&head);
        preparePlainSine (p, 48000.0);
        setParameter (p, "transitSet", 3.0f);
        setParameter (p, "transitSync", 1.0f);
        setParameter (p, "transit", 1.0f);
        setParameter (p, "moonOn", 1.0f);
        const auto out = renderNote (p, 60, 0, -1, 4800);
        EXPECT_EQ (p.hostBpm.load(), 120.0);
        EXPECT_EQ (p.timing.bpm, 120.0);
        EXPECT_TRUE (std::isfinite (p.readout.transitPosition));
        EXPECT_TRUE (std::isfinite (p.getTailLengthSeconds()));
        EXPECT_TRUE (std::isfinite (peakOrInfinity (out.getReadPointer (0), 4800)));
    }

    SorvaneProcessor p;
    FakePlayHead head;
    head.bpm = 90.0;
    head.signature = juce::AudioPlayHead::TimeSignature { 0, 8 };
    p.setPlayHead (&head);
    preparePlainSine (p, 48000.0);
    render (p, {}, 64);
    EXPECT_EQ (p.hostBpm.load(), 90.0);
    EXPECT_EQ (p.timing.beatsPerBar, 4.0);
    head.signature = juce::AudioPlayHead::TimeSignature { 6, 8 };
    render (p, {}, 64);
    EXPECT_EQ (p.timing.beatsPerBar, 3.0);
}

TEST (RenderBlock, AZeroSampleRateFallsBackAndStillPlays)
{
    SorvaneProcessor p;
    preparePlainSine (p, 0.0);
    EXPECT_EQ (p.renderRate, 48000.0);
    const auto out = renderNote (p, 69, 0, -1, 24000);
    EXPECT_NEAR (semitonesBetween (440.0, pitchOf (out, 12000, 12000, 48000.0)), 0.0, 0.03);
}

TEST (RenderBlock, TailLengthFollowsMoonbounce)
{
    SorvaneProcessor p;
    EXPECT_EQ (p.getTailLengthSeconds(), 16.0);
    setParameter (p, "moonOn", 1.0f);
    setParameter (p, "moonTime", 9.0f);
    setParameter (p, "moonFeedback", 0.5f);
    setParameter (p, "moonMix", 0.2f);
    EXPECT_NEAR (p.getTailLengthSeconds(), 16.0 + std::log (1000.0) * 2.0 / std::log (2.0), 0.01);
}

TEST (RenderBlock, TheWeekParameterAsksForItsWeekOnce)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    render (p, {}, 64);
    EXPECT_EQ (p.pendingWeekIndex.load(), -1);
    setParameter (p, "week", 3.0f);
    render (p, {}, 64);
    EXPECT_EQ (p.pendingWeekIndex.load(), 3);
    setParameter (p, "week", 5.0f);
    render (p, {}, 64);
    EXPECT_EQ (p.pendingWeekIndex.load(), 5);
}

TEST (RenderBlock, EveryInstanceSharesTheWaves)
{
    SorvaneProcessor a, b;
    EXPECT_EQ (&a.wavetables, &b.wavetables);
}

TEST (RenderBlock, TheBusMustBeStereo)
{
    SorvaneProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));
}

TEST (RenderBlock, RandomParametersStayFiniteAtEveryRate)
{
    std::mt19937 random (20240611);
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, round " << round);
            SorvaneProcessor p;
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            setParameter (p, "level", 0.0f);
            p.setRateAndBufferSizeDetails (rate, 333);
            p.prepareToPlay (rate, 333);

            std::vector<TimedMidi> events;
            for (int i = 0; i < 40; ++i)
            {
                const auto at = std::uniform_int_distribution<int> (0, (int) rate) (random);
                const auto note = std::uniform_int_distribution<int> (0, 127) (random);
                events.push_back ({ at, juce::MidiMessage::noteOn (1 + i % 3, note, (juce::uint8) (1 + i * 3)) });
                events.push_back ({ at + 2000, juce::MidiMessage::noteOff (1 + i % 3, note) });
                events.push_back ({ at, juce::MidiMessage::pitchWheel (1, std::uniform_int_distribution<int> (0, 16383) (random)) });
            }
            std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

            const auto out = render (p, events, (int) rate + 4000, 333);
            for (int c = 0; c < 2; ++c)
            {
                const auto peak = peakOrInfinity (out.getReadPointer (c), out.getNumSamples());
                ASSERT_TRUE (std::isfinite (peak));
                EXPECT_LT (peak, 50.0);
            }
        }
    }
}
} // namespace
} // namespace sorvane

#include "engine/VoiceSample.h"
#include "support/RealtimeWatch.h"
#include "support/TakeFixtures.h"

namespace sorvane
{
namespace
{
TEST (RenderBlock, ABlockAllocatesNothing)
{
    {
        torvik::testing::ScopedRealtimeWatch probe;
        const auto held = std::make_unique<int> (1);
        ASSERT_EQ (probe.allocations(), 1); // the counter sees allocations at all
    }

    SorvaneProcessor p;
    FakePlayHead head;
    head.bpm = 128.0;
    head.ppq = 3.0;
    head.playing = true;
    p.setPlayHead (&head);
    preparePlainSine (p, 48000.0);
    setParameter (p, "transitSet", 7.0f);
    setParameter (p, "transit", 1.0f);
    setParameter (p, "temperament", 1.0f);
    setParameter (p, "fileSync", 1.0f);
    setParameter (p, "sampleLevel", 0.5f);
    setParameter (p, "hull", 1.0f);
    setParameter (p, "mono", 0.0f);
    p.publishTake (ostvel::VoiceSample::create (torvik::testing::makeSine (220.0, 2.0, 48000.0), 48000.0, "sine"));

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    p.processBlock (block, midi); // first use of the shared tables

    for (int round = 0; round < 20; ++round)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + round, (juce::uint8) 90), round * 7);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000 + round * 100), 100);
        midi.addEvent (juce::MidiMessage::noteOff (1, 39 + round), 300);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), round == 10 ? 400 : 511);

        torvik::testing::ScopedRealtimeWatch watch;
        p.processBlock (block, midi);
        EXPECT_EQ (watch.allocations(), 0) << "round " << round;
        head.ppq = *head.ppq + 0.02;
    }
}
} // namespace
} // namespace sorvane
