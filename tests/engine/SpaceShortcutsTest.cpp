// The absorber's bells and the shimmer cloud's grains take shortcuts (both sides in one vector, only the sounding
// grains visited); each must give, sample for sample, what the plain loops kept here give.
#include "engine/Absorber.h"
#include "engine/CpuPaths.h"
#include "engine/ShimmerCloud.h"
#include "support/Bits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace sorvane::engine
{
namespace
{
using torvik::testing::sameBits;

/** Absorber::process one side and one bell at a time, transforming every frame (never the silent shortcut). */
void absorbPlain (Absorber& a, const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight, int n,
                  float mix)
{
    a.mix = mix;
    a.hold = true;
    // Set back on each call, so neither can build up over blocks and bring on the silent shortcut.
    a.wetQuiet = a.dryQuiet = 0;
    for (int s = 0; s < n; ++s)
    {
        // The analysis hears the mean of both sides, so whatever is equal and opposite left and
        // right cancels before it.
        a.wetRing[(size_t) a.writeIndex] = 0.5f * (wetLeft[s] + wetRight[s]);
        a.dryRing[(size_t) a.writeIndex] = 0.5f * (dryLeft[s] + dryRight[s]);
        a.writeIndex = (a.writeIndex + 1) & a.mask;
        // This counter and tickCounter live in the absorber and run on across calls, so the
        // analysis falls on the same samples however the signal is cut into blocks.
        if (++a.hopCounter >= a.hop)
        {
            a.hopCounter = 0;
            a.analyse();
            a.findPeaks();
        }
        // Comes after the analysis, so when both fall due on one sample the partials already
        // follow the new peaks.
        if (++a.tickCounter >= 32)
        {
            a.tickCounter = 0;
            a.updatePartials();
        }

        auto l = wetLeft[s];
        auto r = wetRight[s];
        // The bells run in series, each filtering the output of the one before. The order of
        // activeList therefore matters for equal bits, as float rounding depends on it.
        for (int k = 0; k < a.activeCount; ++k)
        {
            auto& p = a.partials[(size_t) a.activeList[(size_t) k]];
            // A state-variable filter step: both outputs are worked out from the old ic1 and ic2
            // before either state is overwritten. The two sides share the coefficients but keep
            // their own states.
            const auto bandL = p.a1 * p.ic1Left + p.a2 * (l - p.ic2Left);
            const auto lowL = p.ic2Left + p.a2 * p.ic1Left + p.a3 * (l - p.ic2Left);
            p.ic1Left = 2.0f * bandL - p.ic1Left;
            p.ic2Left = 2.0f * lowL - p.ic2Left;
            // Adds the band output scaled by m1. With m1 = 0 the sample passes unchanged; a
            // negative m1 takes the band away, which makes the cut.
            l += p.m1 * bandL;

            const auto bandR = p.a1 * p.ic1Right + p.a2 * (r - p.ic2Right);
            const auto lowR = p.ic2Right + p.a2 * p.ic1Right + p.a3 * (r - p.ic2Right);
            p.ic1Right = 2.0f * bandR - p.ic1Right;
            p.ic2Right = 2.0f * lowR - p.ic2Right;
            r += p.m1 * bandR;
        }
        wetLeft[s] = l;
        wetRight[s] = r;
    }
}

TEST (SpaceShortcuts, AbsorberBellsGiveWhatThePlainLoopGives)
{
    // The bells run as a wavefront, four to a vector: two resonances (one vector), then eleven (three vectors), with
    // the AVX2 build and without.
    const juce::ScopedNoDenormals noDenormals;
    struct Case
    {
        // fewestMostBells is the lowest acceptable value for the largest number of bells seen
        // active at once.
        int resonances, fewestMostBells;
        bool avx2;
    };
    for (const auto c : { Case { 2, 2, true }, Case { 11, 9, true }, Case { 11, 9, false }, Case { 6, 5, false } })
    {
        SCOPED_TRACE (::testing::Message() << c.resonances << " resonances, avx2 " << c.avx2);
        // Set before the absorbers are built and prepared, so that the whole case runs with one
        // choice of path.
        allowAvx2Paths (c.avx2);
        Absorber fast, plain;
        fast.prepare (48000.0);
        plain.prepare (48000.0);

        // The fixed seed gives each case the same noise, so a failure can be repeated.
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
        // The block length 1 + (block * 41) % 600 lies between 1 and 600, so these always fit:
        // block 1 has 42 samples and block 15 has 16.
        std::vector<float> dryL (600), dryR (600), wetL (600), wetR (600), refL (600), refR (600);
        // Runs on over all blocks, so the sines continue across block borders instead of starting
        // again.
        long phase = 0;
        int withBells = 0, mostBells = 0;
        for (int block = 0; block < 400; ++block)
        {
            // Resonances only the wet side has, moving now and then, in blocks of odd lengths.
            const auto n = 1 + (block * 41) % 600;
            // From block 200 the moving resonances sit 30 % higher, 1000 Hz becoming 1300 Hz, so
            // partials have to move or be replaced while filter states are live.
            const auto move = block < 200 ? 1.0 : 1.3;
            for (int i = 0; i < n; ++i, ++phase)
            {
                dryL[(size_t) i] = noise (random);
                dryR[(size_t) i] = noise (random);
                const auto t = (double) phase / 48000.0;
                auto ring = 0.0;
                // The many resonances lie a factor of 1.5 apart: eleven run from 150 Hz to about
                // 8650 Hz, or 11245 Hz after the move, still below half the sample rate.
                if (c.resonances == 2)
                    ring = 0.3 * std::sin (6.283185307179586 * 1000.0 * move * t)
                           + 0.2 * std::sin (6.283185307179586 * (block < 300 ? 2500.0 : 3100.0) * t);
                else
                    for (int k = 0; k < c.resonances; ++k)
                        ring += 0.1 * std::sin (6.283185307179586 * 150.0 * std::pow (1.5, k) * move * t);
                // Both processors work in place, so each gets its own copy of the same wet signal.
                wetL[(size_t) i] = refL[(size_t) i] = dryL[(size_t) i] + static_cast<float> (ring);
                // (The two resonances cancel in the mono sum the absorber analyses; the many do not.)
                const auto right = c.resonances == 2 ? -ring : ring;
                wetR[(size_t) i] = refR[(size_t) i] = 0.5f * dryR[(size_t) i] + static_cast<float> (right);
            }
            fast.process (dryL.data(), dryR.data(), wetL.data(), wetR.data(), n, 0.8f, true);
            absorbPlain (plain, dryL.data(), dryR.data(), refL.data(), refR.data(), n, 0.8f);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (wetL[(size_t) i], refL[(size_t) i])) << "block " << block << " sample " << i;
                ASSERT_TRUE (sameBits (wetR[(size_t) i], refR[(size_t) i])) << "block " << block << " sample " << i;
            }
            // Read at the end of the block, so a bell that came and went inside one block isn't
            // counted.
            withBells += fast.activeCount > 0 ? 1 : 0;
            mostBells = std::max (mostBells, fast.activeCount);
        }
        // The bells were cutting for most of the run, several at once.
        EXPECT_GT (withBells, 200);
        // Shows that the vectors were really filled: nine bells need a third vector of four, five
        // need a second. Without this the comparison could pass with hardly any bell running.
        EXPECT_GE (mostBells, c.fewestMostBells);
    }
    // The switch outlives the absorbers, so it is turned on again for whatever runs next.
    allowAvx2Paths (true);
}

