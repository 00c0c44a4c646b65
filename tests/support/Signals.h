#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace torvik::testing
{
/** A deterministic generator for test signals and random parameters (not the engine's generators). */
struct TestRandom
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;

    explicit TestRandom (std::uint64_t seed = 1) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}

    /** Uniform in 0..1. */
    double next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double> (state >> 11) * (1.0 / 9007199254740992.0);
    }

    /** Uniform in lo..hi. */
    float range (double lo, double hi) { return static_cast<float> (lo + (hi - lo) * next()); }
};

/** A sine of the frequency at the rate. */
inline std::vector<float> makeSine (double frequency, double rate, int length, float amplitude = 1.0f)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * static_cast<float> (std::sin (6.283185307179586 * frequency * i / rate));
    return out;
}

/** One sample of 1 at the position, zeros elsewhere. */
inline std::vector<float> makeImpulse (int length, int position = 0)
{
    std::vector<float> out ((size_t) length, 0.0f);
    if (position >= 0 && position < length)
        out[(size_t) position] = 1.0f;
    return out;
}

/** The kinds of input every DSP unit must stay finite under. */
enum class InputKind
{
    zero,
    huge,
    negative,
    random
};

inline const char* inputKindName (InputKind kind)
{
    switch (kind)
    {
        case InputKind::zero: return "zero";
        case InputKind::huge: return "huge";
        case InputKind::negative: return "negative";
        case InputKind::random: return "random";
    }
    return "?";
}

/** A block of the kind: silence, +-1e8 noise, a constant -1, or uniform noise in -1..1. */
inline void fillInput (InputKind kind, TestRandom& random, float* data, int length)
{
    for (int i = 0; i < length; ++i)
    {
        switch (kind)
        {
            case InputKind::zero: data[i] = 0.0f; break;
            case InputKind::huge: data[i] = random.range (-1.0e8, 1.0e8); break;
            case InputKind::negative: data[i] = -1.0f; break;
            case InputKind::random: data[i] = random.range (-1.0, 1.0); break;
        }
    }
}

inline bool allFinite (const float* data, int length)
{
    return std::all_of (data, data + length, [] (float v) { return std::isfinite (v); });
}

/** Root mean square over first..first+count (clipped to the signal). */
inline double rms (const std::vector<float>& x, int first, int count)
{
    first = std::clamp (first, 0, (int) x.size());
    const auto last = std::min ((int) x.size(), first + count);
    if (last <= first)
        return 0.0;
    double sum = 0.0;
    for (int i = first; i < last; ++i)
        sum += static_cast<double> (x[(size_t) i]) * x[(size_t) i];
    return std::sqrt (sum / (last - first));
}

/** Amplitude of the component at frequency over first..first+count, by the Goertzel algorithm. */
inline double toneAmplitude (const std::vector<float>& x, double frequency, double rate, int first, int count)
{
    const auto w = 6.283185307179586 * frequency / rate;
    const auto coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = first; i < first + count && i < (int) x.size(); ++i)
    {
        const auto s0 = x[(size_t) i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const auto power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt (std::max (power, 0.0)) / count;
}

/** Amplitude of everything within halfWidth Hz of the frequency, from the Goertzel amplitudes at the analysis
    window's bin spacing. For components that wander or jump in phase. */
inline double bandAmplitude (const std::vector<float>& x, double frequency, double halfWidth, double rate, int first,
                             int count)
{
    const auto spacing = rate / count;
    double sum = 0.0;
    for (auto f = frequency - halfWidth; f <= frequency + halfWidth; f += spacing)
    {
        const auto a = toneAmplitude (x, f, rate, first, count);
        sum += a * a;
    }
    return std::sqrt (sum);
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}
} // namespace torvik::testing
