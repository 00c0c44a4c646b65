/*
 * Records the input into two ring histories and sums short windowed grains read back from them,
 * through a one-pole lowpass on each output. prepare() must size the rings before process()
 * renders anything, and setAmounts() turns the three amounts into the grain rate, length, level
 * and spreads that spawnGrain() copies into each new grain. A countdown in samples decides when
 * the next grain starts. The silent branch of process() and its full loop share the countdown, the
 * generator and the grain clocks, so both have to advance them in the same order.
 */
#include "engine/ShimmerCloud.h"

#include "engine/Pi.h"
#include "engine/Sanitise.h"
#include "engine/SilentPaths.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
/** Wraps a sample index into a power-of-two ring with a remainder, whatever its sign or size. */
inline int wrapIndex (long long index, int size, int mask) noexcept
{
    // The remainder keeps the sign of the index, so size is added before masking: with size 8, -3
    // gives 8 - 3 = 5, and 11 gives 8 + 3 = 11, masked to 3.
    return static_cast<int> ((size + index % size) & mask);
}
/** x = how far the grain in slot has got through its length; when that is 1 or more (or it has no length) the grain
    ends and leaves the sounding bits. */
inline bool grainEnded (CloudGrain& g, size_t slot, std::uint64_t& sounding, float& x) noexcept
{
    x = g.length > 0.0f ? g.age / g.length : 1.0f;
    if (x < 1.0f)
        return false;
    // The flag and the bit are cleared together, because spawnGrain() looks for free slots by the
    // flag while the render loops walk the bits.
    g.active = false;
    sounding &= ~(std::uint64_t { 1 } << slot);
    return true;
}
} // namespace

ShimmerCloud::ShimmerCloud()
{
    // Five sine windows raised to powers from 1.0 to 2.6, narrower as the shape rises. The max
    // keeps a sine rounded just below zero away from pow, which gives NaN for a negative base and
    // a fractional power.
    for (int s = 0; s < 5; ++s)
        for (int j = 0; j < windowSize; ++j)
            windows[(size_t) s][(size_t) j] = static_cast<float> (
                std::pow (std::max (std::sin (pi * j / (windowSize - 1)), 0.0), 1.0 + 0.4 * s));
}

void ShimmerCloud::prepare (double rate)
{
    sampleRate = safeRate (rate);
    // At 48000 Hz eight seconds are 384000 samples, so the ring becomes 524288 long; the mask
    // works only with a power of two.
    auto size = 1;
    while (size < 8.0 * sampleRate)
        size <<= 1;
    historySize = size;
    historyMask = size - 1;
    historyLeft.resize ((size_t) size);
    historyRight.resize ((size_t) size);
    reset();
}

void ShimmerCloud::reset() noexcept
{
    rng = 20499;
    std::fill (historyLeft.begin(), historyLeft.end(), 0.0f);
    std::fill (historyRight.begin(), historyRight.end(), 0.0f);
    for (auto& g : grains)
        g.active = false;
    writeIndex = 0;
    // The rings have just been zeroed, so they count as fully quiet and the silent path is open
    // from the first block.
    historyQuiet = historySize;
    countdown = 0.0f;
    stateLeft = stateRight = 0.0f;
}

void ShimmerCloud::setAmounts (float e, float c, float h) noexcept
{
    e = clampFinite (e, 0.0f, 1.0f, 0.0f);
    c = clampFinite (c, 0.0f, 1.0f, 0.0f);
    h = clampFinite (h, 0.0f, 1.0f, 0.0f);
    const auto rate = static_cast<float> (sampleRate);

    send = e;
    character = c;
    octaveShare = h;
    // From 1.5 grains per second just above the threshold to 27.5 at e = 1, thinned to 45 % of
    // that at c = 1. A rate of 0 starts no new grains, but those already sounding play to their
    // end.
    grainRate = e > 0.001f ? (1.0f - 0.55f * c) * (26.0f * e + 1.5f) : 0.0f;
    shapeIndex = std::clamp (static_cast<int> (std::round (4.0f * c)), 0, 4);
    grainLength = (0.7f * c + 0.07f) * rate;
    // Length times rate is the mean number of grains sounding together, and the level falls with
    // its square root. With e = 1 and c = 0 that is 0.07 s * 27.5 = 1.925 grains, giving about
    // 0.72. The floor of 0.25 also avoids a division by zero when the rate is 0.
    grainAmplitude = std::clamp (1.0f / std::sqrt (std::max (grainLength * grainRate / rate, 0.25f)), 0.12f, 1.0f);
    startSpread = ((1.0f - c) * 1.35f + 0.05f) * rate;
    panSpread = (1.0f - c) * 0.75f + 0.25f;
    // One-pole coefficient for a cutoff that falls from 18000 Hz at c = 0 to 3800 Hz at c = 1.
    lowpassLeft = lowpassRight = static_cast<float> (
        std::clamp (std::exp (-2.0 * pi * (18000.0 - 14200.0 * c) / sampleRate), 0.0, 0.9999));
}