/** ShimmerCloud::process visiting every grain slot. */
void cloudPlain (ShimmerCloud& c, const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)
{
    // Steps the cloud's own 48-bit generator and scales its upper 32 bits to 0..1. The largest
    // values would round to 1.0f as a float, so the result is capped just below one.
    const auto uniform = [&c]
    {
        c.rng = (c.rng * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        return std::min (static_cast<float> (static_cast<double> (c.rng >> 16) * (1.0 / 4294967296.0)), 0.9999999f);
    };
    // The remainder of a negative index is negative, so the size is added before masking: with
    // 524288 samples, -3 becomes 524285. The mask works only because the size is a power of two.
    const auto wrap = [&c] (long long index)
    { return static_cast<int> ((c.historySize + index % c.historySize) & c.historyMask); };
    // The mean distance between grain starts in samples. A rate of zero would divide by zero, and
    // the spawning below is skipped then anyway.
    const auto spacing = c.grainRate > 0.0f ? static_cast<float> (c.sampleRate / c.grainRate) : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // Written before the grains read, so a grain standing at the write position hears the
        // current input.
        c.historyLeft[(size_t) c.writeIndex] = inLeft[i];
        c.historyRight[(size_t) c.writeIndex] = inRight[i];
        if (c.grainRate > 0.0f)
        {
            c.countdown -= 1.0f;
            if (c.countdown <= 0.0f)
            {
                // The spawn must come before the spacing draw. Both use the same generator, so
                // swapping them would give different grains and different gaps.
                c.spawnGrain();
                const auto u = uniform();
                // Adding to the countdown, not replacing it, carries the fraction left over into
                // the next gap. At character 0 the gap varies from 0.6 to 1.4 times the spacing,
                // at 0.8 from about 0.79 to 1.21, and it is never shorter than 16 samples.
                c.countdown += std::max (16.0f, ((1.0f - 0.6f * c.character) * (u - 0.5f) * 0.8f + 1.0f) * spacing);
            }
        }

        auto sumL = 0.0f, sumR = 0.0f;
        for (auto& g : c.grains)
        {
            if (! g.active)
                continue;
            // A grain without length counts as finished, which also avoids dividing by zero.
            const auto x = g.length > 0.0f ? g.age / g.length : 1.0f;
            // Written as a negation so that a NaN ends the grain too; x >= 1.0f would let it play
            // on.
            if (! (x < 1.0f))
            {
                g.active = false;
                continue;
            }
            const auto& window = c.windows[(size_t) g.shape];
            const auto wx = x * (ShimmerCloud::windowSize - 1);
            // Stops at the last but one entry, so reading k + 1 stays inside the window even if wx
            // rounds up to the last index.
            const auto k = std::clamp (static_cast<int> (wx), 0, ShimmerCloud::windowSize - 2);
            const auto win = window[(size_t) k] + (window[(size_t) k + 1] - window[(size_t) k]) * (wx - k);
            // Each grain reads a single side of the history, the left for a negative pan and the
            // right otherwise, and its two gains then spread it over both outputs.
            const auto& source = g.pan < 0.0f ? c.historyLeft : c.historyRight;
            const auto l = std::floor (g.position);
            const auto li = static_cast<long long> (l);
            const auto s0 = source[(size_t) wrap (li)];
            // Wrapped separately, because the neighbour of the last history sample is the first
            // one.
            const auto s1 = source[(size_t) wrap (li + 1)];
            const auto v = (s0 + (s1 - s0) * (g.position - l)) * win * g.amplitude;
            // A ratio of 2 moves two history samples per output sample, which sounds an octave
            // higher. The age still grows by one, so the pitch doesn't change how long a grain
            // lasts.
            g.position += g.ratio;
            g.age += 1.0f;
            sumL += v * g.gainLeft;
            sumR += v * g.gainRight;
        }
        // A one-pole lowpass over the sum of the grains. It runs even when no grain sounds, so the
        // output fades instead of stopping dead.
        c.stateLeft = (1.0f - c.lowpassLeft) * sumL + c.lowpassLeft * c.stateLeft;
        c.stateRight = (1.0f - c.lowpassRight) * sumR + c.lowpassRight * c.stateRight;
        outLeft[i] = c.stateLeft;
        outRight[i] = c.stateRight;
        // Advances only after the grains have read, so within a sample the newest input is at
        // writeIndex itself.
        c.writeIndex = (c.writeIndex + 1) & c.historyMask;
    }
}

