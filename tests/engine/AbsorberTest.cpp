/*
 * Drives an Absorber with a quiet dry noise and a wet copy of it that may carry extra sines, then
 * checks which partials become active, how deeply they cut and what reaches the output. The tests
 * prepare an absorber for a sample rate, pass audio through it and then read its fields directly.
 * An absorber keeps its state between calls, so several runs on the same one form a continuous
 * story in which a resonance appears, moves or goes away.
 */
#include "engine/Absorber.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::engine
{
namespace
{
/** Runs the absorber over a dry noise and a wet copy of it with added sines; returns the processed wet left. */
std::vector<float> run (Absorber& absorber, const std::vector<double>& sines, float mix, int length,
                        float sineLevel = 0.3f, double rate = 48000.0)
{
    // The fixed seed gives each call the same noise, so two absorbers run with equal arguments
    // receive identical input. Repeated calls on one absorber restart both the noise and the phase
    // of the sines.
    torvik::testing::TestRandom random (21);
    std::vector<float> dry ((size_t) length), wetL ((size_t) length), wetR ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        dry[(size_t) i] = random.range (-0.05, 0.05);
        auto wet = dry[(size_t) i];
        for (const auto f : sines)
            wet += sineLevel * static_cast<float> (std::sin (6.283185307179586 * f * i / rate));
        wetL[(size_t) i] = wetR[(size_t) i] = wet;
    }
    // The audio goes in as blocks of 480 with a shorter one at the end when needed: 20000 samples
    // make 41 full blocks and one of 320. The wet buffers are processed in place, which is why
    // wetL is the result.
    for (int start = 0; start < length; start += 480)
    {
        const auto n = std::min (480, length - start);
        absorber.process (dry.data() + start, dry.data() + start, wetL.data() + start, wetR.data() + start, n, mix,
                          true);
    }
    return wetL;
}

int activePartials (const Absorber& a)
{
    return (int) std::count_if (a.partials.begin(), a.partials.end(), [] (const Partial& p) { return p.active; });
}

TEST (Absorber, IdenticalWetAndDryPassUnchanged)
{
    Absorber absorber;
    absorber.prepare (48000.0);
    torvik::testing::TestRandom random (8);
    std::vector<float> x (96000);
    // The sine, near 993 Hz at this rate, is in the wet and the dry alike. A strong tone must not
    // be cut merely for being a tone; only what the wet has beyond the dry counts.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = random.range (-0.5, 0.5) + 0.3f * static_cast<float> (std::sin (0.13 * static_cast<double> (i)));
    auto l = x, r = x;
    // All 96000 samples go in as one block, many times the 8192-sample frame used at this rate, so
    // process has to work through several frames within a single call.
    absorber.process (x.data(), x.data(), l.data(), r.data(), 96000, 1.0f, true);
    EXPECT_EQ (activePartials (absorber), 0);
    // The comparison is exact, so with no active partial even the rounding of an idle filter in
    // the signal path would fail here.
    EXPECT_EQ (l, x);
}

TEST (Absorber, CutsAResonanceOnlyTheWetHasByItsScore)
{
    struct Case
    {
        float mix;
        double depth; // the score saturates at 9 + 9 mix for a resonance this prominent
    };
    for (const auto c : { Case { 0.0f, 9.0 }, Case { 0.5f, 13.5 }, Case { 1.0f, 18.0 } })
    {
        SCOPED_TRACE (c.mix);
        Absorber absorber;
        absorber.prepare (48000.0);
        // Three seconds give the smoothed spectra and the depth time to settle before they are
        // measured.
        const auto length = 48000 * 3;
        const auto out = run (absorber, { 1000.0 }, c.mix, length);
        ASSERT_EQ (activePartials (absorber), 1);
        // The assertion above guarantees that an active partial exists, so the result of the
        // search can be dereferenced.
        const auto& p = *std::find_if (absorber.partials.begin(), absorber.partials.end(),
                                       [] (const Partial& q) { return q.active; });
        // A resonance this strong saturates the scores of the bands next to it; the cut sits on the plateau.
        EXPECT_LT (std::abs (std::log2 (p.frequency / 1000.0)), 1.0 / 24.0);
        EXPECT_NEAR (p.depth, c.depth, 0.05);

        // Measures the last half second, 500 whole cycles of the tone, once the cut is steady.
        // Dividing by 0.3, the level at which run adds a sine, turns the amplitude into a gain: a
        // depth of 18 dB should leave about 0.126.
        const auto gain = torvik::testing::toneAmplitude (out, 1000.0, 48000.0, length - 24000, 24000) / 0.3;
        EXPECT_NEAR (torvik::testing::toDecibels (gain), -c.depth, 1.5);
    }
}

TEST (Absorber, PeaksCloserThanATwelfthOctaveShareOnePartial)
{
    Absorber absorber;
    absorber.prepare (48000.0);
    // 1040 Hz is about 0.057 octave above 1000 Hz, inside the twelfth of 0.083, while the 1500 Hz
    // used below is 0.585 octave away and earns its own partial.
    run (absorber, { 1000.0, 1040.0 }, 0.0f, 48000 * 2);
    EXPECT_EQ (activePartials (absorber), 1);

    Absorber apart;
    apart.prepare (48000.0);
    run (apart, { 1000.0, 1500.0 }, 0.0f, 48000 * 2);
    EXPECT_EQ (activePartials (apart), 2);
}

/** The partial cutting near the frequency, or null. */
const Partial* partialNear (const Absorber& a, double frequency)
{
    // A sixth of an octave either side of 2000 Hz spans about 1782 to 2245 Hz. The first active
    // match in storage order is returned, not the nearest, and the pointer leads into the
    // absorber, so its values can change with the next run.
    for (const auto& p : a.partials)
        if (p.active && std::abs (std::log2 (p.frequency / frequency)) < 1.0 / 6.0)
            return &p;
    return nullptr;
}

TEST (Absorber, ACutFadesAndFreesItselfWhenTheResonanceGoes)
{
    Absorber absorber;
    absorber.prepare (48000.0);
    run (absorber, { 2000.0 }, 1.0f, 48000 * 2);
    const auto* p = partialNear (absorber, 2000.0);
    ASSERT_NE (p, nullptr);
    EXPECT_NEAR (p->depth, 18.0f, 0.05f);

    // The smoothed spectra let the resonance go over a few seconds; the cut follows, never jumping, and the
    // partial frees itself.
    auto previous = p->depth;
    auto sawFading = false;
    for (int chunk = 0; chunk < 32; ++chunk)
    {
        // With no sines the wet equals the dry. Each chunk is a quarter of a second, so the loop
        // allows eight seconds for the cut to go.
        run (absorber, {}, 1.0f, 12000);
        const auto* now = partialNear (absorber, 2000.0);
        // A freed partial counts as depth zero, which lets the check that the depth never rises
        // carry on past the moment it is freed.
        const auto depth = now != nullptr ? now->depth : 0.0f;
        ASSERT_LE (depth, previous + 1.0e-4f) << chunk;
        // Seeing a depth between 0.5 and 17 proves a gradual release; a drop from 18 straight to
        // zero would satisfy the falling check alone.
        sawFading = sawFading || (depth > 0.5f && depth < 17.0f);
        previous = depth;
    }
    EXPECT_TRUE (sawFading);
    EXPECT_EQ (partialNear (absorber, 2000.0), nullptr);
}

TEST (Absorber, FrameAndBandsFollowTheRate)
{
    struct Case
    {
        double rate;
        int frame;
        double top;
    };
    for (const auto c : { Case { 16000.0, 8192, 7200.0 }, Case { 48000.0, 8192, 12000.0 },
                          Case { 96000.0, 16384, 12000.0 } })
    {
        SCOPED_TRACE (c.rate);
        Absorber absorber;
        absorber.prepare (c.rate);
        EXPECT_EQ (absorber.frameSize, c.frame);
        EXPECT_EQ (absorber.hop, c.frame / 2);
        ASSERT_FALSE (absorber.bands.empty());
        EXPECT_DOUBLE_EQ (absorber.bands.front(), 110.0);
        // Together these two checks say that the last band lies below the top and that one more
        // step of 1/48 octave would reach it. Counted in such steps from 110 Hz, the 324th is
        // about 11840 Hz and the next about 12012 Hz, past the limit of 12000.
        EXPECT_LT (absorber.bands.back(), c.top);
        EXPECT_GE (absorber.bands.back() * std::pow (2.0, 1.0 / 48.0), c.top);
    }
}

TEST (Absorber, PrepareAtAnUnchangedRateReallocatesNothing)
{
    Absorber absorber;
    absorber.prepare (44100.0);
    // Gives the second prepare used buffers to reset, rather than ones just as the first prepare
    // left them.
    run (absorber, { 1000.0 }, 1.0f, 20000, 0.3f, 44100.0);
    // Storing the addresses as untyped pointers lets vectors of different element types share one
    // array. Both arrays must list the buffers in the same order, because they are compared index
    // by index.
    const void* buffers[] { absorber.window.data(), absorber.wetRing.data(), absorber.dryRing.data(),
                            absorber.work.data(),   absorber.wetPower.data(), absorber.dryPower.data(),
                            absorber.wetSum.data(), absorber.drySum.data(),  absorber.bands.data(),
                            absorber.scores.data(), absorber.peaks.data(), absorber.magnitude.data(),
                            absorber.transform.re.data(), absorber.transform.twiddleRe.data(),
                            absorber.transform.splitRe.data(), absorber.transform.reversed.data(),
                            absorber.narrowBins.data(), absorber.wideBins.data() };
    absorber.prepare (44100.0);
    const void* after[] { absorber.window.data(), absorber.wetRing.data(), absorber.dryRing.data(),
                          absorber.work.data(),   absorber.wetPower.data(), absorber.dryPower.data(),
                          absorber.wetSum.data(), absorber.drySum.data(),  absorber.bands.data(),
                          absorber.scores.data(), absorber.peaks.data(), absorber.magnitude.data(),
                          absorber.transform.re.data(), absorber.transform.twiddleRe.data(),
                          absorber.transform.splitRe.data(), absorber.transform.reversed.data(),
                          absorber.narrowBins.data(), absorber.wideBins.data() };
    for (size_t i = 0; i < std::size (buffers); ++i)
        EXPECT_EQ (buffers[i], after[i]) << i;
    EXPECT_EQ (activePartials (absorber), 0);

    // A new rate does change the sizes: 96 kHz needs the longer frame.
    absorber.prepare (96000.0);
    EXPECT_EQ (absorber.transform.size, 16384);
}

TEST (Absorber, OurTransformCutsAsTheFrameworksDoes)
{
    // The absorber's own transform differs from the framework's only by rounding: the same resonances are found and
    // cut, and the output stays within -100 dBFS of what the framework's transform gives, at both frame sizes, with
    // bells appearing, moving and fading.
    for (const auto rate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Absorber ours, framework;
        // The flag has to be set before prepare, which is where the choice of transform takes
        // effect: afterwards only this absorber has an fft object.
        framework.frameworkTransform = true;
        ours.prepare (rate);
        framework.prepare (rate);
        ASSERT_NE (framework.fft, nullptr);
        ASSERT_EQ (ours.fft, nullptr);
        auto largest = 0.0f;
        // The stages run on the same two absorbers: three bells appear, then a single resonance
        // 0.048 octave above the first of them remains, then none, so the bells left over fade.
        for (const auto& sines : std::vector<std::vector<double>> { { 440.0, 1870.0, 5230.0 }, { 455.0 }, {} })
        {
            const auto a = run (ours, sines, 0.8f, 3 * (int) rate, 0.3f, rate);
            const auto b = run (framework, sines, 0.8f, 3 * (int) rate, 0.3f, rate);
            for (size_t i = 0; i < a.size(); ++i)
                largest = std::max (largest, std::abs (a[i] - b[i]));
            EXPECT_EQ (activePartials (ours), activePartials (framework));
            // Makes sure the first stage really has bells at work; two absorbers that cut nothing
            // would agree trivially.
            if (sines.size() == 3)
                EXPECT_GE (activePartials (ours), 3);
        }
        EXPECT_LT (largest, 1.0e-5f);
    }
}
} // namespace
} // namespace sorvane::engine
