/*
 * Drives the grain reader one sample at a time over small synthetic takes and checks both what it
 * plays and where its head and grains stand. The head moves by a whole step whenever a grain
 * starts, while each grain reads on by itself, so speed through the take and pitch are tested
 * apart. Several tests set the reader's fields by hand after prepare, to place a single grain or
 * to reach settings prepare would not give. The last tests sweep extreme settings and compare edge
 * reads with a plain reference calculation.
 */
#include "engine/TakePitch.h"
#include "engine/TakeReader.h"
#include "support/Bits.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ostvel::VoiceSample;
using sorvane::engine::TakeReader;
using namespace torvik::testing;

namespace
{
using torvik::testing::sameBits;

/** A take over the whole buffer with the whole of it as the steady stretch. */
std::shared_ptr<VoiceSample> wholeTake (const juce::AudioBuffer<float>& audio, double rate)
{
    const int n = audio.getNumSamples();
    // The numbers are start and length of the trim, then start and length of the steady stretch;
    // here both cover the whole buffer.
    return VoiceSample::restore (audio, rate, "t", 0, n, 0, n);
}

juce::AudioBuffer<float> render (TakeReader& reader, const VoiceSample* take, int samples)
{
    juce::AudioBuffer<float> out (2, samples);

    for (int i = 0; i < samples; ++i)
    {
        // next returns the left sample and leaves the right one in rightOut, where the following
        // call replaces it, so it must be read straight away.
        out.setSample (0, i, reader.next (take));
        out.setSample (1, i, reader.rightOut);
    }

    return out;
}

/** A buffer whose sample i holds i / 1000, so a read shows where it came from. */
juce::AudioBuffer<float> makeRamp (int samples)
{
    juce::AudioBuffer<float> ramp (1, samples);

    for (int i = 0; i < samples; ++i)
        ramp.setSample (0, i, (float) i / 1000.0f);

    return ramp;
}
} // namespace

TEST (TakeReader, EmptyTakesAreSilent)
{
    const auto audio = makeSine (440.0, 0.5, 48000.0);
    // A steady stretch of 64 samples is too short to play and must behave just like no take at
    // all.
    const auto shortSteady = VoiceSample::restore (audio, 48000.0, {}, 0, audio.getNumSamples(), 100, 64);
    ASSERT_NE (shortSteady, nullptr);

    for (const VoiceSample* take : { (const VoiceSample*) nullptr, (const VoiceSample*) shortSteady.get() })
    {
        TakeReader reader;
        reader.prepare (48000.0);
        // A leftover value, so the zero expected below proves that the reader wrote it.
        reader.rightOut = 0.3f;
        const auto out = render (reader, take, 5000);
        EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
        EXPECT_EQ (reader.rightOut, 0.0f);
        EXPECT_EQ (reader.playhead, 0.0);
        EXPECT_EQ (reader.lastGrain, -1);
    }
}

TEST (TakeReader, PrepareAndResetKeepWhatTheyShould)
{
    TakeReader reader;
    EXPECT_EQ (reader.grainLength, 2880.0f);
    reader.grainMs = 100.0f;
    // A rate below zero falls back to 48 kHz, and the grain length is worked out anew: 100 ms
    // become 4800 samples instead of the 2880 of the default.
    reader.prepare (-1.0);
    EXPECT_EQ (reader.sampleRate, 48000.0);
    EXPECT_FLOAT_EQ (reader.grainLength, 4800.0f);

    const auto take = wholeTake (makeSine (300.0, 1.0, 48000.0), 48000.0);
    reader.loop = false;
    reader.ratio = 1.5f;
    render (reader, take.get(), 3000);
    // Set by hand because reset must leave it as it is, together with loop, ratio and grainMs.
    // Reset clears only the playing state: head, countdown and grains.
    reader.finished = true;
    reader.reset();

    EXPECT_FALSE (reader.loop);
    EXPECT_TRUE (reader.finished);
    EXPECT_EQ (reader.ratio, 1.5f);
    EXPECT_EQ (reader.grainMs, 100.0f);
    // A countdown of 1 makes the first grain due on the very next sample.
    EXPECT_EQ (reader.countdown, 1.0f);
    EXPECT_EQ (reader.position, 0.0);
    EXPECT_EQ (reader.lastGrain, -1);
    EXPECT_FALSE (reader.started);

    for (const auto& g : reader.grains)
        EXPECT_FALSE (g.active);
}

