#pragma once

#include "engine/SilentPaths.h"

#include <array>
#include <cmath>

namespace sorvane::engine
{
/** A two-pole state-variable filter in topology-preserving form for up to two channels, with the coefficient and
    sample arithmetic of juce::dsp::StateVariableTPTFilter<float>, operation for operation, so that it gives the same
    samples; it lives here so that a per-sample loop inlines it instead of calling out for every sample. */
class StateVariableFilter
{
public:
    enum class Type
    {
        lowpass,
        bandpass,
        highpass
    };

    /** Sets the rate (Hz), works out the coefficients and clears the states. Not the audio thread. */
    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        reset();
        update();
    }

    void setType (Type newType) noexcept { type = newType; }

    /** Cutoff in Hz, below half the rate. Audio thread. */
    void setCutoffFrequency (float hz) noexcept
    {
        cutoff = hz;
        update();
    }

    /** Q, above 0 (1 / sqrt 2 for no peak). Audio thread. */
    void setResonance (float q) noexcept
    {
        resonance = q;
        update();
    }

    void reset() noexcept
    {
        s1 = {};
        s2 = {};
    }

    /** True when both channels' states are +0.0f: then a block of +0.0f input gives +0.0f out and leaves them so. */
    bool isAtRest() const noexcept
    {
        // With a negative coefficient a product of zeros would come out as -0.0f.
        const float states[] { s1[0], s1[1], s2[0], s2[1] };
        return g >= 0.0f && h >= 0.0f && allPositiveZero (states, 4);
    }

    /** Before a block of silent input: states so small that only rounding keeps them from decaying (a filter can
        hold such values for ever and give a constant output far below hearing) are set to +0.0f, so that silence
        after a sound ends in exact zeros. Audio thread. */
    void settle() noexcept
    {
        if (wouldSettle())
            reset();
    }

    /** True when settle() would clear the states (all four below 1e-30 in size, 600 dB below full scale). */
    bool wouldSettle() const noexcept
    {
        constexpr auto tiny = 1.0e-30f;
        const auto small = [] (float x) { return std::abs (x) < tiny; };
        return small (s1[0]) && small (s1[1]) && small (s2[0]) && small (s2[1]);
    }

    /** Runs both channels through first and then through second, as processSample on each channel of first and
        then of second would, with the two channels side by side and the two filters' samples overlapping (the same
        operations, the same samples). Audio thread. */
    static void processPair (StateVariableFilter& first, StateVariableFilter& second, float* left, float* right,
                             int numSamples) noexcept
    {
        using Pair = float __attribute__ ((vector_size (8)));
        struct Lanes
        {
            Pair s1, s2;
            float g, h, gR2;
            Type type;
        };
        const auto load = [] (const StateVariableFilter& f)
        { return Lanes { Pair { f.s1[0], f.s1[1] }, Pair { f.s2[0], f.s2[1] }, f.g, f.h, f.g + f.R2, f.type }; };
        const auto step = [] (Lanes& f, Pair input)
        {
            const auto yHP = f.h * (input - f.s1 * f.gR2 - f.s2);
            const auto yBP = yHP * f.g + f.s1;
            f.s1 = yHP * f.g + yBP;
            const auto yLP = yBP * f.g + f.s2;
            f.s2 = yBP * f.g + yLP;
            return f.type == Type::highpass ? yHP : f.type == Type::bandpass ? yBP : yLP;
        };
        auto a = load (first), b = load (second);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto out = step (b, step (a, Pair { left[i], right[i] }));
            left[i] = out[0];
            right[i] = out[1];
        }
        const auto store = [] (StateVariableFilter& f, const Lanes& l)
        {
            f.s1 = { l.s1[0], l.s1[1] };
            f.s2 = { l.s2[0], l.s2[1] };
        };
        store (first, a);
        store (second, b);
    }

    /** Filters one sample of channel 0 or 1. Audio thread. */
    float processSample (int channel, float input) noexcept
    {
        auto& ls1 = s1[(size_t) channel];
        auto& ls2 = s2[(size_t) channel];

        const auto yHP = h * (input - ls1 * (g + R2) - ls2);

        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;

        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        return type == Type::highpass ? yHP : type == Type::bandpass ? yBP : yLP;
    }

private:
    void update() noexcept
    {
        g = static_cast<float> (std::tan (3.141592653589793238 * cutoff / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    std::array<float, 2> s1 {}, s2 {};
    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoff = 1000.0f, resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
} // namespace sorvane::engine
