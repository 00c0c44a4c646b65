// The reverb's network runs its lines side by side in vector lanes; it must give, sample for sample, what the plain
// per-line loop kept here gives.
#include "engine/CpuPaths.h"
#include "engine/Reverb.h"
#include "engine/Space.h"
#include "engine/Tanh.h"
#include "support/Bits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace sorvane::engine
{
namespace
{
using torvik::testing::sameBits;

using namespace reverbTables;

/** DelayRing::readCubic with the library floor. */
float readFloor (const DelayRing& ring, float delay)
{
    // Clamping keeps the read clear of both ends of the ring. The position may be negative, and
    // floor rounds it down where a plain cast would round towards zero: with write 10 and delay
    // 12.25 it is -2.25, so the index is -3 and the fraction 0.75. The mask then wraps the index
    // into the ring.
    const auto d = std::clamp (delay, 1.0f, static_cast<float> (ring.size() - 3));
    const auto p = static_cast<float> (ring.write) - d;
    const auto fl = std::floor (p);
    return DelayRing::interpolateCubic (ring.buffer.data(), static_cast<int> (fl), ring.mask, p - fl);
}

/** The network one line and one read at a time, every ring read on its own. The shimmer's tanh is the once-rounded
    one, which RoundedFunctionsTest sweeps against the exact value. */
void processPlain (Reverb& r, const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)
{
    constexpr auto numLines = (size_t) Reverb::numLines;
    constexpr auto numDiffusers = (size_t) Reverb::numDiffusers;
    const auto R = static_cast<float> (r.sampleRate);
    const auto c = r.configured.sizeFactor;
    const auto depth = r.configured.modDepth;

    std::array<float, numLines> lineDelay {};
    // The rate is multiplied in before the size here, while the early taps below take the size
    // first. Float rounding depends on that order, so regrouping either product could change the
    // last bit and fail the comparison.
    for (size_t k = 0; k < numLines; ++k)
        lineDelay[k] = lineMs[k] * R * c / 1000.0f;

    for (int s = 0; s < n; ++s)
    {
        // The countdown lives in the reverb and not in this call, so the modulation is refreshed
        // once in 32 samples however the audio is cut into blocks. In between, the modulators move
        // by a constant increment per sample.
        if (r.tick <= 0)
        {
            r.tick = 32;
            r.modulate();
        }
        --r.tick;
        for (size_t k = 0; k < (size_t) Reverb::numModulators; ++k)
            r.modCurrent[k] += r.modIncrement[k];

        r.preDelayLeft.push (inLeft[s]);
        r.preDelayRight.push (inRight[s]);
        const auto pL = readFloor (r.preDelayLeft, r.configured.preDelay);
        const auto pR = readFloor (r.preDelayRight, r.configured.preDelay);
        r.earlyLeft.push (pL);
        r.earlyRight.push (pR);
        auto eL = 0.0f, eR = 0.0f;
        for (size_t i = 0; i < 12; ++i)
        {
            eL += earlyGains[i] * readFloor (r.earlyLeft, earlyLeftMs[i] * c * R / 1000.0f);
            eR += earlyGains[i] * readFloor (r.earlyRight, earlyRightMs[i] * c * R / 1000.0f);
        }
        // The feedback was set at the end of the previous sample, so the shimmer loop is closed
        // with one sample of extra delay.
        auto a = pL + r.configured.earlyLevel * eL + r.feedbackLeft;
        auto b = pR + r.configured.earlyLevel * eR + r.feedbackRight;

        // The reads of both diffuser chains are gathered before the pushes. Each diffuser has its
        // own ring, read once before it is written, so this gives the same as reading inside the
        // chain. The offset is added on the left and subtracted on the right, which moves the two
        // sides in opposite directions.
        std::array<float, 2 * numDiffusers> read;
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            const auto m = depth * 0.3f * r.modCurrent[32 + j];
            read[j] = readFloor (r.diffusers[0][j].ring, r.diffusers[0][j].base + m);
            read[numDiffusers + j] = readFloor (r.diffusers[1][j].ring, r.diffusers[1][j].base - m);
        }
        // Allpass stages in series: each stores its input minus gain times the read, and passes on
        // gain times the stored value plus the read. With gain 0.5, read 0.2 and input 1 it stores
        // 0.9 and passes on 0.65.
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            auto& dl = r.diffusers[0][j];
            a -= dl.gain * read[j];
            dl.ring.push (a);
            a = dl.gain * a + read[j];
            auto& dr = r.diffusers[1][j];
            b -= dr.gain * read[numDiffusers + j];
            dr.ring.push (b);
            b = dr.gain * b + read[numDiffusers + j];
        }

        std::array<float, numLines> out {}, pushA, pushB;
        for (size_t k = 0; k < numLines; ++k)
        {
            // Modulators are shared out by index: 0 to 15 and 16 to 31 are blended per line, and
            // those from 32 belong to the diffusers. The two nested allpasses take parts of the
            // same offset with opposite signs.
            const auto m = (0.7f * r.modCurrent[k] + 0.3f * r.modCurrent[16 + k]) * depth;
            auto y = readFloor (r.lines[k], lineDelay[k] + m);
            const auto va = readFloor (r.nestedA[k].ring, r.nestedA[k].base + 0.25f * m);
            const auto vb = readFloor (r.nestedB[k].ring, r.nestedB[k].base - 0.2f * m);
            const auto gA = r.nestedA[k].gain, gB = r.nestedB[k].gain;
            y -= gA * va;
            pushA[k] = y;
            y = gA * y + va;
            y -= gB * vb;
            pushB[k] = y;
            y = gB * y + vb;
            y *= r.midGain[k];
            auto& lo = r.lowState[k];
            // A one-pole low-pass splits off the lows, which are scaled and added back to the
            // rest: with y 0.4, lo 0.1 and factor 2 the result is 0.5. The high band below is
            // split the same way, but there the remainder above the corner is scaled. The last
            // stage subtracts its low-pass, which makes it a high-pass.
            lo = r.lowCoef * lo + (1.0f - r.lowCoef) * y;
            y = lo * r.lowFactor[k] + (y - lo);
            auto& hi = r.highState[k];
            hi = r.highCoef * hi + (1.0f - r.highCoef) * y;
            y = (y - hi) * r.highFactor[k] + hi;
            auto& lc = r.cutState[k];
            lc = r.cutCoef * lc + (1.0f - r.cutCoef) * y;
            out[k] = y - lc;
        }
        for (size_t k = 0; k < numLines; ++k)
        {
            r.nestedA[k].ring.push (pushA[k]);
            r.nestedB[k].ring.push (pushB[k]);
        }

        // Even lines make the left output and odd lines the right, with alternating signs.
        // 0.35355338 is 1 / sqrt (8), for eight lines a side. Reordering the sum could change its
        // rounding.
        const auto left = (out[0] - out[2] + out[4] - out[6] + out[8] - out[10] + out[12] - out[14]) * 0.35355338f;
        const auto right = (-out[1] + out[3] - out[5] + out[7] - out[9] + out[11] - out[13] + out[15]) * 0.35355338f;

        auto h = out;
        // A fast Hadamard transform, in passes with spans 1, 2, 4 and 8, mixes the sixteen lines
        // with one another. Together with the factor 0.25 = 1 / sqrt (16) below it keeps their
        // energy, so the decay rests on the line gains and filters and not on the mix.
        for (size_t span = 1; span < numLines; span <<= 1)
            for (size_t i = 0; i < numLines; i += span << 1)
                for (size_t j = i; j < i + span; ++j)
                {
                    const auto x = h[j];
                    const auto y = h[j + span];
                    h[j] = x + y;
                    h[j + span] = x - y;
                }
        for (size_t k = 0; k < numLines; ++k)
        {
            static constexpr float inputSign[] { 0.25f, 0.25f, -0.25f, -0.25f };
            r.lines[k].push (0.25f * h[k] + (k % 2 == 0 ? a : b) * inputSign[k % 4]);
        }

        // A DC blocker: the change since the last input plus 0.9975 of the last output. A steady
        // level fades to about 8 % after 1000 samples.
        const auto yL = left - r.dcInLeft + 0.9975f * r.dcOutLeft;
        const auto yR = right - r.dcInRight + 0.9975f * r.dcOutRight;
        r.dcInLeft = left;
        r.dcInRight = right;
        r.dcOutLeft = yL;
        r.dcOutRight = yR;

        // At or below this threshold the shifters are not run and their rings stay as they are.
        // The feedback is zeroed so that a value from an earlier setting does not go on entering
        // the loop.
        if (r.configured.shimmerFeedback > 1.0e-4f)
        {
            auto shift = [&r] (Reverb::Shifter& shifter, float y, float& state)
            {
                constexpr auto pi = 3.141592653589793f;
                shifter.ring.push (y);
                // The delay shrinks by one sample per sample while the write position moves on by
                // one, so the tap reads at double speed, an octave up. A phase just below 0 wraps
                // to just below 1: -0.001 becomes 0.999.
                shifter.phase -= 1.0f / shifter.window;
                if (shifter.phase < 0.0f)
                    shifter.phase -= std::floor (shifter.phase);
                // The second tap runs half a window away. A tap's sine weight is near 0 where its
                // phase wraps, which hides the jump, and the squares of the two weights add up to
                // 1: at phase 0.25 both are 0.707.
                const auto other = shifter.phase >= 0.5f ? shifter.phase - 0.5f : shifter.phase + 0.5f;
                const auto v = readFloor (shifter.ring, shifter.phase * shifter.window + 8.0f) * std::sin (pi * shifter.phase)
                               + readFloor (shifter.ring, other * shifter.window + 8.0f) * std::sin (pi * other);
                state = r.shiftCoef * state + (1.0f - r.shiftCoef) * v;
                return state;
            };
            r.feedbackLeft = tanhRounded (r.configured.shimmerFeedback * shift (r.shiftLeft, yL, r.shiftStateLeft));
            r.feedbackRight = tanhRounded (r.configured.shimmerFeedback * shift (r.shiftRight, yR, r.shiftStateRight));
        }
        else
        {
            r.feedbackLeft = r.feedbackRight = 0.0f;
        }
        outLeft[s] = yL;
        outRight[s] = yR;
    }
}

