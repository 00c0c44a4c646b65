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
        constexpr auto tiny = 1.0e-30f; // 600 dB below full scale
        const auto small = [] (float x) { return std::abs (x) < tiny; };
        if (small (s1[0]) && small (s1[1]) && small (s2[0]) && small (s2[1]))
            reset();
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
