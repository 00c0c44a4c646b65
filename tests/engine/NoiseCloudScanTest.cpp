// The noise cloud visits only its sounding grains; it must give, sample for sample, what the plain loop over every
// slot kept here gives, with the generator and the grains left alike.
#include "engine/NoiseCloud.h"
#include "engine/Sanitise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace sorvane::engine
{
namespace
{
// Works directly on the cloud's own state, so that the whole state can be compared after each
// block. The order of the generator draws is part of the result: one per sample for a possible
// start, then one per sounding grain in slot order.
void renderPlain (NoiseCloud& n, float* left, float* right, int count, float levelIn, float toneIn, float releaseIn,
                  float densityIn)
{
    constexpr double twoPi = 6.283185307179586;
    // Cleared before the level check, so that a block with the level off reports no energy.
    n.energy = 0.0;
    const auto g = NoiseCloud::grainRate (densityIn);
    const auto levelNow = clampFinite (levelIn, 0.0f, 1.0f, 0.0f);
    if (levelNow <= 1.0e-4f)
    {
        n.reset();
        return;
    }
    n.level = levelNow;
    n.tone = clampFinite (toneIn, 0.0f, 1.0f, 0.0f);
    n.release = clampFinite (releaseIn, 0.0f, 1.0f, 0.0f);
    n.density = clampFinite (densityIn, 0.0f, 1.0f, 0.0f);
    const auto p = static_cast<float> (g / n.sampleRate);
    // Estimates how many grains sound at once, as length times rate: at full release and density
    // 0.12 * 24 * 60 = 172.8. Independent noises add up by the square root of their number, so k =
    // 1 / sqrt(172.8) = 0.076 evens out the loudness. The floor of 1 keeps sparse clouds from
    // being boosted.
    const auto overlap = std::max (1.0, 0.12 * std::pow (24.0, static_cast<double> (n.release)) * g);
    const auto k = static_cast<float> (1.0 / std::sqrt (overlap));
    // One-pole low-pass coefficient for a cutoff from 400 Hz at tone 0 to 14000 Hz at tone 1.
    const auto c = static_cast<float> (
        1.0 - std::exp (-twoPi * 400.0 * std::pow (35.0, static_cast<double> (n.tone)) / n.sampleRate));
    const auto rise = static_cast<float> (std::exp (-1.0 / (0.004 * n.sampleRate)));
    const auto fall = static_cast<float> (std::exp (-1.0 / (0.35 * n.sampleRate)));

    auto sumEnergy = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto x = std::abs (0.5f * (left[i] + right[i]));
        n.follower = x + (x > n.follower ? rise : fall) * (n.follower - x);
        // At 60 grains a second and 48 kHz, p is 0.00125. The draw is made on every sample,
        // whether or not a grain starts.
        if (p > n.nextUniform())
            n.startGrain();
        auto sumL = 0.0f, sumR = 0.0f;
        for (auto& grain : n.grains)
        {
            // A silent slot must not draw from the generator, or the noise of the grains after it
            // would change.
            if (grain.samplesLeft < 1)
                continue;
            grain.fastEnv *= grain.fastCoef;
            grain.slowEnv *= grain.slowCoef;
            const auto u = n.nextUniform();
            const auto v = (grain.slowEnv - grain.fastEnv) * grain.norm * (2.0f * u - 1.0f) * grain.amplitude;
            --grain.samplesLeft;
            sumL += v * grain.gainLeft;
            sumR += v * grain.gainRight;
        }
        // The slow average is updated first and then subtracted, which removes any offset before
        // the low-pass. Swapping the two steps would change the bits.
        n.dcLeft += 0.02f * (sumL - n.dcLeft);
        n.toneLeft += c * (sumL - n.dcLeft - n.toneLeft);
        n.dcRight += 0.02f * (sumR - n.dcRight);
        n.toneRight += c * (sumR - n.dcRight - n.toneRight);
        const auto a = k * 2.0f * n.follower;
        const auto oL = a * n.toneLeft;
        const auto oR = a * n.toneRight;
        left[i] += oL;
        right[i] += oR;
        sumEnergy += 0.5 * (static_cast<double> (oL) * oL + static_cast<double> (oR) * oR);
    }
    n.energy = sumEnergy;
}

TEST (NoiseCloudScan, SoundingGrainsOnlyGiveWhatTheFullScanGives)
{
    NoiseCloud quick;
    quick.prepare (48000.0);
    // Copied after prepare(), so both clouds start with the same generator and grains.
    auto plain = quick;

    std::mt19937 random (23);
    std::uniform_real_distribution<float> sample (-0.6f, 0.6f);
    std::vector<float> ql (600), qr (600), pl (600), pr (600);
    size_t heard = 0;
    int mostSounding = 0;
    for (int block = 0; block < 1000; ++block)
    {
        SCOPED_TRACE (block);
        // Densest and longest first, so that every slot fills and the quietest grain gives way; then sparser
        // clouds, a level off (which resets) and back on, and odd block lengths.
        const auto dense = block < 700;
        // The 700 dense blocks last 8.75 s, about 525 starts at 60 a second, enough to fill all
        // 256 slots.
        const auto density = dense ? 1.0f : 0.3f + 0.002f * (float) (block % 300);
        const auto release = dense ? 1.0f : 0.01f * (float) (block % 100);
        // After the dense part the level is off in blocks 729, 826 and 923. Elsewhere it climbs to
        // at most 0.9993, inside the range that clamping leaves alone.
        const auto level = ! dense && block % 97 == 50 ? 0.0f : 0.3f + 0.0007f * (float) block;
        const auto tone = 0.001f * (float) block;
        const auto n = dense ? 600 : 1 + (block * 53) % 600;
        for (int i = 0; i < n; ++i)
        {
            ql[(size_t) i] = pl[(size_t) i] = sample (random);
            qr[(size_t) i] = pr[(size_t) i] = sample (random);
        }
        quick.render (ql.data(), qr.data(), n, level, tone, release, density);
        renderPlain (plain, pl.data(), pr.data(), n, level, tone, release, density);
        for (int i = 0; i < n; ++i)
        {
            // Bytes are compared because == would take 0 and -0 as equal.
            ASSERT_EQ (std::memcmp (&ql[(size_t) i], &pl[(size_t) i], sizeof (float)), 0) << "sample " << i;
            ASSERT_EQ (std::memcmp (&qr[(size_t) i], &pr[(size_t) i], sizeof (float)), 0) << "sample " << i;
        }
        // A single extra or missing draw shows up here, even in a block whose audio happens to
        // match.
        ASSERT_EQ (quick.rng, plain.rng);
        ASSERT_EQ (quick.energy, plain.energy);
        int sounding = 0;
        for (size_t k = 0; k < quick.grains.size(); ++k)
        {
            // Compared slot by slot: a grain must also sit in the same slot, since slot order
            // decides which draw it gets.
            ASSERT_EQ (quick.grains[k].samplesLeft, plain.grains[k].samplesLeft) << "grain " << k;
            ASSERT_EQ (quick.grains[k].slowEnv, plain.grains[k].slowEnv) << "grain " << k;
            sounding += quick.grains[k].samplesLeft >= 1 ? 1 : 0;
        }
        mostSounding = std::max (mostSounding, sounding);
        // Blocks with the level off, or before the first grain, have no energy; the check below
        // makes sure that the comparison was not mostly of silence.
        heard += quick.energy > 0.0 ? 1 : 0;
    }
    EXPECT_EQ (mostSounding, 256); // the full cloud was reached
    EXPECT_GT (heard, 900u);
}
} // namespace
} // namespace sorvane::engine