struct Case
{
    float size, decay, shimmer, modShape, preDelayMs;
    double rate;
    float depthScale = 2.0f;
};

TEST (ReverbLanes, TheNetworkGivesWhatThePlainLoopGives)
{
    const juce::ScopedNoDenormals noDenormals;
    // Small rooms with short delays (the reads close behind the writes), large ones, every modulation shape, shimmer
    // and none, and a rate the rings are sized differently at.
    const Case cases[] { { 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 48000.0 },   { 0.5f, 0.5f, 0.0f, 0.5f, 39.5f, 48000.0 },
                         { 1.0f, 1.0f, 0.9f, 1.0f, 250.0f, 48000.0 }, { 0.3f, 0.7f, 0.5f, 0.2f, 5.0f, 44100.0 },
                         { 0.8f, 0.1f, 1.0f, 0.9f, 500.0f, 96000.0 },
                         // Modulation so deep that the nested allpasses' reads come within a few samples of their
                         // writes and clamp there.
                         { 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 48000.0, 14.0f } };
    // Both builds of the network: the baseline one and, where the processor has it, the AVX2 one.
    for (const auto wide : { false, true })
    for (const auto& c : cases)
    {
        // Chosen before the reverb is built, so a case runs wholly on one build. Without AVX2 in
        // the processor, useAvx2Paths() stays false and the second round ends at once.
        allowAvx2Paths (wide);
        if (wide && ! useAvx2Paths())
            break;
        SCOPED_TRACE (::testing::Message() << "size " << c.size << " decay " << c.decay << " shimmer " << c.shimmer
                                         << " rate " << c.rate << (wide ? " AVX2" : " baseline"));
        Reverb lanes;
        lanes.prepare (c.rate);
        ReverbSettings settings;
        settings.size = c.size;
        settings.decay = c.decay;
        settings.shimmer = c.shimmer;
        settings.modShape = c.modShape;
        settings.preDelayMs = c.preDelayMs;
        settings.modDepthScale = c.depthScale;
        lanes.configure (Reverb::design (settings, c.rate));
        // Copied after configure and before the first sample, so both start from the same rings,
        // filter states and modulators, and a difference can only come from the processing.
        auto plain = lanes;

        std::mt19937 random (5);
        std::uniform_real_distribution<float> sample (-0.7f, 0.7f);
        std::vector<float> inL (700), inR (700), outL (700), outR (700), refL (700), refR (700);
        size_t heard = 0;
        for (int block = 0; block < 200; ++block)
        {
            // Odd block lengths, loud stretches and silent ones.
            const auto n = 1 + (block * 37) % 700;
            // Lengths stay between 1 and 700, the size of the vectors: block 0 has 1 sample, block
            // 1 has 38, and block 19 wraps round to 4.
            for (int i = 0; i < n; ++i)
            {
                const auto loud = block % 9 < 3;
                inL[(size_t) i] = loud ? sample (random) : 0.0f;
                inR[(size_t) i] = loud ? sample (random) : 0.0f;
            }
            if (block == 120)
            {
                // Mirrors the size while the tail still rings, for example from 0.3 to 0.7. The
                // case at 0.5 keeps its size and only loads its design again.
                settings.size = 1.0f - c.size;
                lanes.configure (Reverb::design (settings, c.rate));
                plain.configure (Reverb::design (settings, c.rate));
            }
            // The plain loop knows no silence shortcut; keep it from starting here too.
            lanes.quietRun = lanes.quietShiftRun = 0;
            lanes.process (inL.data(), inR.data(), outL.data(), outR.data(), n);
            processPlain (plain, inL.data(), inR.data(), refL.data(), refR.data(), n);
            for (int i = 0; i < n; ++i)
            {
                // Comparing bytes is stricter than ==, which would let 0 and -0 pass as equal.
                ASSERT_EQ (std::memcmp (&outL[(size_t) i], &refL[(size_t) i], sizeof (float)), 0)
                    << "block " << block << " sample " << i << ": " << outL[(size_t) i] << " vs " << refL[(size_t) i];
                ASSERT_EQ (std::memcmp (&outR[(size_t) i], &refR[(size_t) i], sizeof (float)), 0)
                    << "block " << block << " sample " << i;
                heard += outL[(size_t) i] != 0.0f ? 1 : 0;
            }
        }
        EXPECT_GT (heard, 10000u);
    }
    // The switch outlives this test, so it is left allowing AVX2 for whatever runs next.
    allowAvx2Paths (true);
}
/** Renders a Space through moving settings in blocks of changing length with one build or the other. */
std::vector<float> renderSpace (bool wide, double rate)
{
    allowAvx2Paths (wide);
    Space space;
    SpaceParams params;
    params.mix = 0.8f;
    params.cloudSend = 0.4f;
    params.shimmer = 0.7f;
    params.decay = 0.9f;
    params.size = 0.1f;
    params.modShape = 0.3f;
    params.preDelayMs = 2.0f;
    space.setParams (params);
    space.prepare (rate, 512);

    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-0.8f, 0.8f);
    std::vector<float> out, left (512), right (512);
    for (int block = 0; block < 400; ++block)
    {
        // The size, decay and pre-delay glide while notes come and go; silent stretches let the tail run out.
        if (block % 50 == 0)
        {
            // Block 0 already replaces the opening values: size 0.1 becomes 0.9, decay 0.2 and the
            // pre-delay 300 ms. Block 50 goes to about 0.1, 0.95 and 1 ms, and the two sets then
            // alternate.
            params.size = 1.0f - params.size;
            params.decay = block % 100 == 0 ? 0.2f : 0.95f;
            params.preDelayMs = params.preDelayMs > 100.0f ? 1.0f : 300.0f;
            space.setParams (params);
        }
        const auto n = 1 + (block * 53) % 512;
        const auto loud = block % 40 < 25;
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = loud ? sample (random) : 0.0f;
            right[(size_t) i] = loud ? sample (random) : 0.0f;
        }
        space.process (left.data(), right.data(), n);
        // process() works in place, so left and right now hold the output. The result has a run of
        // left samples and then one of right samples per block; block lengths depend only on the
        // block number, so equal indices in two renders mean equal moments.
        out.insert (out.end(), left.begin(), left.begin() + n);
        out.insert (out.end(), right.begin(), right.begin() + n);
    }
    allowAvx2Paths (true);
    return out;
}