TEST (TakeReader, GrainsStartEveryQuarterGrainAndTheHeadWalksAtThePitchRatio)
{
    const auto take = wholeTake (makeSine (300.0, 2.0, 48000.0), 48000.0);
    TakeReader reader;
    reader.prepare (48000.0);
    reader.ratio = 1.5f;

    render (reader, take.get(), 1);
    EXPECT_EQ (reader.lastGrain, 0);
    // The head jumps a whole step as a grain starts: a quarter of 2880 samples is 720, and at
    // ratio 1.5 that is 1080 take samples.
    EXPECT_DOUBLE_EQ (reader.position, 720.0 * 1.5);

    // This ends at sample 720; the next start is due on sample 721.
    render (reader, take.get(), 719);
    EXPECT_EQ (reader.lastGrain, 0);

    render (reader, take.get(), 1);
    EXPECT_EQ (reader.lastGrain, 1);
    EXPECT_DOUBLE_EQ (reader.position, 2.0 * 720.0 * 1.5);

    // Four grains overlap: the fifth start reuses the first grain, which has just ended.
    render (reader, take.get(), 3 * 720);
    // Starts fall on samples 1, 721, 1441, 2161 and 2881. The first grain lasts 2880 samples, so
    // its slot is free again just in time for the fifth.
    EXPECT_EQ (reader.lastGrain, 0);
}

// The pitch must follow the ratio alone, so the expected frequency is 220 Hz times the ratio
// whatever the two sample rates are.
TEST (TakeReader, PlaysTheTakeAtThePitchRatio)
{
    struct Case
    {
        double takeRate, outputRate;
        float ratio;
        double expected;
    };

    const Case cases[] = {
        { 48000.0, 48000.0, 1.0f, 220.0 },
        { 44100.0, 48000.0, 1.0f, 220.0 },
        { 44100.0, 48000.0, 2.0f, 440.0 },
        { 48000.0, 96000.0, std::pow (2.0f, 7.0f / 12.0f), 220.0 * std::pow (2.0, 7.0 / 12.0) },
        { 96000.0, 44100.0, std::pow (2.0f, -5.0f / 12.0f), 220.0 * std::pow (2.0, -5.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.takeRate) + " -> " + juce::String (c.outputRate) + " x "
                      + juce::String (c.ratio));
        const auto take = wholeTake (makeSine (220.0, 3.0, c.takeRate), c.takeRate);
        TakeReader reader;
        reader.prepare (c.outputRate);
        reader.ratio = c.ratio;

        // Two seconds at ratio 2 read four seconds from a take of three, so that case also passes
        // the loop point. The take holds 660 whole cycles, so its end meets its start in phase.
        const auto out = render (reader, take.get(), (int) (2.0 * c.outputRate));
        // The first tenth of a second is left out, as the overlapping grains are still building up
        // there.
        const int skip = (int) (0.1 * c.outputRate);
        const auto* left = out.getReadPointer (0) + skip;
        const int count = out.getNumSamples() - skip;

        const double found = strongestFrequency (left, count, c.outputRate, c.expected * 0.8, c.expected * 1.25);
        EXPECT_NEAR (found, c.expected, c.expected * 0.005);

        const auto root = sorvane::take::estimateRoot (left, count, c.outputRate);
        EXPECT_EQ (root.note, (int) std::lround (12.0 * std::log2 (c.expected / 440.0) + 69.0));

        // Overlapping Hann windows keep a steady sine near its level (the take's gain applied).
        EXPECT_GT (out.getRMSLevel (0, skip, count), 0.2f * take->gain);
    }
}

TEST (TakeReader, StereoTakesKeepTheirChannels)
{
    auto audio = makeSine (220.0, 1.0, 48000.0, 0.5f, 2);
    // Half the level and opposite sign: swapped, mixed or separately spliced channels would all
    // break the fixed relation checked for each sample.
    audio.applyGain (1, 0, audio.getNumSamples(), -0.5f);
    const auto take = wholeTake (audio, 48000.0);
    TakeReader reader;
    reader.prepare (48000.0);

    for (int i = 0; i < 5000; ++i)
    {
        const float left = reader.next (take.get());
        ASSERT_NEAR (reader.rightOut, -0.5f * left, 1.0e-5f);
    }
}

