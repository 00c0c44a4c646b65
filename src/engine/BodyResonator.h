#pragma once

#include <cstdint>

namespace sorvane::engine
{
/** Four parallel band-pass sections around 100, 175, 230 and 1150 Hz, each detuned by up to 4 % from a seed, added
    to the input as a small wooden body. */
struct BodyResonator
{
    struct Section
    {
        float b0 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
    };

    double sampleRate = 48000.0;
    Section sections[4];

    /** Tunes the four sections for a rate (Hz) and a seed, and clears their states. Any thread; no allocation. */
    void prepare (double rate, std::uint32_t seed) noexcept;

    /** Clears the section states. */
    void reset() noexcept;

    /** input + amount x the weighted sum of the four band-passes. Audio thread. */
    float process (float input, float amount) noexcept;
};
} // namespace sorvane::engine