TEST (ReverbLanes, BothBuildsOfTheSpaceGiveTheSameSamples)
{
    const juce::ScopedNoDenormals noDenormals;
    allowAvx2Paths (true);
    // With AVX2 allowed just above, this asks about the processor. Without the skip, both renders
    // would take the baseline build and agree without proving anything.
    if (! useAvx2Paths())
        GTEST_SKIP() << "this processor has no AVX2";

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rate);
        const auto plain = renderSpace (false, rate);
        const auto wide = renderSpace (true, rate);
        ASSERT_EQ (plain.size(), wide.size());
        size_t heard = 0;
        for (size_t i = 0; i < plain.size(); ++i)
        {
            ASSERT_TRUE (sameBits (plain[i], wide[i])) << "sample " << i << ": " << plain[i] << " vs " << wide[i];
            heard += std::abs (plain[i]) > 1.0e-4f ? 1 : 0;
        }
        // Most of it is the wet tail, not silence.
        EXPECT_GT (heard, plain.size() / 2);
    }
}

TEST (ReverbLanes, LineGainsTakenThroughExpEqualThePowForm)
{
    // A design load works 10^x out as e^(x ln 10). Both library calls are within about half a unit of the double
    // result, so the gains rounded to float must be those of the pow form, over the whole decay range, every size,
    // decay scale, band scale and damping trim, at three rates.
    long compared = 0, differing = 0;
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The expected values use this reverb's own keptLoop, keptLow and keptHigh, so the test
        // isolates the step from decay times to gains. The next test covers the kept parts
        // themselves.
        Reverb r;
        r.prepare (rate);
        for (const auto size : { 0.0f, 0.3f, 0.5f, 0.85f, 1.0f })
            for (const auto scale : { 0.0f, 0.4f, 1.0f, 2.0f })
                for (const auto trim : { -1.0f, 0.0f, 1.0f })
                    for (int step = 0; step <= 400; ++step)
                    {
                        ReverbSettings s;
                        s.size = size;
                        s.decay = (float) step / 400.0f;
                        s.decayScale = scale;
                        s.lowDecayScale = 0.3f + 0.5f * (float) (step % 3);
                        s.highDecayScale = 0.2f + 0.4f * (float) (step % 2);
                        s.dampingTrim = trim;
                        const auto d = Reverb::design (s, rate);
                        r.configure (d);
                        // The low cut's gain at 250 Hz, which the low factor below divides out
                        // again. The floor of 0.05 keeps that division from blowing up.
                        const auto bCut = std::max (designOnePole (d.lowCut, 250.0, rate, true), 0.05f);
                        for (size_t i = 0; i < (size_t) Reverb::numLines; ++i)
                        {
                            // A signal that falls 60 dB in T seconds is multiplied by 10^(-3 x
                            // loop / T) per trip. With a loop of 0.1 s and T = 2 s that is
                            // 10^-0.15 = 0.708, and 20 trips make 10^-3.
                            const auto g = -3.0 * r.keptLoop[i];
                            const auto mid = std::pow (10.0, g / std::max ((double) d.midDecay, 0.02));
                            // The band factors multiply the mid gain, so they are capped where the
                            // product reaches the gain of a 60 s decay. With mid 0.5 and longest
                            // 0.99 the cap is 1.98.
                            const auto longest = std::pow (10.0, -3.0 * r.keptLoop[i] / 60.0);
                            const auto cap = longest / std::max (mid, 1.0e-6);
                            const auto low = std::pow (10.0, g / std::max ((double) d.lowDecay, 0.02));
                            const auto high = std::pow (10.0, g / std::max ((double) d.highDecay, 0.02));
                            // Before clamping, the low factor solves 1 + keptLow x (factor - 1) =
                            // wanted ratio, and the high one does the same with keptHigh. A ratio
                            // of 1.2 with a kept share of 0.8 gives a factor of 1.25.
                            const float expected[] {
                                (float) mid,
                                (float) std::clamp ((low / (bCut * mid) - 1.0) / r.keptLow + 1.0, 0.02, cap),
                                (float) std::clamp ((high / mid - 1.0) / r.keptHigh + 1.0, 0.02, cap)
                            };
                            const float got[] { r.midGain[i], r.lowFactor[i], r.highFactor[i] };
                            for (size_t q = 0; q < 3; ++q)
                            {
                                ++compared;
                                if (! sameBits (got[q], expected[q]))
                                {
                                    ++differing;
                                    // Never more than one unit apart.
                                    ASSERT_LE (std::abs (torvik::testing::bitsOf (got[q])
                                                         - torvik::testing::bitsOf (expected[q])), 1)
                                        << "rate " << rate << " size " << size << " step " << step;
                                }
                            }
                        }
                    }
    }
    // Shows that the loops really ran: 180 combinations x 401 steps x 16 lines x 3 gains make
    // 3464640 comparisons.
    EXPECT_GT (compared, 2000000);
    EXPECT_EQ (differing, 0) << "of " << compared;
}

