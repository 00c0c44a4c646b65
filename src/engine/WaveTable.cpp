/*
 * Builds the bank of nine morphing waves that the voices read. Each wave starts as 16 raw cycles,
 * summed from harmonics or, for wave 4, drawn as a sine with bent phase. bandLimit then turns
 * every raw cycle into eleven levels, each with half the harmonics of the one before, and evens
 * out their loudness. sharedWaves runs the whole build on its first call and afterwards hands out
 * the same tables.
 */
#include "engine/WaveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
constexpr int cycle = WaveTable::cycleLength;
constexpr int maxHarmonic = 256;

/** Harmonic amplitudes 1..256 (index 0 unused) of an additive wave at morph position x, in single precision. */
std::array<float, maxHarmonic + 1> harmonicAmplitudes (int wave, float x)
{
    // Starts at zero, so harmonics a case does not write stay silent, and an index without a case
    // gives a silent cycle.
    std::array<float, maxHarmonic + 1> amp {};
    const auto a = 1.0f - x;
    const auto gauss = [] (float n, float centre, float spread)
    {
        const auto d = (n - centre) / spread;
        return std::exp (-0.5f * d * d);
    };

    switch (wave)
    {
        case 0:
            // Harmonic 2 falls from 0.5 at x = 0 to about 0.08 at x = 1, so the wave darkens as it
            // morphs.
            for (int n = 1; n <= 256; ++n)
                amp[(size_t) n] = std::pow ((float) n, -(1.0f + 2.6f * x));
            break;

        case 1:
            for (int n = 1; n <= 255; n += 2)
                amp[(size_t) n] = std::pow ((float) n, -(1.0f + 2.8f * x));
            break;

        case 2:
        {
            static constexpr int harmonics[] = { 1, 2, 3, 4, 6, 8 };
            static constexpr float base[] = { 1.0f, 0.72f, 0.5f, 0.38f, 0.24f, 0.18f };
            for (int i = 0; i < 6; ++i)
            {
                // Higher entries fade out first as x rises. Harmonic 8 (i = 5) is already at 0.67
                // of its base at x = 0 and gone once a falls to 0.83; at x = 1 only the
                // fundamental is left.
                const auto scale = i == 0 ? 1.0f : std::clamp ((a - (float) i / 6.0f) * 4.0f, 0.0f, 1.0f);
                amp[(size_t) harmonics[i]] = base[i] * scale;
            }
            break;
        }

        case 3:
        {
            // The harmonic magnitudes follow a pulse whose width runs from 0.1 to 0.5 of the
            // cycle. At 0.5 the sine term is practically 0 for even n, which leaves the odd
            // harmonics.
            const auto duty = 0.1f + 0.4f * x;
            for (int n = 1; n <= 256; ++n)
            {
                const auto fn = (float) n;
                amp[(size_t) n] = std::abs (std::sin (juce::MathConstants<float>::pi * fn * duty)) / fn
                                  * std::pow (fn, -0.35f);
            }
            break;
        }

        case 5:
            for (int n = 1; n <= 64; ++n)
            {
                const auto fn = (float) n;
                amp[(size_t) n] = (0.55f * gauss (fn, 15.0f * a + 7.0f, 4.0f) + gauss (fn, 5.0f * a + 2.0f, 1.8f))
                                  * std::pow (fn, -0.55f);
            }
            // At x = 0 the two bumps sit at harmonics 22 and 7 and leave the fundamental almost
            // nothing; this floor keeps it present at every morph position.
            amp[1] = std::max (amp[1], 0.6f);
            break;

        case 6:
            for (int n = 1; n <= 64; ++n)
            {
                const auto fn = (float) n;
                // One bump slides from harmonic 12 down to 3 over a steady, falling series that
                // keeps the fundamental present.
                amp[(size_t) n] = gauss (fn, 9.0f * a + 3.0f, 2.4f) * std::pow (fn, -0.7f)
                                  + 0.45f * std::pow (fn, -1.9f);
            }
            break;

        case 7:
            // The other partials all scale with a, so x = 1 is a pure sine.
            amp[1] = 1.0f;
            amp[2] = 0.32f * a;
            amp[3] = 0.14f * a;
            for (int n = 4; n <= 40; ++n)
                amp[(size_t) n] = 0.03f * a * std::pow ((float) n, -1.6f);
            break;

        case 8:
            for (int n = 1; n <= 96; ++n)
            {
                const auto fn = (float) n;
                // The roll-off point moves from harmonic 26 down to 5 as x goes from 0 to 1, while
                // the last factor lifts the harmonics around 2 and 3.
                amp[(size_t) n] = std::exp (-0.5f * std::pow (fn / (26.0f - 21.0f * x), 2.4f)) * (1.0f / fn)
                                  * (1.0f + 0.85f * gauss (fn, 2.6f, 2.2f));
            }
            break;

        default:
            break;
    }

    return amp;
}

