/*
 * Adds four parallel band-pass resonances to a signal, each shifted slightly by a seed so that
 * equal seeds ring alike. Coefficients come from prepare, which also clears the states; process
 * then runs sample by sample.
 */
#include "engine/BodyResonator.h"

#include <cmath>

namespace sorvane::engine
{
void BodyResonator::prepare (double rate, std::uint32_t seed) noexcept
{
    sampleRate = rate;

    struct Row
    {
        double frequency, q;
        std::uint32_t multiplier, increment;
    };
    // Each section hashes the seed with its own 32-bit step; "- c" is written as the wrapped "+ (2^32 - c)".
    static constexpr Row rows[] = {
        { 100.0, 16.0, 1664525u, 1013904223u },
        { 175.0, 20.0, 389569705u, 1196435762u },
        { 230.0, 18.0, 2940799637u, (std::uint32_t) (0u - 775096599u) },
        { 1150.0, 4.4, 158984081u, (std::uint32_t) (0u - 1426500812u) },
    };

    for (int i = 0; i < 4; ++i)
    {
        const auto h = seed * rows[i].multiplier + rows[i].increment;
        // The top 23 bits of the hash, centred and scaled to -1 up to just under 1. Times 0.04
        // this shifts the 100 Hz section between 96 and 104 Hz.
        const auto r = ((double) (h >> 9) - 4194304.0) * 0x1.0p-22;
        const auto w = 2.0 * 3.14159265358979323846 * rows[i].frequency * (1.0 + 0.04 * r) / rate;
        const auto alpha = std::sin (w) / rows[i].q;
        const auto norm = 1.0 + alpha;

        auto& s = sections[i];
        // Peak gain is 1 at the centre whatever the q; b1 is zero and left out.
        s.b0 = (float) (alpha / norm);
        s.b2 = (float) (-alpha / norm);
        s.a1 = (float) (-2.0 * std::cos (w) / norm);
        s.a2 = (float) ((1.0 - alpha) / norm);
        s.z1 = s.z2 = 0.0f;
    }
}

void BodyResonator::reset() noexcept
{
    for (auto& s : sections)
        s.z1 = s.z2 = 0.0f;
}

float BodyResonator::process (float input, float amount) noexcept
{
    float y[4];
    for (int i = 0; i < 4; ++i)
    {
        auto& s = sections[i];
        y[i] = s.b0 * input + s.z1;
        s.z1 = -s.a1 * y[i] + s.z2;
        s.z2 = s.b2 * input - s.a2 * y[i];
    }
    // Amount 0 returns the input, while the sections keep ringing underneath.
    return input + amount * (y[0] + y[1] + 0.8f * y[2] + 0.3f * y[3]);
}
} // namespace sorvane::engine