TEST (ReverbLanes, KeptDesignPartsGiveWhatAFreshLoadGives)
{
    // One reverb loads a run of designs (the decay moving, then the size, then the rate); each load must leave what
    // a reverb loading that design first leaves.
    Reverb kept;
    kept.prepare (48000.0);
    ReverbSettings settings;
    int loads = 0;
    // Going back to 48 kHz at the end would reveal parts kept from 44.1 kHz.
    for (const auto rate : { 48000.0, 44100.0, 48000.0 })
    {
        kept.prepare (rate);
        for (int step = 0; step < 40; ++step)
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rate << " step " << step);
            settings.decay = 0.02f * (float) step;
            settings.size = step < 20 ? 0.4f : 0.01f * (float) step;
            settings.shimmer = 0.01f * (float) step;
            const auto design = Reverb::design (settings, rate);
            kept.configure (design);
            // Made anew for each step, because a reused one would hold kept parts itself and could
            // agree on a stale value.
            Reverb fresh;
            fresh.prepare (rate);
            fresh.configure (design);
            for (size_t k = 0; k < (size_t) Reverb::numLines; ++k)
            {
                ASSERT_TRUE (sameBits (kept.midGain[k], fresh.midGain[k])) << "line " << k;
                ASSERT_TRUE (sameBits (kept.lowFactor[k], fresh.lowFactor[k])) << "line " << k;
                ASSERT_TRUE (sameBits (kept.highFactor[k], fresh.highFactor[k])) << "line " << k;
                ASSERT_TRUE (sameBits (kept.nestedA[k].base, fresh.nestedA[k].base)) << "line " << k;
                ASSERT_TRUE (sameBits (kept.nestedB[k].base, fresh.nestedB[k].base)) << "line " << k;
            }
            ASSERT_TRUE (sameBits (kept.cutCoef, fresh.cutCoef));
            ASSERT_TRUE (sameBits (kept.lowCoef, fresh.lowCoef));
            ASSERT_TRUE (sameBits (kept.highCoef, fresh.highCoef));
            for (size_t side = 0; side < 2; ++side)
                for (size_t j = 0; j < (size_t) Reverb::numDiffusers; ++j)
                {
                    ASSERT_TRUE (sameBits (kept.diffusers[side][j].base, fresh.diffusers[side][j].base));
                    ASSERT_TRUE (sameBits (kept.diffusers[side][j].gain, fresh.diffusers[side][j].gain));
                }
            ++loads;
        }
    }
    EXPECT_EQ (loads, 120);
}
} // namespace
} // namespace sorvane::engine