TEST (TakeReader, NonLoopingReaderFinishesAndFadesOut)
{
    const auto take = wholeTake (makeSine (330.0, 0.5, 48000.0), 48000.0);
    TakeReader reader;
    reader.prepare (48000.0);
    reader.loop = false;

    int samples = 0;

    // The count keeps a reader that never finishes from hanging the test; the assertion after the
    // loop then fails instead.
    while (! reader.finished && samples < 48000)
    {
        reader.next (take.get());
        ASSERT_GE (reader.playhead, 0.0);
        ASSERT_LE (reader.playhead, 1.0);
        ++samples;
    }

    ASSERT_TRUE (reader.finished);
    EXPECT_EQ (reader.playhead, 1.0);
    // Kept so that a grain started after the end can be noticed.
    const int lastStart = reader.lastGrain;

    // The grains already playing run out within one grain length; then nothing sounds and nothing starts.
    render (reader, take.get(), (int) reader.grainLength);
    const auto after = render (reader, take.get(), 4000);
    EXPECT_EQ (after.getMagnitude (0, after.getNumSamples()), 0.0f);
    EXPECT_EQ (reader.lastGrain, lastStart);

    for (const auto& g : reader.grains)
        EXPECT_FALSE (g.active);
}

TEST (TakeReader, LoopingHeadStaysInsideTheSteadyStretch)
{
    const auto audio = makeSine (330.0, 1.0, 48000.0);
    const auto take = VoiceSample::restore (audio, 48000.0, {}, 1000, 40000, 5000, 20000);
    TakeReader reader;
    reader.prepare (48000.0);
    reader.ratio = 3.0f;

    for (int i = 0; i < 96000; ++i)
    {
        reader.next (take.get());
        ASSERT_GE (reader.position, 0.0);
        // The position counts from the start of the steady stretch, not of the take, so its limit
        // is the steady length 20000. At ratio 3 each start moves the head 2160 samples, and the
        // 134 starts here take it round 14 times.
        ASSERT_LT (reader.position, 20000.0);
        ASSERT_GE (reader.playhead, 0.0);
        ASSERT_LE (reader.playhead, 1.0);
    }
}

TEST (TakeReader, SeekMovesTheHeadToAFractionOfTheSteadyStretch)
{
    const auto take = VoiceSample::restore (makeSine (330.0, 1.0, 48000.0), 48000.0, {}, 0, 48000, 8000, 30000);
    TakeReader reader;
    reader.prepare (48000.0);
    reader.seekPosition = 0.25;
    reader.seekRequest = true;
    reader.next (take.get());
    // The reader clears the request itself, so one request seeks once.
    EXPECT_FALSE (reader.seekRequest);
    // The first grain is due on the first sample, so the head has already advanced a quarter grain.
    EXPECT_DOUBLE_EQ (reader.position, 0.25 * 30000 + 720.0);
    // The grain's position counts from the start of the take, the head's from the steady stretch:
    // 8000 + 7500 + 720 = 16220, and one more for the sample already read.
    EXPECT_DOUBLE_EQ (reader.grains[0].position, 8000 + 0.25 * 30000 + 720.0 + 1.0); // read once since
}

