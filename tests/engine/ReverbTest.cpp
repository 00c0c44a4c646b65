/*
 * Measures the reverb from outside, through impulse responses, steady tones and noise, and
 * compares its decay, level and spectrum with what the design promises. A test prepares a Reverb
 * at a rate, turns ReverbSettings into a design for that same rate, loads it with configure() and
 * only then processes. The reverb keeps its tail between calls, so measurements that must not mix
 * use a fresh one. Some tests also look at gains and ring memory directly, where sound alone would
 * not show a broken limit or a reallocation.
 */
#include "engine/Reverb.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::engine
{
namespace
{
/** Settings whose three bands all decay in the mid time, so the broadband decay shows it. */
ReverbSettings evenBands (float decay, float size = 0.5f)
{
    ReverbSettings s;
    s.size = size;
    s.decay = decay;
    s.lowDecayScale = 1.0f;
    // Cancels the extra damping of the highs that grows with decay: at 0.5 the scale is 1 / 0.59 =
    // 1.69. The floor of 0.1 is not reached for decays up to 1, where the divisor is still 0.18.
    s.highDecayScale = 1.0f / std::max (1.0f - 0.82f * decay, 0.1f);
    return s;
}

std::vector<float> impulseResponse (Reverb& reverb, double rate, int length)
{
    auto left = torvik::testing::makeImpulse (length, 0);
    auto right = left;
    for (int start = 0; start < length; start += 256)
    {
        const auto n = std::min (256, length - start);
        // Input and output are the same memory, so the impulse is replaced by the response block
        // by block. The reverb is not cleared here; a caller wanting a pure response passes one
        // that has not run yet.
        reverb.process (left.data() + start, right.data() + start, left.data() + start, right.data() + start, n);
    }
    for (int i = 0; i < length; ++i)
        left[(size_t) i] = 0.5f * (left[(size_t) i] + right[(size_t) i]);
    return left;
}

/** Decay time to -60 dB from the Schroeder curve's slope between -5 and -25 dB. */
double decayTime (const std::vector<float>& ir, double rate)
{
    // Entry i holds the energy from sample i to the end, summed backwards. The extra last entry
    // stays 0 and starts the sum.
    std::vector<double> tail (ir.size() + 1, 0.0);
    for (size_t i = ir.size(); i-- > 0;)
        tail[i] = tail[i + 1] + static_cast<double> (ir[i]) * ir[i];
    const auto total = tail[0];
    // Finds the first moment the remaining energy is down by db. The tiny offset keeps log10 away
    // from 0, and a curve that does not get that low gives the full length.
    auto at = [&] (double db)
    {
        for (size_t i = 0; i < ir.size(); ++i)
            if (10.0 * std::log10 (tail[i] / total + 1.0e-30) <= db)
                return static_cast<double> (i) / rate;
        return static_cast<double> (ir.size()) / rate;
    };
    // The slope covers 20 dB, so three times its duration is the time for 60 dB: -5 dB at 0.2 s
    // and -25 dB at 1.0 s give 2.4 s.
    return 3.0 * (at (-25.0) - at (-5.0));
}

TEST (Reverb, DesignSpansItsDecayRange)
{
    struct Case
    {
        float decay;
        double mid;
    };
    // The mid time follows 30 x decay^2.3 + 0.4 seconds, so decay 0.5 gives about 6.49 s and the
    // ends of the range 0.4 s and 30.4 s.
    for (const auto c : { Case { 0.0f, 0.4 }, Case { 1.0f, 30.4 }, Case { 0.5f, 30.0 * std::pow (0.5, 2.3) + 0.4 } })
    {
        SCOPED_TRACE (c.decay);
        ReverbSettings s;
        s.decay = c.decay;
        const auto d = Reverb::design (s, 48000.0);
        EXPECT_NEAR (d.midDecay, c.mid, 1.0e-3);
        EXPECT_NEAR (d.lowDecay, 0.7 * c.mid, 1.0e-3);
        EXPECT_NEAR (d.lowCut, 40.0 * c.decay + 30.0, 1.0e-4);
    }
}

TEST (Reverb, OnePoleMagnitudes)
{
    // The arguments are corner, measured frequency, rate and whether it is a high-pass. At 0 Hz a
    // low-pass lets everything through and a high-pass nothing.
    EXPECT_NEAR (designOnePole (1000.0, 0.0, 48000.0, false), 1.0, 1.0e-6);
    EXPECT_NEAR (designOnePole (1000.0, 0.0, 48000.0, true), 0.0, 1.0e-6);
    EXPECT_LT (designOnePole (400.0, 4000.0, 48000.0, false), 0.2);
    EXPECT_GT (designOnePole (2800.0, 6000.0, 48000.0, true), 0.5);
}

TEST (Reverb, TailFallsBySixtyDecibelsInTheDecayTime)
{
    struct Case
    {
        float decay;
        double rate;
    };
    for (const auto c : { Case { 0.3f, 44100.0 }, Case { 0.4f, 48000.0 }, Case { 0.5f, 96000.0 } })
    {
        SCOPED_TRACE (::testing::Message() << "decay " << c.decay << " at " << c.rate);
        Reverb reverb;
        reverb.prepare (c.rate);
        const auto design = Reverb::design (evenBands (c.decay), c.rate);
        reverb.configure (design);
        // Five seconds are enough for the longest case, about 6.49 s at decay 0.5, because the
        // measurement only needs the curve down to -25 dB.
        const auto seconds = std::min (2.0 * design.midDecay, 5.0);
        const auto ir = impulseResponse (reverb, c.rate, static_cast<int> (seconds * c.rate));
        EXPECT_NEAR (decayTime (ir, c.rate), design.midDecay, 0.2 * design.midDecay);
    }
}

TEST (Reverb, ShortestDecayEndsWithinASecond)
{
    // At decay 0 the loop gains give 0.4 s; the nested allpasses' own ringing draws the tail out a little further.
    Reverb reverb;
    reverb.prepare (48000.0);
    reverb.configure (Reverb::design (evenBands (0.0f), 48000.0));
    const auto ir = impulseResponse (reverb, 48000.0, 96000);
    const auto t = decayTime (ir, 48000.0);
    EXPECT_GT (t, 0.3);
    EXPECT_LT (t, 1.0);
}

TEST (Reverb, LongerDecayRingsLonger)
{
    double previous = 0.0;
    for (const auto decay : { 0.0f, 0.2f, 0.4f })
    {
        SCOPED_TRACE (decay);
        Reverb reverb;
        reverb.prepare (48000.0);
        ReverbSettings s;
        s.decay = decay;
        reverb.configure (Reverb::design (s, 48000.0));
        const auto ir = impulseResponse (reverb, 48000.0, 96000);
        // Measures the second half of the two seconds, long after the impulse. Since previous
        // starts at 0, even the shortest decay must leave some sound there.
        const auto late = torvik::testing::rms (ir, 48000, 48000);
        EXPECT_GT (late, previous);
        previous = late;
    }
}

TEST (Reverb, NoLoopGainOutlastsSixtySeconds)
{
    torvik::testing::TestRandom random (11);
    Reverb reverb;
    reverb.prepare (48000.0);
    for (int trial = 0; trial < 200; ++trial)
    {
        ReverbSettings s;
        s.size = random.range (0, 1);
        s.decay = random.range (0, 1);
        s.lowDecayScale = random.range (0, 3);
        s.highDecayScale = random.range (0, 3);
        s.decayScale = random.range (0, 4);
        s.dampingTrim = random.range (-1, 1);
        reverb.configure (Reverb::design (s, 48000.0));
        for (size_t i = 0; i < Reverb::numLines; ++i)
        {
            const auto c = reverb.configured.sizeFactor;
            const auto r = reverb.configured.sizeRoot;
            using namespace reverbTables;
            // Time once round the loop in seconds: the line scales with the size factor, the two
            // nested allpasses with its root.
            const auto loop = (c * lineMs[i] + r * (nestedAMs[i] + nestedBMs[i])) / 1000.0;
            // The most a trip may keep if the tail is to fall 60 dB within 60 s; for a loop of 0.2
            // s that is 10^-0.01 = 0.977. The factor 1.0001 leaves room for float rounding.
            const auto limit = std::pow (10.0, -3.0 * loop / 60.0) * 1.0001;
            ASSERT_LE (reverb.midGain[i], limit);
            ASSERT_LE (reverb.midGain[i] * reverb.lowFactor[i], limit);
            ASSERT_LE (reverb.midGain[i] * reverb.highFactor[i], limit);
        }
    }
}

TEST (Reverb, SilenceAfterTheTailAndNoOffsetFromSteadyInput)
{
    Reverb reverb;
    reverb.prepare (48000.0);
    ReverbSettings s;
    s.decay = 0.1f;
    reverb.configure (Reverb::design (s, 48000.0));

    std::vector<float> l (96000, 1.0f), r (96000, 1.0f);
    reverb.process (l.data(), r.data(), l.data(), r.data(), 96000);
    // Only the end of the two seconds is measured, once the onset has died away; a constant input
    // must leave almost nothing there. The silence that follows runs through the same reverb, so
    // it also has to drain what the steady input left in the rings.
    EXPECT_LT (torvik::testing::rms (l, 86000, 10000), 1.0e-3);

    std::vector<float> sl (96000, 0.0f), sr (96000, 0.0f);
    reverb.process (sl.data(), sr.data(), sl.data(), sr.data(), 96000);
    EXPECT_LT (torvik::testing::rms (sl, 86000, 10000), 1.0e-5);
}

TEST (Reverb, ShimmerFeedsBackOnlyWhenOn)
{
    for (const auto shimmer : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (shimmer);
        Reverb reverb;
        reverb.prepare (48000.0);
        ReverbSettings s;
        s.shimmer = shimmer;
        reverb.configure (Reverb::design (s, 48000.0));
        auto noise = std::vector<float> (9600);
        torvik::testing::TestRandom random (5);
        torvik::testing::fillInput (torvik::testing::InputKind::random, random, noise.data(), 9600);
        auto right = noise;
        reverb.process (noise.data(), right.data(), noise.data(), right.data(), 9600);
        // With shimmer off the shifter is not run, so its ring must still hold nothing but zeros
        // after 0.2 s of noise.
        const auto written = std::any_of (reverb.shiftLeft.ring.buffer.begin(), reverb.shiftLeft.ring.buffer.end(),
                                          [] (float v) { return v != 0.0f; });
        EXPECT_EQ (written, shimmer > 0.0f);
        EXPECT_EQ (reverb.feedbackLeft != 0.0f, shimmer > 0.0f);
    }
}

TEST (Reverb, ShimmerAddsTheOctaveAbove)
{
    auto octaveShare = [] (float shimmer)
    {
        Reverb reverb;
        reverb.prepare (48000.0);
        ReverbSettings s;
        s.shimmer = shimmer;
        s.decay = 0.5f;
        reverb.configure (Reverb::design (s, 48000.0));
        // A sine at 300 Hz has no content at 600 Hz, so energy there in the settled part comes
        // from the shifter. Dividing by the level at 300 Hz makes the two shimmer settings
        // comparable.
        auto l = torvik::testing::makeSine (300.0, 48000.0, 96000, 0.3f);
        auto r = l;
        reverb.process (l.data(), r.data(), l.data(), r.data(), 96000);
        // The shifter restarts its taps every window, which spreads the octave around 600 Hz: measure a band.
        return torvik::testing::bandAmplitude (l, 600.0, 60.0, 48000.0, 48000, 24000)
               / torvik::testing::bandAmplitude (l, 300.0, 20.0, 48000.0, 48000, 24000);
    };
    EXPECT_GT (octaveShare (1.0f), 5.0 * octaveShare (0.0f));
}

TEST (Reverb, PrepareAtTheSameRateKeepsItsMemory)
{
    Reverb reverb;
    reverb.prepare (44100.0);
    // One ring of each kind stands for the rest; an unchanged data pointer means that the second
    // prepare did not reallocate it.
    const auto* line = reverb.lines[15].buffer.data();
    const auto* shift = reverb.shiftRight.ring.buffer.data();
    const auto* pre = reverb.preDelayLeft.buffer.data();
    reverb.prepare (44100.0);
    EXPECT_EQ (reverb.lines[15].buffer.data(), line);
    EXPECT_EQ (reverb.shiftRight.ring.buffer.data(), shift);
    EXPECT_EQ (reverb.preDelayLeft.buffer.data(), pre);
    // Rings are the smallest power of two above their need: 132.67 x 1.75 + 40 ms at 44.1 kHz is 12003 samples.
    EXPECT_EQ (reverb.lines[15].size(), 16384);
}
} // namespace
} // namespace sorvane::engine