TEST (SpaceShortcuts, CloudGrainsGiveWhatThePlainLoopGives)
{
    const juce::ScopedNoDenormals noDenormals;
    ShimmerCloud fast;
    fast.prepare (48000.0);
    // Copied after prepare, so both start with the same generator state, and grains spawned on
    // either side match.
    auto plain = fast;

    std::mt19937 random (9);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    // Block lengths are 1 + (block * 53) % 700, at most 700; block 14 wraps round to 43.
    std::vector<float> inL (700), inR (700), outL (700), outR (700), refL (700), refR (700);
    int mostGrains = 0;
    for (int block = 0; block < 500; ++block)
    {
        // A dense cloud of short grains, then of longer ones, then a sparse one of long grains, then none: grains start, overlap and
        // end inside blocks of odd lengths.
        const auto send = block < 200 ? 1.0f : block < 350 ? 0.3f : 0.0f;
        const auto character = block < 100 ? 0.0f : block < 200 ? 0.5f : 0.8f;
        fast.setAmounts (send, character, 0.6f);
        plain.setAmounts (send, character, 0.6f);
        const auto n = 1 + (block * 53) % 700;
        for (int i = 0; i < n; ++i)
        {
            inL[(size_t) i] = noise (random);
            inR[(size_t) i] = noise (random);
        }
        fast.process (inL.data(), inR.data(), outL.data(), outR.data(), n);
        cloudPlain (plain, inL.data(), inR.data(), refL.data(), refR.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (sameBits (outL[(size_t) i], refL[(size_t) i])) << "block " << block << " sample " << i;
            ASSERT_TRUE (sameBits (outR[(size_t) i], refR[(size_t) i])) << "block " << block << " sample " << i;
        }
        mostGrains = std::max (mostGrains, (int) std::count_if (fast.grains.begin(), fast.grains.end(),
                                                                [] (const CloudGrain& g) { return g.active; }));
    }
    // Makes sure that grains really overlapped, as a nearly empty cloud would compare equal
    // without proving much.
    EXPECT_GE (mostGrains, 6);
    // The last 150 blocks, roughly a second of audio, run with a send of zero, so the grains still
    // sounding have time to end and no new ones start.
    EXPECT_EQ (std::count_if (fast.grains.begin(), fast.grains.end(), [] (const CloudGrain& g) { return g.active; }),
               0);
}

