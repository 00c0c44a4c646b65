/*
 * Scatters short noise grains over a signal and scales them by that signal's own level. For each
 * sample the input level is followed, a random draw may start a grain, the sounding grains are
 * summed to left and right, and the sum is filtered and added to the channels. Grains, filters and
 * follower live on from block to block. Decisions and noise share one random generator, so adding,
 * dropping or reordering a draw changes everything that follows it.
 */
#include "engine/NoiseCloud.h"

#include "engine/Pi.h"
#include "engine/Sanitise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace sorvane::engine
{
void NoiseCloud::prepare (double rate) noexcept
{
    sampleRate = safeRate (rate);
    reset();
}

void NoiseCloud::reset() noexcept
{
    for (auto& grain : grains)
        grain = NoiseGrain {};
    follower = dcLeft = dcRight = toneLeft = toneRight = 0.0f;
    rng = 3807173;
}

float NoiseCloud::grainRate (float density) noexcept
{
    const auto d = clampFinite (density, 0.0f, 1.0f, 0.0f);
    // Squaring gives finer control at the sparse end: density 0.5 yields 15.4 grains per second,
    // not 30.
    return 0.5f + 59.5f * d * d;
}

float NoiseCloud::nextUniform() noexcept
{
    // A 48-bit linear congruential step. Only the upper 32 bits are used, as the low bits of such
    // a generator repeat quickly. Rounding to float could turn the largest values into 1.0, hence
    // the cap, which also keeps the square root in startGrain above 0.
    rng = (rng * 25214903917ull + 11ull) & ((1ull << 48) - 1);
    return std::min (static_cast<float> (static_cast<double> (rng >> 16) * (1.0 / 4294967296.0)),
                     1.0f - 1.0f / 8388608.0f);
}

void NoiseCloud::startGrain() noexcept
{
    auto slot = -1;
    for (int i = 0; i < static_cast<int> (grains.size()); ++i)
        if (grains[(size_t) i].samplesLeft <= 0)
        {
            slot = i;
            break;
        }

    if (slot < 0)
    {
        // Every grain sounds: the quietest one gives way.
        auto quietest = 0.0f;
        for (int i = 0; i < static_cast<int> (grains.size()); ++i)
        {
            const auto& g = grains[(size_t) i];
            // The envelope as it stands now, so a grain that is still swelling can be the one
            // replaced.
            const auto loudness = (g.slowEnv - g.fastEnv) * g.norm * g.amplitude;
            if (slot < 0 || loudness < quietest)
            {
                slot = i;
                quietest = loudness;
            }
        }
    }

    auto& g = grains[(size_t) slot];
    const auto u1 = nextUniform();
    // The squared draw makes quiet grains more frequent than loud ones.
    g.amplitude = u1 * u1 * std::pow (level, 1.5f);

    const auto u2 = nextUniform();
    const auto u3 = nextUniform();
    const auto ta = 0.02 + 0.07 * u2;
    // Release 0 gives decays of about 0.07 to 0.17 s, release 1 about 1.6 to 4.2 s.
    const auto td = 0.12 * std::pow (24.0, static_cast<double> (release)) * (0.55 + 0.9 * u3);
    g.fastCoef = static_cast<float> (std::exp (-1.0 / (ta * sampleRate)));
    g.slowCoef = static_cast<float> (std::exp (-1.0 / (td * sampleRate)));
    g.fastEnv = g.slowEnv = 1.0f;

    auto norm = 1.0;
    if (std::abs (td - ta) > 1.0e-9)
    {
        // The envelope slowEnv - fastEnv peaks at time t with height e, and norm scales that peak
        // to 1. With ta 0.05 and td 0.12, t is 0.075 s, e about 0.31 and norm about 3.2. Equal
        // times would divide by zero, so they keep norm 1.
        const auto t = std::log (td / ta) * ta * td / (td - ta);
        const auto e = std::exp (-t / td) - std::exp (-t / ta);
        if (e > 1.0e-6)
            norm = 1.0 / e;
    }
    g.norm = static_cast<float> (norm);
    // After five decay times the slow envelope is below 1%, so the grain can stop without an
    // audible step.
    g.samplesLeft = std::max (16, static_cast<int> ((ta + 5.0 * td) * sampleRate));

    const auto u4 = nextUniform();
    // Equal-power panning: the squares of the two gains add up to 1 at every position.
    g.gainLeft = std::sqrt (1.0f - u4);
    g.gainRight = std::sqrt (u4);
}

float NoiseCloud::render (juce::AudioBuffer<float>& buffer, int count, float levelIn, float toneIn, float releaseIn,
                          float densityIn) noexcept
{
    const auto channels = buffer.getNumChannels();
    count = std::clamp (count, 0, buffer.getNumSamples());
    if (channels < 1)
    {
        energy = 0.0;
        return grainRate (densityIn);
    }
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : left;
    return render (left, right, count, levelIn, toneIn, releaseIn, densityIn);
}

float NoiseCloud::render (float* left, float* right, int count, float levelIn, float toneIn, float releaseIn,
                          float densityIn) noexcept
{
    energy = 0.0;
    const auto g = grainRate (densityIn);

    const auto levelNow = clampFinite (levelIn, 0.0f, 1.0f, 0.0f);
    if (levelNow <= 1.0e-4f || left == nullptr || count <= 0)
    {
        // Only a level near 0 resets the cloud; an empty block or a missing channel leaves the
        // sounding grains as they are.
        if (levelNow <= 1.0e-4f)
            reset();
        return g;
    }
    if (right == nullptr)
        right = left;

    level = levelNow;
    tone = clampFinite (toneIn, 0.0f, 1.0f, 0.0f);
    release = clampFinite (releaseIn, 0.0f, 1.0f, 0.0f);
    density = clampFinite (densityIn, 0.0f, 1.0f, 0.0f);

    // The chance that a grain starts at one sample: 60 per second at 48 kHz gives 0.00125.
    const auto p = static_cast<float> (g / sampleRate);
    // Roughly the number of grains sounding at once. Unrelated noises add in power, so dividing by
    // its square root keeps the loudness even: at full release and density it is about 173 and k
    // about 0.076.
    const auto overlap = std::max (1.0, 0.12 * std::pow (24.0, static_cast<double> (release)) * g);
    const auto k = static_cast<float> (1.0 / std::sqrt (overlap));
    // The low-pass corner runs from 400 Hz at tone 0 to 14 kHz at tone 1.
    const auto c = static_cast<float> (1.0 - std::exp (-twoPi * 400.0 * std::pow (35.0, static_cast<double> (tone))
                                                       / sampleRate));
    const auto rise = static_cast<float> (std::exp (-1.0 / (0.004 * sampleRate)));
    const auto fall = static_cast<float> (std::exp (-1.0 / (0.35 * sampleRate)));

    // The sounding grains' slots in rising order, gathered again only when a grain starts: the loop below then
    // visits them in the order the full scan would, without looking at the silent ones.
    std::array<std::uint16_t, std::tuple_size_v<decltype (grains)>> sounding;
    size_t numSounding = 0;
    const auto gather = [this, &sounding, &numSounding]
    {
        numSounding = 0;
        for (size_t j = 0; j < grains.size(); ++j)
            if (grains[j].samplesLeft >= 1)
                sounding[numSounding++] = (std::uint16_t) j;
    };
    gather();

    auto sumEnergy = 0.0;
    for (int i = 0; i < count; ++i)
    {
        // Read before the cloud is added to this sample, so its own output does not drive the
        // follower.
        const auto x = std::abs (0.5f * (left[i] + right[i]));
        follower = x + (x > follower ? rise : fall) * (follower - x);

        if (p > nextUniform())
        {
            startGrain();
            // The new grain may sit in a slot below others or replace one already listed;
            // gathering again keeps the order and avoids listing a slot twice.
            gather();
        }

        auto sumL = 0.0f, sumR = 0.0f;
        size_t stillSounding = 0;
        for (size_t j = 0; j < numSounding; ++j)
        {
            auto& grain = grains[sounding[j]];
            grain.fastEnv *= grain.fastCoef;
            grain.slowEnv *= grain.slowCoef;
            const auto u = nextUniform();
            const auto v = (grain.slowEnv - grain.fastEnv) * grain.norm * (2.0f * u - 1.0f) * grain.amplitude;
            --grain.samplesLeft;
            sumL += v * grain.gainLeft;
            sumR += v * grain.gainRight;
            // Closes up the list in place: the slot is always written, but kept only if the grain
            // has samples left. The write position never passes the read position.
            sounding[stillSounding] = sounding[j];
            stillSounding += grain.samplesLeft >= 1 ? 1 : 0;
        }
        numSounding = stillSounding;

        // Subtracting this slow average removes the lowest frequencies before the tone low-pass.
        dcLeft += 0.02f * (sumL - dcLeft);
        toneLeft += c * (sumL - dcLeft - toneLeft);
        dcRight += 0.02f * (sumR - dcRight);
        toneRight += c * (sumR - dcRight - toneRight);

        // The follower scales the cloud, so it fades away with the input even while grains still
        // run.
        const auto a = k * 2.0f * follower;
        const auto oL = a * toneLeft;
        const auto oR = a * toneRight;
        left[i] += oL;
        right[i] += oR;
        sumEnergy += 0.5 * (static_cast<double> (oL) * oL + static_cast<double> (oR) * oR);
    }
    energy = sumEnergy;
    return g;
}
} // namespace sorvane::engine
