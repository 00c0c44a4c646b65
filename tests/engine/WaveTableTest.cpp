/*
 * Checks the shared wavetables in two ways: the stored levels through their sums and spectra, and
 * the reading code through known samples and extreme phases. Each wave has 16 frames, and each
 * frame has 11 mip levels that hold half as many harmonics from one to the next. The helpers pick
 * a level, measure its loudness and take its spectrum. The last test compares locate with a plain
 * reference version over millions of inputs.
 */
#include "engine/WaveTable.h"
#include "support/Bits.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::engine
{
namespace
{
using torvik::testing::sameBits;

constexpr int cycle = WaveTable::cycleLength;

// Levels lie frame by frame with the mips of a frame side by side: frame 5, mip 3 is entry 5 * 11
// + 3 = 58.
const std::vector<float>& level (const WaveTable& t, int frame, int mip)
{
    return t.levels[(size_t) (frame * WaveTable::mipLevels + mip)];
}

double levelRms (const std::vector<float>& l)
{
    double s = 0.0;
    // Stops before the guard sample, which repeats the first one and would count it twice.
    for (int i = 0; i < cycle; ++i)
        s += (double) l[(size_t) i] * l[(size_t) i];
    return std::sqrt (s / cycle);
}

/** Magnitude of harmonics 0..cycle/2 of one stored cycle. */
std::vector<double> harmonics (const std::vector<float>& l)
{
    // Order 11 means 2048 points, so it has to change together with cycleLength.
    juce::dsp::FFT fft (11);
    // The transform works in place and needs room for twice its size, though only the first cycle
    // / 2 + 1 magnitudes are returned.
    std::vector<float> data ((size_t) cycle * 2, 0.0f);
    std::copy (l.begin(), l.begin() + cycle, data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    return std::vector<double> (data.begin(), data.begin() + cycle / 2 + 1);
}

TEST (WaveTable, EveryWaveIsBuiltOnceAndShared)
{
    const auto& waves = sharedWaves();
    EXPECT_EQ (&waves, &sharedWaves());
    for (const auto& w : waves)
    {
        EXPECT_EQ (w.frameCount, 16);
        // 16 frames of 11 mips make 176 levels. ASSERT stops the test here, before it goes through
        // levels of the wrong number.
        ASSERT_EQ (w.levels.size(), 16u * 11u);
        for (const auto& l : w.levels)
            ASSERT_EQ (l.size(), (size_t) cycle + 1);
    }
}

TEST (WaveTable, LevelsHaveNoDcAGuardSampleAndStayBandLimited)
{
    for (int wave = 0; wave < numWaves; ++wave)
    {
        SCOPED_TRACE (wave);
        const auto& t = sharedWaves()[(size_t) wave];
        for (int frame = 0; frame < 16; frame += 5)
        {
            for (int mip = 0; mip < WaveTable::mipLevels; ++mip)
            {
                const auto& l = level (t, frame, mip);
                double mean = 0.0;
                for (int i = 0; i < cycle; ++i)
                    mean += l[(size_t) i];
                EXPECT_NEAR (mean / cycle, 0.0, 1.0e-4);
                // The guard sample lets interpolation from the last sample read its right-hand
                // neighbour without wrapping the index.
                EXPECT_EQ (l[(size_t) cycle], l[0]);

                const auto h = harmonics (l);
                double above = 0.0, total = 0.0;
                for (size_t k = 0; k < h.size(); ++k)
                {
                    total += h[k] * h[k];
                    // Each mip halves the highest harmonic allowed: 1024 at mip 0, 128 at mip 3
                    // and 1 at mip 10.
                    if ((int) k > (1024 >> mip))
                        above += h[k] * h[k];
                }
                // The limit scales with the level's own energy; the small constant keeps the
                // comparison meaningful when that energy is close to zero.
                EXPECT_LT (above, 1.0e-8 * total + 1.0e-9) << "mip " << mip;
            }
        }
    }
}

TEST (WaveTable, TopMipIsASineAtTheLoudnessOfLevelZero)
{
    for (int wave = 0; wave < numWaves; ++wave)
    {
        SCOPED_TRACE (wave);
        const auto& t = sharedWaves()[(size_t) wave];
        for (int frame : { 0, 7, 15 })
        {
            const auto& top = level (t, frame, 10);
            const auto h = harmonics (top);
            double others = 0.0;
            // Starts at 2 because harmonic 1 is the sine itself and bin 0 is the mean, which the
            // test above covers.
            for (size_t k = 2; k < h.size(); ++k)
                others += h[k];
            EXPECT_LT (others, 1.0e-3 * h[1]);

            // Level 0's loudness, or four times the bare fundamental's when that is smaller.
            const auto reference = levelRms (level (t, frame, 0));
            const auto topRms = levelRms (top);
            EXPECT_LE (topRms, reference * 1.0001);
            EXPECT_TRUE (std::abs (topRms - reference) < 1.0e-3 * reference || topRms < reference) << frame;
        }
    }
}

TEST (WaveTable, OrganDrawbarsFadeOutAsTheFrameRises)
{
    const auto& organ = sharedWaves()[2];
    const auto first = harmonics (level (organ, 0, 0));
    for (int n : { 1, 2, 3, 4, 6, 8 })
        EXPECT_GT (first[(size_t) n], 0.05 * first[1]) << n;

    const auto last = harmonics (level (organ, 15, 0));
    // The fundamental stays as the yardstick: at the last frame each listed drawbar is below a
    // ten-thousandth of it, while at frame 0 they were above a twentieth.
    for (int n : { 2, 3, 4, 6, 8 })
        EXPECT_LT (last[(size_t) n], 1.0e-4 * last[1]) << n;
}

TEST (WaveTable, PhaseWaveEndsAsASine)
{
    const auto& phase = sharedWaves()[4];
    const auto& l0 = level (phase, 15, 0);
    const auto& l10 = level (phase, 15, 10);
    // Mip 10 holds a single harmonic, so matching it sample by sample shows that level 0 is the
    // same sine in shape, loudness and phase. The step of 37 gives 56 points spread over the
    // cycle.
    for (int i = 0; i < cycle; i += 37)
        EXPECT_NEAR (l0[(size_t) i], l10[(size_t) i], 1.0e-3) << i;
}

TEST (WaveTable, FramesAtTheEndsReadExactlyAndClamp)
{
    const auto& t = sharedWaves()[0];
    for (int i : { 0, 100, 1500 })
    {
        // The cycle is a power of two, so i / cycle is exact and the read lands on sample i with
        // no interpolation between neighbours.
        const auto phase = (float) i / (float) cycle;
        EXPECT_FLOAT_EQ (t.read (0.0f, phase, 3), level (t, 0, 3)[(size_t) i]);
        EXPECT_FLOAT_EQ (t.read (1.0f, phase, 3), level (t, 15, 3)[(size_t) i]);
        // Frames outside 0..1 read the nearest end: -2 gives frame 0 and 7 gives frame 15.
        EXPECT_FLOAT_EQ (t.read (-2.0f, phase, 3), level (t, 0, 3)[(size_t) i]);
        EXPECT_FLOAT_EQ (t.read (7.0f, phase, 3), level (t, 15, 3)[(size_t) i]);
    }
}

TEST (WaveTable, AnUnbuiltTableReadsSilence)
{
    const WaveTable empty;
    EXPECT_EQ (empty.read (0.5f, 0.3f, 0), 0.0f);
}

TEST (WaveTable, AnyPhaseWrapsInsideTheCycle)
{
    const auto& t = sharedWaves()[3];
    struct Case
    {
        float phase, same;
    };
    // Wrapping subtracts the floor, so negative phases count back from the end of the cycle: -0.25
    // - (-1) = 0.75.
    const Case cases[] = { { 1.0f, 0.0f }, { 1.25f, 0.25f }, { 7.5f, 0.5f }, { -0.25f, 0.75f }, { -3.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phase);
        EXPECT_NEAR (t.read (0.3f, c.phase, 0), t.read (0.3f, c.same, 0), 1.0e-5f);
    }

    // Infinity minus its floor is NaN, and the float just below 1 lands between the last sample
    // and the guard. Either could give a bad index or value if the wrap did not handle it.
    const float wild[] = { 1.0e9f, -1.0e9f, std::numeric_limits<float>::infinity(), std::nanf (""),
                           std::nextafter (1.0f, 0.0f) };
    for (auto phase : wild)
    {
        EXPECT_TRUE (std::isfinite (t.read (0.5f, phase, 0))) << phase;
        // Combines a NaN frame with a mip far past the last one, so both have to be brought into
        // range before the lookup.
        EXPECT_TRUE (std::isfinite (t.read (std::nanf (""), phase, 99))) << phase;
    }
}
} // namespace
} // namespace sorvane::engine

namespace sorvane::engine
{
namespace
{
/** The read position worked out the long way: the phase always wrapped through its floor. */
WaveTable::Position locateLongWay (const WaveTable& t, float frame, float phase, int mip)
{
    // NaN fails the comparison and becomes frame 0; std::min alone would not promise that.
    const auto fr = frame >= 0.0f ? std::min (frame, 1.0f) : 0.0f;
    const auto f = (float) (t.frameCount - 1) * fr;
    const auto f0 = (int) f;
    // At frame 1.0 f0 is already 15, so the second frame stays at 15 instead of running past the
    // table.
    const auto f1 = std::min (f0 + 1, t.frameCount - 1);
    auto wrapped = phase - std::floor (phase);
    // A tiny negative phase such as -1.0e-45 rounds up to exactly 1.0 after the subtraction, and
    // an infinite one gives NaN. The negated test sends both to 0.
    if (! (wrapped >= 0.0f && wrapped < 1.0f))
        wrapped = 0.0f;
    const auto s = wrapped * (float) WaveTable::cycleLength;
    const auto i = std::min ((int) s, WaveTable::cycleLength - 1);
    const auto m = std::clamp (mip, 0, WaveTable::mipLevels - 1);
    // For frame 0.37 and mip 4, f is about 5.55, so the levels are 5 * 11 + 4 = 59 and 6 * 11 + 4
    // = 70 with a frame fraction of about 0.55.
    return { f0 * WaveTable::mipLevels + m, f1 * WaveTable::mipLevels + m, i, s - (float) i, f - (float) f0 };
}

} // namespace

TEST (WaveTable, LocateGivesTheLongWaysPositionBitForBit)
{
    const auto& t = sharedWaves()[2];
    constexpr auto inf = std::numeric_limits<float>::infinity();
    std::vector<float> phases { 0.0f, -0.0f, 1.0f, -1.0f, 0.99999994f, 1.0000001f, -0.99999994f, 1.0e-45f,
                                -1.0e-45f, 1.0e-30f, 0.5f, 2.75f, -2.75f, 1.0e7f, -1.0e7f, 3.0e38f, inf, -inf,
                                std::nanf ("") };
    // Every float in a dense sweep over (-3, 3): steps of 2^-16 and their neighbours.
    for (int k = -3 * 65536; k <= 3 * 65536; ++k)
    {
        // Exact, as k fits a float's 24 bits and the divisor is a power of two. The neighbours
        // added below therefore fall directly on either side of whole numbers, where the floor
        // changes.
        const auto p = (float) k / 65536.0f;
        phases.push_back (p);
        phases.push_back (std::nextafter (p, -inf));
        phases.push_back (std::nextafter (p, inf));
    }

    for (const auto frame : { 0.0f, 0.37f, 1.0f, -1.0f, std::nanf ("") })
        for (const auto phase : phases)
        {
            const auto a = t.locate (frame, phase, 4);
            const auto b = locateLongWay (t, frame, phase, 4);
            // The fractions go through sameBits because == takes 0.0 and -0.0 as equal.
            const auto same = a.first == b.first && a.second == b.second && a.index == b.index
                              && sameBits (a.sampleFraction, b.sampleFraction)
                              && sameBits (a.frameFraction, b.frameFraction);
            // FAIL leaves the test at the first mismatch, so a broken locate does not report
            // millions of them.
            if (! same)
                FAIL() << "frame " << frame << " phase " << phase;
        }
}
} // namespace sorvane::engine