float ShimmerCloud::nextUniform() noexcept
{
    // A linear congruential step modulo 2^48, of which the upper 32 bits are used. The limit is
    // needed because the conversion to float can round the largest values up to 1.
    rng = (rng * 25214903917ull + 11ull) & ((1ull << 48) - 1);
    return std::min (static_cast<float> (static_cast<double> (rng >> 16) * (1.0 / 4294967296.0)), 0.9999999f);
}

void ShimmerCloud::spawnGrain() noexcept
{
    CloudGrain* grain = nullptr;
    for (auto& g : grains)
        if (! g.active)
        {
            grain = &g;
            break;
        }
    // With every slot taken the grain is dropped before any number is drawn, so the generator then
    // moves on by three draws fewer.
    if (grain == nullptr)
        return;

    const auto a = octaveShare;
    const auto u1 = nextUniform();
    auto gain = 1.0f;
    grain->ratio = 1.0f;
    // The two-octave test comes first because its range lies inside the one-octave range. With a
    // share of 0.5, u1 above 0.875 gives ratio 4, above 0.5 gives ratio 2, and the rest play at
    // their own pitch.
    if (u1 > 1.0f - a * a / 2.0f)
    {
        grain->ratio = 4.0f;
        gain = 0.55f;
    }
    else if (u1 > 1.0f - a)
    {
        grain->ratio = 2.0f;
        gain = 0.75f;
    }

    const auto u2 = nextUniform();
    grain->active = true;
    grain->age = 0.0f;
    grain->length = grainLength;
    // A grain gains ratio - 1 samples on the write position with each sample it plays, so it
    // starts at least that much behind for its whole length, plus 64. At ratio 4 and a length of
    // 3360 that is 10144 samples.
    const auto nearest = (grain->ratio - 1.0f) * grainLength + 64.0f;
    // The far limit keeps the start inside the ring, and the outer max keeps the bounds in the
    // order that std::clamp requires.
    const auto farthest = std::max (static_cast<float> (historySize) - grainLength * grain->ratio - 128.0f,
                                    nearest + 1.0f);
    const auto distance = std::clamp (nearest + u2 * startSpread, nearest, farthest);
    grain->position = static_cast<float> (writeIndex) - distance;
    grain->shape = shapeIndex;
    grain->amplitude = gain * grainAmplitude;

    const auto u3 = nextUniform();
    grain->pan = (2.0f * u3 - 1.0f) * panSpread;
    // Equal-power pan: -1 gives angle 0 and the left side alone, 0 gives about 0.707 on both, 1
    // the right side alone.
    const auto angle = (grain->pan + 1.0f) * static_cast<float> (pi / 4.0);
    grain->gainLeft = std::cos (angle);
    grain->gainRight = std::sin (angle);
}