/** sin(2 pi k / 2048) for k = 0..2047: every harmonic's sample j reads entry (n x j) mod 2048, exactly the same
    value the direct sum would compute, at a fraction of the cost. */
const std::array<float, cycle>& cycleSine()
{
    static const auto table = []
    {
        std::array<float, cycle> t {};
        for (int k = 0; k < cycle; ++k)
            t[(size_t) k] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) k / (double) cycle);
        return t;
    }();
    return table;
}

double rms (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) samples[i] * (double) samples[i];
    return std::sqrt (sum / (double) std::max (count, 1));
}
} // namespace

std::array<float, WaveTable::cycleLength> waveSpectrum (int wave, float x)
{
    const auto amp = harmonicAmplitudes (wave, x);
    const auto& sine = cycleSine();
    std::array<float, cycle> out {};

    for (int n = 1; n <= maxHarmonic; ++n)
    {
        const auto g = amp[(size_t) n];
        // Amplitudes are never negative for x in 0..1, so no abs is needed. Skipping those 100 dB
        // down saves a pass over the cycle.
        if (g < 1.0e-5f)
            continue;
        // The mask is the modulo and relies on the cycle being a power of two: n = 3, j = 1000
        // gives 3000, which reads entry 952.
        for (int j = 0; j < cycle; ++j)
            out[(size_t) j] += g * sine[(size_t) ((n * j) & (cycle - 1))];
    }

    return out;
}

std::array<float, WaveTable::cycleLength> phaseCycle (float x)
{
    std::array<float, cycle> out {};
    // The first half of the sine is squeezed into the first b of the cycle. b runs from 0.06 at x
    // = 0 to 0.5 at x = 1, where p equals t and the result is a plain sine; it never reaches 0 or
    // 1, so both divisions hold.
    const auto b = 0.5f - 0.44f * (1.0f - x);

    for (int j = 0; j < cycle; ++j)
    {
        const auto t = (float) j / (float) cycle;
        const auto p = t < b ? 0.5f * t / b : 0.5f + 0.5f * (t - b) / (1.0f - b);
        out[(size_t) j] = std::sin (2.0f * juce::MathConstants<float>::pi * p);
    }

    return out;
}