TEST (SpaceShortcuts, TheAbsorbersHalfSpectrumEqualsTheFullOne)
{
    // The absorber asks for the magnitudes without the mirrored half; the bins it reads (below n / 2) must be the
    // full transform's, at both of its frame sizes.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    // Frames of 8192 and 16384 samples.
    for (const auto order : { 13, 14 })
    {
        const auto n = 1 << order;
        juce::dsp::FFT fft (order);
        for (int round = 0; round < 3; ++round)
        {
            // The transform works in place and needs room for twice the frame length, though only
            // the first n values are input.
            std::vector<float> half ((size_t) (2 * n)), full ((size_t) (2 * n));
            // The third round keeps one sample in three and sets the others to zero, so a sparse
            // frame is compared as well as dense noise.
            for (int i = 0; i < n; ++i)
                half[(size_t) i] = full[(size_t) i] = round == 2 && i % 3 != 0 ? 0.0f : sample (random);
            fft.performFrequencyOnlyForwardTransform (half.data(), true);
            fft.performFrequencyOnlyForwardTransform (full.data());
            // Goes one bin past those the absorber reads, up to and including half the sample
            // rate.
            for (int i = 0; i <= n / 2; ++i)
                ASSERT_EQ (torvik::testing::bitsOf (half[(size_t) i]), torvik::testing::bitsOf (full[(size_t) i]))
                    << "order " << order << " round " << round << " bin " << i;
        }
    }
}

TEST (SpaceShortcuts, KeptBellCoefficientsEqualFreshOnes)
{
    // The partials keep their power and tangent while depth and frequency hold; every active bell's coefficients
    // must be what its depth and frequency give worked out afresh, while the bells move, settle and move again.
    const juce::ScopedNoDenormals noDenormals;
    Absorber a;
    a.prepare (48000.0);
    std::mt19937 random (9);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    std::vector<float> dryL (512), dryR (512), wetL (512), wetR (512);
    long phase = 0;
    int checked = 0;
    for (int block = 0; block < 900; ++block)
    {
        // The jumps at blocks 300 and 600 force new tangents, while the long stretches between
        // them let values settle and be reused.
        const auto f = block < 300 ? 1000.0 : (block < 600 ? 1250.0 : 700.0);
        for (int i = 0; i < 512; ++i, ++phase)
        {
            dryL[(size_t) i] = noise (random);
            dryR[(size_t) i] = noise (random);
            const auto ring = static_cast<float> (0.3 * std::sin (6.283185307179586 * f * (double) phase / 48000.0));
            wetL[(size_t) i] = dryL[(size_t) i] + ring;
            wetR[(size_t) i] = dryR[(size_t) i] + ring;
        }
        a.process (dryL.data(), dryR.data(), wetL.data(), wetR.data(), 512, 0.8f, true);
        // Checked after each block, when the coefficients are those of the latest partial update.
        for (int k = 0; k < a.activeCount; ++k)
        {
            const auto& p = a.partials[(size_t) a.activeList[(size_t) k]];
            // The depth is a cut in decibels, and A * A is the gain at the centre: 12 dB gives A =
            // 0.501 and a gain of 0.251.
            const auto A = std::pow (10.0, -p.depth / 40.0);
            // The tangent maps the bell's centre onto the digital filter: 1000 Hz at 48 kHz gives
            // about 0.0655.
            const auto g = std::tan (3.141592653589793 * p.frequency / 48000.0);
            // The damping grows with the cut, from 0.083 at 0 dB to about 0.166 at 12 dB.
            const auto q = 1.0 / (12.0 * A);
            const auto a1 = 1.0 / (1.0 + g * (g + q));
            // Worked out in double and rounded once to float. Rounding earlier, or grouping the
            // factors otherwise, could change the last bit.
            ASSERT_TRUE (sameBits (p.m1, static_cast<float> ((A * A - 1.0) * q))) << "block " << block;
            ASSERT_TRUE (sameBits (p.a1, static_cast<float> (a1))) << "block " << block;
            ASSERT_TRUE (sameBits (p.a2, static_cast<float> (g * a1))) << "block " << block;
            ASSERT_TRUE (sameBits (p.a3, static_cast<float> (g * g * a1))) << "block " << block;
            ++checked;
        }
    }
    // The loop above checks nothing while no bell is active, so this count proves that the
    // comparison took place.
    EXPECT_GT (checked, 500);
}
} // namespace
} // namespace sorvane::engine