void ShimmerCloud::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int n) noexcept
{
    if (historySize < 2 || n <= 0)
        return;

    const auto spacing = grainRate > 0.0f ? static_cast<float> (sampleRate / grainRate) : 0.0f;
    auto* histL = historyLeft.data();
    auto* histR = historyRight.data();
    // The sounding grains as bits, kept through the block so that each sample visits only those, in slot order.
    const auto soundingGrains = [this]
    {
        std::uint64_t bits = 0;
        for (size_t k = 0; k < grains.size(); ++k)
            bits |= grains[k].active ? std::uint64_t { 1 } << k : 0;
        return bits;
    };
    static_assert (maxGrains <= 64);
    auto sounding = soundingGrains();

    // With both histories holding nothing but zeros, silent input and the output filters at +0.0f, every grain reads
    // zeros and the cloud gives +0.0f: only the grains' clocks, the spawn countdown and the generator move on.
    auto silent = useSilentPaths() && historyQuiet >= historySize;
    if (silent)
    {
        const float states[] { stateLeft, stateRight };
        silent = allPositiveZero (states, 2)
                 && std::all_of (inLeft, inLeft + n, [] (float x) { return x == 0.0f; })
                 && std::all_of (inRight, inRight + n, [] (float x) { return x == 0.0f; });
    }

    if (silent)
    {
        // The histories take the input as it is (zeros of either sign) in at most two runs.
        const auto start = writeIndex;
        for (int done = 0, at = start; done < n;)
        {
            const auto run = std::min (n - done, historySize - at);
            std::copy (inLeft + done, inLeft + done + run, histL + at);
            std::copy (inRight + done, inRight + done + run, histR + at);
            at = (at + run) & historyMask;
            done += run;
        }
        historyQuiet = std::min (historyQuiet + n, historySize);
        std::fill (outLeft, outLeft + n, stateLeft);
        std::fill (outRight, outRight + n, stateRight);

        // Repeats the countdown, spawn, draw and ageing steps of the full loop in the same order;
        // a skipped or swapped draw would change every later grain.
        for (int i = 0; i < n; ++i)
        {
            if (grainRate > 0.0f)
            {
                countdown -= 1.0f;
                if (countdown <= 0.0f)
                {
                    writeIndex = (start + i) & historyMask; // a grain starts behind the sample being written
                    spawnGrain();
                    sounding = soundingGrains();
                    const auto u = nextUniform();
                    countdown += std::max (16.0f, ((1.0f - 0.6f * character) * (u - 0.5f) * 0.8f + 1.0f) * spacing);
                }
            }

            for (auto bits = sounding; bits != 0; bits &= bits - 1)
            {
                const auto slot = (size_t) __builtin_ctzll (bits);
                auto& g = grains[slot];
                float x;
                if (grainEnded (g, slot, sounding, x))
                    continue;
                g.position += g.ratio;
                g.age += 1.0f;
            }
        }
        // Spawning may have left the index in the middle of the block, so the end position is set
        // from the saved start.
        writeIndex = (start + n) & historyMask;
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        // The sample is stored before any grain starts or reads, and any value other than zero in
        // either channel restarts the quiet count.
        histL[writeIndex] = inLeft[i];
        histR[writeIndex] = inRight[i];
        historyQuiet = inLeft[i] == 0.0f && inRight[i] == 0.0f ? std::min (historyQuiet + 1, historySize) : 0;

        if (grainRate > 0.0f)
        {
            countdown -= 1.0f;
            if (countdown <= 0.0f)
            {
                spawnGrain();
                sounding = soundingGrains();
                const auto u = nextUniform();
                // Adding to the countdown keeps its fraction, so rounding to whole samples does
                // not drift. The factor on the spacing runs from 0.6 to 1.4 at character 0 and
                // from 0.84 to 1.16 at character 1, with at least 16 samples between starts.
                countdown += std::max (16.0f, ((1.0f - 0.6f * character) * (u - 0.5f) * 0.8f + 1.0f) * spacing);
            }
        }

        auto sumL = 0.0f, sumR = 0.0f;
        // Walks a copy of the bits, lowest first, so grainEnded() can clear a bit in sounding
        // without upsetting the walk.
        for (auto bits = sounding; bits != 0; bits &= bits - 1)
        {
            const auto slot = (size_t) __builtin_ctzll (bits);
            auto& g = grains[slot];
            float x;
            if (grainEnded (g, slot, sounding, x))
                continue;

            const auto& window = windows[(size_t) g.shape];
            const auto wx = x * (windowSize - 1);
            // Stops one short of the last point so that k + 1 exists; x = 0.5 gives wx = 1023.5,
            // halfway between points 1023 and 1024.
            const auto k = std::clamp (static_cast<int> (wx), 0, windowSize - 2);
            const auto win = window[(size_t) k] + (window[(size_t) k + 1] - window[(size_t) k]) * (wx - k);

            // A grain reads one channel only, the one on the side it is panned to, with the centre
            // counted as right.
            const auto* source = g.pan < 0.0f ? histL : histR;
            // floor rather than a plain cast keeps the fraction positive below zero: -0.25 reads
            // between -1 and 0 with a fraction of 0.75.
            const auto l = std::floor (g.position);
            const auto li = static_cast<long long> (l);
            const auto s0 = source[wrapIndex (li, historySize, historyMask)];
            const auto s1 = source[wrapIndex (li + 1, historySize, historyMask)];
            const auto sample = s0 + (s1 - s0) * (g.position - l);

            const auto v = sample * win * g.amplitude;
            g.position += g.ratio;
            g.age += 1.0f;
            sumL += v * g.gainLeft;
            sumR += v * g.gainRight;
        }

        stateLeft = (1.0f - lowpassLeft) * sumL + lowpassLeft * stateLeft;
        stateRight = (1.0f - lowpassRight) * sumR + lowpassRight * stateRight;
        outLeft[i] = stateLeft;
        outRight[i] = stateRight;

        writeIndex = (writeIndex + 1) & historyMask;
    }
}
} // namespace sorvane::engine