void bandLimit (WaveTable& table, const std::vector<std::array<float, WaveTable::cycleLength>>& raw)
{
    const auto frames = (int) raw.size();
    table.frameCount = frames;
    // The extra sample per cycle is the one fetch reads as a[i + 1] when i is 2047.
    table.levels.assign ((size_t) (frames * WaveTable::mipLevels), std::vector<float> ((size_t) cycle + 1, 0.0f));

    // The order is a power of two: 2^11 = 2048, so it must change together with cycleLength. The
    // real-only transforms work in place and need twice that many floats.
    juce::dsp::FFT fft (11);
    std::vector<float> spectrum ((size_t) cycle * 2);
    std::vector<float> work ((size_t) cycle * 2);

    for (int frame = 0; frame < frames; ++frame)
    {
        std::array<float, cycle> source = raw[(size_t) frame];

        double mean = 0.0;
        for (auto v : source)
            mean += v;
        mean /= cycle;
        float peak = 0.0f;
        for (auto& v : source)
        {
            v -= (float) mean;
            peak = std::max (peak, std::abs (v));
        }
        // A silent frame is left at zero instead of being divided by a peak of 0.
        if (peak > 1.0e-6f)
            for (auto& v : source)
                v /= peak;

        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
        std::copy (source.begin(), source.end(), spectrum.begin());
        fft.performRealOnlyForwardTransform (spectrum.data());

        double reference = 0.0;
        for (int m = 0; m < WaveTable::mipLevels; ++m)
        {
            // Level 0 keeps harmonics up to 1024, level 1 up to 512, and level 10 only the
            // fundamental.
            const int highest = 1024 >> m;
            // A fresh copy for each level, because the inverse transform overwrites its buffer.
            work = spectrum;

            // Complex bins, interleaved; bin k and its mirror N - k hold harmonic k.
            work[0] = work[1] = 0.0f;
            for (int k = highest + 1; k <= cycle / 2; ++k)
            {
                work[(size_t) (2 * k)] = work[(size_t) (2 * k + 1)] = 0.0f;
                const auto mirror = cycle - k;
                if (mirror != k)
                    work[(size_t) (2 * mirror)] = work[(size_t) (2 * mirror + 1)] = 0.0f;
            }
            fft.performRealOnlyInverseTransform (work.data());

            auto& level = table.levels[(size_t) (frame * WaveTable::mipLevels + m)];
            std::copy (work.begin(), work.begin() + cycle, level.begin());

            const auto levelRms = rms (level.data(), cycle);
            if (m == 0)
                reference = levelRms;
            else if (reference > 1.0e-6 && levelRms > 1.0e-6)
            {
                // Brings each level to the loudness of level 0, so changing mip does not change
                // the volume. The cap of 4 stops a frame with little energy in its low harmonics
                // from being blown up.
                const auto gain = (float) std::min (reference / levelRms, 4.0);
                for (int j = 0; j < cycle; ++j)
                    level[(size_t) j] *= gain;
            }

            // Copied after the gain; an unscaled copy would put a step at the wrap point.
            level[(size_t) cycle] = level[0];
        }
    }

    double sum = 0.0;
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto& level = table.levels[(size_t) (frame * WaveTable::mipLevels)];
        for (int j = 0; j < cycle; ++j)
            sum += (double) level[(size_t) j] * (double) level[(size_t) j];
    }
    // Measured over level 0 of all frames, then applied as one gain to every level, which keeps
    // the balance between frames. A table of sines of peak 1 (rms 0.707) is raised by about 1.018.
    const auto tableRms = std::sqrt (sum / (double) std::max (frames * cycle, 1));
    if (tableRms > 1.0e-9)
    {
        const auto gain = (float) std::clamp (0.72 / tableRms, 0.05, 8.0);
        for (auto& level : table.levels)
            for (auto& v : level)
                v *= gain;
    }
}

void buildWave (WaveTable& table, int wave)
{
    std::vector<std::array<float, cycle>> raw ((size_t) WaveTable::framesPerWave);
    for (int i = 0; i < WaveTable::framesPerWave; ++i)
    {
        // Divides by framesPerWave - 1, so frame 0 is x = 0 and frame 15 exactly x = 1.
        const auto x = (float) i / 15.0f;
        raw[(size_t) i] = wave == 4 ? phaseCycle (x) : waveSpectrum (wave, x);
    }
    bandLimit (table, raw);
}

const std::array<WaveTable, numWaves>& sharedWaves()
{
    static const auto waves = []
    {
        std::array<WaveTable, numWaves> w;
        for (int i = 0; i < numWaves; ++i)
            buildWave (w[(size_t) i], i);
        return w;
    }();
    return waves;
}
} // namespace sorvane::engine
