/*
 * Pins down the numbers that the engine's small helpers return, from wave shapes and percentile
 * curves to smoothing steps and replacements for the library's sine and power of two. The expected
 * values follow from the arguments by short sums. No state passes between the tests; within one,
 * it lives in the variable a smoother writes back to and in the KeptExp2 object that serves a
 * series of calls.
 */
#include "engine/EngineFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace sorvane::engine
{
namespace
{
TEST (EngineFunctions, SampleAndHoldDependsOnCycleAndLfoOnly)
{
    EXPECT_EQ (lfoShape (4, 0.2, 7, 0), lfoShape (4, 0.9, 7, 0));
    EXPECT_NE (lfoShape (4, 0.2, 7, 0), lfoShape (4, 0.2, 8, 0));
    EXPECT_NE (lfoShape (4, 0.2, 7, 0), lfoShape (4, 0.2, 7, 1));
    // The whole part of the phase counts as further cycles.
    EXPECT_EQ (lfoShape (4, 1.2, 7, 0), lfoShape (4, 0.2, 8, 0));

    // Shape 4 may reach -1 but must stay below 1, hence the two different comparisons.
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        const auto v = lfoShape (4, 0.0, cycle, 2);
        EXPECT_GE (v, -1.0f);
        EXPECT_LT (v, 1.0f);
    }
}

TEST (EngineFunctions, WaveShapes)
{
    EXPECT_FLOAT_EQ (lfoShape (2, 0.0, 0, 0), 0.0f);
    // Shape 2 rises as twice the phase, 0.9998 here, and drops to -1 at half a cycle.
    EXPECT_NEAR (lfoShape (2, 0.4999, 0, 0), 1.0f, 0.001f);
    EXPECT_FLOAT_EQ (lfoShape (2, 0.5, 0, 0), -1.0f);

    EXPECT_FLOAT_EQ (lfoShape (1, 0.25, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ (lfoShape (1, 0.75, 0, 0), -1.0f);
    // Only the fraction of the phase counts: 1.125 becomes 0.125, halfway up to the peak at 0.25.
    EXPECT_FLOAT_EQ (lfoShape (1, 1.125, 0, 0), 0.5f);

    EXPECT_EQ (lfoShape (3, 0.49, 0, 0), 1.0f);
    // The midpoint itself already belongs to the low half of the square.
    EXPECT_EQ (lfoShape (3, 0.5, 0, 0), -1.0f);

    EXPECT_NEAR (lfoShape (0, 0.25, 0, 0), 1.0f, 1.0e-6f);
    // A number beyond the shapes tested above still gives a wave, with the sine's value at three
    // quarters of a cycle.
    EXPECT_NEAR (lfoShape (9, 0.75, 0, 0), -1.0f, 1.0e-6f);
}

TEST (EngineFunctions, PercentileBreakpointsAndEnds)
{
    const auto& nearness = featureCurves[0];
    EXPECT_EQ (percentile (-1.0f, nearness), 0.0f);
    EXPECT_EQ (percentile (0.0f, nearness), 0.0f);
    EXPECT_EQ (percentile (2.0f, nearness), 1.0f);
    EXPECT_FLOAT_EQ (percentile (0.137f, nearness), 0.5f);
    EXPECT_FLOAT_EQ (percentile (0.87f, nearness), 0.99f);
    // Between breakpoints the curve is linear: 0.05 stands for 0.25 and 0.137 for 0.5, so their
    // midpoint 0.0935 gives 0.375.
    EXPECT_FLOAT_EQ (percentile (0.5f * (0.05f + 0.137f), nearness), 0.375f);
    EXPECT_EQ (percentile (std::nanf (""), nearness), 0.0f);
}

TEST (EngineFunctions, Smoothers)
{
    float value = 0.0f;
    // The returned factor is the share of the distance that remains. A step of 0.01 over the
    // rising time 0.1 leaves about 0.905, so value goes from 0 to about 0.095.
    const auto k = smoothToward (0.01f, value, 1.0f, 0.1f, 1.0f);
    EXPECT_FLOAT_EQ (k, std::exp (-0.1f));
    EXPECT_FLOAT_EQ (value, 1.0f - std::exp (-0.1f));

    value = 1.0f;
    // On the way down the last argument, 1.0, is the time, so the same step leaves about 0.99.
    EXPECT_FLOAT_EQ (smoothToward (0.01f, value, 0.0f, 0.1f, 1.0f), std::exp (-0.01f));

    value = 0.0f;
    EXPECT_FLOAT_EQ (smoothScaled (0.01f, 2.0f, value, 1.0f, 100.0f, 0.05f, 0.5f), std::exp (-0.02f));
}

TEST (EngineFunctions, HeldNoteWordsSplitTheSet)
{
    // Notes from 64 on go to the second word, so 67 is bit 3 there. The literals must be 64 bits
    // wide, as an int cannot be shifted by 60.
    const std::array<std::uint64_t, 2> notes { 1ull << 60, 1ull << 3 };
    EXPECT_EQ (heldNoteWord (notes, 0), 1ull << 60);
    EXPECT_EQ (heldNoteWord (notes, 1), 1ull << 3); // note 67
}

TEST (EngineFunctions, FastSin)
{
    EXPECT_FLOAT_EQ (fastSin (0.25f), 1.0f);
    EXPECT_FLOAT_EQ (fastSin (0.75f), -1.0f);
    EXPECT_NEAR (fastSin (0.0f), 0.0f, 1.0e-7f);
    // These phases end near 0.986, short of the last segment, where this tolerance would not hold.
    for (float phase = 0.0f; phase < 1.0f; phase += 0.0137f)
        EXPECT_NEAR (fastSin (phase), std::sin (6.2831853f * phase), 2.0e-6f) << phase;

    // Phases from about 0.99976 read the last segment, whose end is sin of 4095/4096 of a cycle.
    EXPECT_NEAR (fastSin (0.99999f), std::sin (6.2831853f * 4095.0f / 4096.0f), 1.0e-5f);
    EXPECT_TRUE (std::isfinite (fastSin (std::nanf (""))));
}
TEST (EngineFunctions, KeptExp2GivesTheLibraryBitsForEveryArgument)
{
    // Runs of one value, changes, signed zeros, NaN and infinities, one after another.
    const float arguments[] { 0.5f, 0.5f, 0.5f, -0.0f, 0.0f, 0.0f, -3.25f, std::nanf (""), std::nanf (""), 0.5f,
                              INFINITY, INFINITY, -INFINITY, 1.0e-30f, 1.0e-30f, 7.0f, -0.0f };
    // One object takes all the calls, so anything it holds from one argument is there when the
    // next arrives.
    KeptExp2 kept;
    for (auto x : arguments)
    {
        const auto a = kept (x), b = std::exp2 (x);
        // NaN has many bit patterns, so it is enough that both results are NaN.
        if (std::isnan (b))
            EXPECT_TRUE (std::isnan (a)) << x;
        else
            EXPECT_EQ (std::memcmp (&a, &b, sizeof a), 0) << x;
    }
    // Each value comes twice in a row to check a changed and a repeated argument. In this range
    // the results are finite and above zero, so plain equality is as strict as comparing bits.
    for (auto x = -12.0f; x < 12.0f; x += 0.013f)
        for (int repeat = 0; repeat < 2; ++repeat)
            ASSERT_EQ (kept (x), std::exp2 (x)) << x;
}
} // namespace
} // namespace sorvane::engine