TEST (TakeReader, GrainReadsWrapByOneSteadyLengthAtTheTrimEdges)
{
    // Trim 1000 .. 9000, steady 2000 .. 6000 (L = 4000); sample i holds i / 1000.
    const auto take = VoiceSample::restore (makeRamp (10000), 48000.0, {}, 1000, 8000, 2000, 4000);
    ASSERT_NE (take, nullptr);
    const float gain = take->gain;

    struct Case
    {
        double position;
        double expectedIndex;
    };

    const Case cases[] = { { 8999.5, 4999.5 }, { 9100.0, 5100.0 }, { 999.0, 4999.0 }, { 500.0, 4500.0 },
                           { 4321.25, 4321.25 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        TakeReader reader;
        reader.prepare (48000.0);
        // Marked as started, with the countdown far off, so the grain placed by hand is the only
        // one that sounds.
        reader.started = true;
        reader.countdown = 1.0e9f; // no grain starts of its own
        auto& g = reader.grains[3];
        g.active = true;
        g.position = c.position;
        g.length = 100.0f;
        g.age = 50.0f; // the window's peak

        const float left = reader.next (take.get());
        // At its peak the window is 1, so dividing by the gain and the fixed half leaves the
        // ramp's value. Position 8999.5 has no right neighbour inside the trim and reads 4999.5
        // instead, giving 4.9995.
        EXPECT_NEAR (left / (gain * 0.5f), (float) (c.expectedIndex / 1000.0), 1.0e-4f);
        // Only the read is wrapped; the stored position runs on, so 9100 becomes 9101 and not
        // 5101.
        EXPECT_DOUBLE_EQ (g.position, c.position + 1.0);
        EXPECT_EQ (g.age, 51.0f);
    }
}

TEST (TakeReader, SpliceStaysNearThePlannedStartAndMatchesThePhase)
{
    // A 200 Hz sine at 48 kHz has a period of 240 samples.
    const auto take = wholeTake (makeSine (200.0, 2.0, 48000.0), 48000.0);
    TakeReader reader;
    reader.prepare (48000.0);
    juce::Random random (3);

    for (int trial = 0; trial < 50; ++trial)
    {
        // Both positions stay between 2000 and 82000 of 96000 samples, so the search never meets
        // an end of the take.
        const double planned = 2000.0 + random.nextDouble() * 80000.0;
        const double previous = 2000.0 + random.nextDouble() * 80000.0;
        const double start = reader.findSplice (*take, planned, previous, 1.0);
        SCOPED_TRACE (juce::String (planned) + " after " + juce::String (previous));

        // The search may move the start by 480 samples either way, two whole periods, so a
        // matching phase is always within reach; 3 samples are left as slack.
        EXPECT_LE (std::abs (start - planned), 480.0 + 3.0);

        // Best correlation: the new grain continues the old one's phase, to within the sample grid.
        const double phase = std::fmod (std::abs (start - previous), 240.0);
        // Being just short of a period counts as close: a distance of 1439 samples leaves 239,
        // which is 1 sample off and not 239.
        EXPECT_LT (std::min (phase, 240.0 - phase), 1.5);
    }
}

TEST (TakeReader, SyncModeWalksAtTheSyncSpeedWhileGrainsKeepThePitch)
{
    const auto take = wholeTake (makeSine (220.0, 3.0, 48000.0), 48000.0);
    TakeReader reader;
    reader.prepare (48000.0);
    reader.syncSpeed = 0.25;
    reader.ratio = 2.0f;

    const auto out = render (reader, take.get(), 96000);
    // The first start and 133 more fall within 96000 samples, each moving the head 720 * 0.25 =
    // 180, which makes 24120. The ratio of 2 has no part in it and shows only in the pitch below.
    EXPECT_DOUBLE_EQ (reader.position, 720.0 * 0.25 + 133.0 * 720.0 * 0.25);

    const int skip = 4800;
    const double found = strongestFrequency (out.getReadPointer (0) + skip, out.getNumSamples() - skip, 48000.0,
                                             352.0, 550.0);
    EXPECT_NEAR (found, 440.0, 2.5);
}

TEST (TakeReader, StaysFiniteForAnySettings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    auto stereo = makeSine (187.0, 0.4, 44100.0, 0.9f, 2);
    // Awkward takes: a low rate, a steady stretch of only 65 samples, and one whose trim and
    // steady lengths ask for far more than the 17640 samples in the buffer.
    const auto takes = { wholeTake (makeSine (523.0, 0.3, 22050.0, 1.0f), 22050.0),
                         VoiceSample::restore (stereo, 44100.0, {}, 300, 9000, 500, 65),
                         VoiceSample::restore (stereo, 192000.0, {}, 0, 100000, 17000, 100000) };

    const float grainLengths[] = { 0.0f, 48.0f, 960.0f, 1.0e7f, (float) nan };
    const float ratios[] = { 0.0f, 1.0e-6f, 16.0f, 1.0e6f, (float) inf, -2.0f };
    const double syncSpeeds[] = { 0.0, 0.7, 1.0e6, nan };
    const double seeks[] = { -3.5, 1.0e12, nan };
    const double rates[] = { 44100.0, 0.0 };

    for (const auto& take : takes)
        for (float grainLength : grainLengths)
            for (float ratio : ratios)
                for (double sync : syncSpeeds)
                    for (double seek : seeks)
                        for (double rate : rates)
                            for (bool loop : { true, false })
                            {
                                // A grain due on every sample runs the splice search on every sample: too slow
                                // to sweep, and covered by the other lengths' sync cases.
                                if (grainLength == 0.0f && sync > 0.0)
                                    continue;

                                TakeReader reader;
                                reader.prepare (rate);
                                // Set after prepare, which would otherwise replace it with the
                                // length worked out from grainMs.
                                reader.grainLength = grainLength;
                                reader.ratio = ratio;
                                reader.syncSpeed = sync;
                                reader.loop = loop;
                                reader.seekPosition = seek;
                                reader.seekRequest = true;

                                const auto out = render (reader, take.get(), 800);
                                // Finiteness is asked for separately because a peak search may
                                // pass over a NaN. A NaN playhead fails too, as both of its
                                // comparisons are then false.
                                const bool ok = allFinite (out) && out.getMagnitude (0, 800) <= 4.0f * take->gain
                                                && reader.playhead >= 0.0 && reader.playhead <= 1.0;

                                if (! ok)
                                {
                                    ADD_FAILURE() << "grain " << grainLength << " ratio " << ratio << " sync " << sync
                                                  << " seek " << seek << " rate " << rate << " loop " << loop;
                                    // Stops at the first bad combination; the sweep has thousands,
                                    // and one fault could otherwise report nearly all of them.
                                    return;
                                }
                            }
}

namespace
{
/** One grain's sample read the long way: wrapped by one steady length, clamped into the trim window, then
    interpolated between two clamped indices. */
float grainReadLongWay (const float* data, double p, int start, int end, double steady)
{
    // The limit is the last sample and not the end, because interpolation also needs the sample
    // after p.
    if (p >= (double) end - 1.0)
        p -= steady;
    // Not an else: when the steady stretch is as long as the trim, the first wrap can land before
    // the start and has to be undone. With trim 0 .. 100 and steady 100, 99.5 goes to -0.5 and
    // back.
    if (p < (double) start)
        p += steady;
    // One wrap may not be enough, so the clamp catches the rest: 13500 becomes 9500 and then 8999
    // for a trim ending at 9000. NaN and infinity go to the start, since converting them to int
    // would be undefined.
    p = std::isfinite (p) ? juce::jlimit ((double) start, (double) end - 1.0, p) : (double) start;
    const int i = (int) p;
    const int a = juce::jlimit (start, end - 1, i);
    // At the very last sample the neighbour would lie outside the trim, so the last sample stands
    // in for it.
    const int b = juce::jlimit (start, end - 1, i + 1);
    return data[a] + (data[b] - data[a]) * (float) (p - (double) i);
}

} // namespace

TEST (TakeReader, GrainReadsMatchTheLongWayBitForBitInsideAndAtTheEdges)
{
    // Trim 1000 .. 9000, steady 2000 .. 6000, two unlike channels.
    juce::AudioBuffer<float> audio (2, 10000);
    for (int i = 0; i < 10000; ++i)
    {
        audio.setSample (0, i, std::sin (0.013f * (float) i) * 0.7f);
        audio.setSample (1, i, std::cos (0.021f * (float) i) * 0.4f - 0.1f);
    }

    for (const int channels : { 1, 2 })
    {
        juce::AudioBuffer<float> source (channels, 10000);
        for (int c = 0; c < channels; ++c)
            source.copyFrom (c, 0, audio, c, 0, 10000);
        const auto take = VoiceSample::restore (source, 48000.0, {}, 1000, 8000, 2000, 4000);
        ASSERT_NE (take, nullptr);
        const float* left = take->audio.getReadPointer (0);
        // With one channel this is the left data again.
        const float* right = take->audio.getReadPointer (channels - 1);

        std::vector<double> positions { std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(), 1.0e300, -1.0e300, -5.0, 0.0 };
        // Besides the trim edges these include points one steady length away, where a wrap lands
        // right on an edge: 5000 and 13000 for 9000, -3000 for 1000. Each is swept 5 samples
        // either way in eighths.
        for (const double edge : { 1000.0, 8998.0, 8999.0, 9000.0, 5000.0, 13000.0, -3000.0 })
            for (int k = -40; k <= 40; ++k)
            {
                positions.push_back (edge + k * 0.125);
                // The nearest doubles on both sides show a comparison that is strict where it
                // should include the edge, or the other way round.
                positions.push_back (std::nextafter (edge + k * 0.125, 1.0e300));
                positions.push_back (std::nextafter (edge + k * 0.125, -1.0e300));
            }

        for (const double p : positions)
        {
            TakeReader reader;
            reader.prepare (48000.0);
            reader.started = true;
            reader.countdown = 1.0e9f; // no grain starts of its own
            auto& g = reader.grains[5];
            g.active = true;
            g.position = p;
            g.length = 100.0f;
            // Off the window's peak, so the weight is about 0.84 and takes part in the comparison;
            // at the peak it would be 1 and hide an error.
            g.age = 37.0f;

            const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * 37.0f / 100.0f);
            const float l = grainReadLongWay (left, p, 1000, 9000, 4000.0);
            const float r = channels > 1 ? grainReadLongWay (right, p, 1000, 9000, 4000.0) : l;
            // The sum starts from zero as it does for several grains. This matters for the bits:
            // adding -0.0 to 0.0 gives 0.0, so a negative zero from the product does not survive.
            const float expectedLeft = take->gain * 0.5f * (0.0f + w * l);
            const float expectedRight = take->gain * 0.5f * (0.0f + w * r);

            const float gotLeft = reader.next (take.get());
            if (! sameBits (gotLeft, expectedLeft) || ! sameBits (reader.rightOut, expectedRight))
                FAIL() << "channels " << channels << " position " << p;
        }
    }
}
