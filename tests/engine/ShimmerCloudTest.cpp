/*
 * Checks the grain cloud by setting amounts, running audio or single spawns, and reading its
 * members directly. Each case builds its own cloud, and wherever amounts are set prepare() comes
 * first, since lengths, rates and filter coefficients depend on the sample rate. Some cases put
 * grains, countdown or generator into a chosen state first, so that one decision can be tested
 * alone.
 */
#include "engine/ShimmerCloud.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::engine
{
namespace
{
TEST (ShimmerCloud, SettingsForTheCharacterTheSpacePasses)
{
    ShimmerCloud cloud;
    cloud.prepare (48000.0);
    cloud.setAmounts (0.5f, 0.35f, 0.0f);
    EXPECT_EQ (cloud.shapeIndex, 1);
    EXPECT_NEAR (cloud.grainLength / 48000.0, 0.315, 1.0e-4);
    EXPECT_NEAR (cloud.startSpread / 48000.0, 0.9275, 1.0e-4);
    EXPECT_NEAR (cloud.panSpread, 0.7375, 1.0e-5);
    EXPECT_NEAR (cloud.lowpassLeft, std::exp (-2.0 * 3.141592653589793 * 13030.0 / 48000.0), 1.0e-5);
    // Grains per second: (1 - 0.1925) * 14.5 = 11.71, so one starts about every 4100 samples at 48
    // kHz.
    EXPECT_NEAR (cloud.grainRate, (1.0 - 0.55 * 0.35) * (26.0 * 0.5 + 1.5), 1.0e-4);
}

TEST (ShimmerCloud, HistoryIsAPowerOfTwoOfAtLeastEightSeconds)
{
    struct Case
    {
        double rate;
        int size;
    };
    // Eight seconds at 44.1 kHz is 352800 samples, which 262144 can't hold, so 524288 is the next
    // power of two; at 96 kHz 768000 rounds up to 1048576.
    for (const auto c : { Case { 44100.0, 524288 }, Case { 48000.0, 524288 }, Case { 96000.0, 1048576 } })
    {
        ShimmerCloud cloud;
        cloud.prepare (c.rate);
        EXPECT_EQ (cloud.historySize, c.size) << c.rate;
        const auto* data = cloud.historyLeft.data();
        // A second prepare at the same rate must keep the buffer, so the data pointer may not
        // change.
        cloud.prepare (c.rate);
        EXPECT_EQ (cloud.historyLeft.data(), data);
    }
}

TEST (ShimmerCloud, NoGrainsStartAtOrBelowTheThreshold)
{
    ShimmerCloud cloud;
    cloud.prepare (48000.0);
    cloud.setAmounts (0.001f, 0.35f, 0.5f);
    const auto input = torvik::testing::makeSine (200.0, 48000.0, 48000, 0.5f);
    std::vector<float> outL (48000), outR (48000);
    cloud.process (input.data(), input.data(), outL.data(), outR.data(), 48000);
    EXPECT_TRUE (std::none_of (cloud.grains.begin(), cloud.grains.end(), [] (const CloudGrain& g) { return g.active; }));
    EXPECT_EQ (torvik::testing::rms (outL, 0, 48000), 0.0);
}

TEST (ShimmerCloud, OctaveShareSetsTheGrainRatios)
{
    struct Case
    {
        float share;
        double one, two, four;
    };
    // At a share of 0.5, half the grains stay at pitch, 3/8 play one octave up and 1/8 two octaves
    // up.
    for (const auto c : { Case { 0.0f, 1.0, 0.0, 0.0 }, Case { 1.0f, 0.0, 0.5, 0.5 }, Case { 0.5f, 0.5, 0.375, 0.125 } })
    {
        SCOPED_TRACE (c.share);
        ShimmerCloud cloud;
        cloud.prepare (48000.0);
        cloud.setAmounts (0.5f, 0.35f, c.share);
        int counts[5] {};
        const int trials = 20000;
        for (int i = 0; i < trials; ++i)
        {
            cloud.spawnGrain();
            ++counts[(int) cloud.grains[0].ratio];
            // Freeing slot 0 lets the next spawn land there again, so grains[0] is the grain just
            // drawn.
            cloud.grains[0].active = false;
        }
        // With 20000 trials the standard deviation is at most about 0.0035, so 0.02 leaves more
        // than five of them.
        EXPECT_NEAR (counts[1] / (double) trials, c.one, 0.02);
        EXPECT_NEAR (counts[2] / (double) trials, c.two, 0.02);
        EXPECT_NEAR (counts[4] / (double) trials, c.four, 0.02);
    }
}

TEST (ShimmerCloud, GrainsAreSilentAtBothEnds)
{
    ShimmerCloud cloud;
    for (const auto& window : cloud.windows)
    {
        EXPECT_EQ (window.front(), 0.0f);
        EXPECT_LT (window.back(), 1.0e-6f);
        EXPECT_NEAR (window[1023], 1.0f, 1.0e-5f);
    }
}

TEST (ShimmerCloud, WithEveryGrainBusyOnlyTheSpacingDrawAdvances)
{
    ShimmerCloud cloud;
    cloud.prepare (48000.0);
    cloud.setAmounts (1.0f, 0.35f, 0.5f);
    for (auto& g : cloud.grains)
    {
        g.active = true;
        // Far longer than the one sample processed, so no grain ends and frees a slot.
        g.length = 1.0e6f;
    }
    // The first sample brings this to zero, which makes a spawn due at once.
    cloud.countdown = 1.0f;
    const auto before = cloud.rng;
    float in = 0.0f, outL = 0.0f, outR = 0.0f;
    cloud.process (&in, &in, &outL, &outR, 1);
    // Exactly one generator step: the failed spawn must draw nothing, or the later random sequence
    // would shift.
    EXPECT_EQ (cloud.rng, (before * 25214903917ull + 11ull) & ((1ull << 48) - 1));
    EXPECT_GT (cloud.countdown, 0.0f);
}

TEST (ShimmerCloud, OctaveGrainsPlayTheHistoryAnOctaveUp)
{
    auto render = [] (float share)
    {
        ShimmerCloud cloud;
        cloud.prepare (48000.0);
        cloud.setAmounts (0.6f, 0.35f, share);
        const auto input = torvik::testing::makeSine (300.0, 48000.0, 144000, 0.5f);
        std::vector<float> outL (144000), outR (144000);
        for (int start = 0; start < 144000; start += 512)
            cloud.process (input.data() + start, input.data() + start, outL.data() + start, outR.data() + start,
                           std::min (512, 144000 - start));
        return outL;
    };
    const auto plain = render (0.0f);
    const auto octaves = render (1.0f);
    const auto ratio = [] (const std::vector<float>& x)
    {
        // Measured over the last second, after the cloud has filled; the small constant keeps the
        // division defined when nothing is left at 300 Hz.
        return torvik::testing::bandAmplitude (x, 600.0, 30.0, 48000.0, 96000, 48000)
               / (torvik::testing::bandAmplitude (x, 300.0, 30.0, 48000.0, 96000, 48000) + 1.0e-9);
    };
    EXPECT_LT (ratio (plain), 0.1);
    EXPECT_GT (ratio (octaves), 1.0);
}
} // namespace
} // namespace sorvane::engine
