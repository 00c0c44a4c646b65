/*
 * Turns cutoff and resonance into coefficients, then passes each sample through four one-pole
 * stages with saturated feedback from the previous output.
 */
#include "engine/LadderFilter.h"

#include "engine/Tangent.h"
#include "engine/Tanh.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
float LadderFilter::gainFor (float cutoff, double sampleRate) noexcept
{
    const auto rate = (float) sampleRate;
    // The upper clamp keeps the design below Nyquist at every rate; a NaN request falls to the lowest cutoff.
    const auto f = cutoff >= 20.0f ? std::min (cutoff, 0.45f * rate) : 20.0f;
    // At 48 kHz a cutoff of 30000 is held to 21600, giving g of about 6.31 and a gain of about
    // 0.86.
    const auto g = tanRounded (3.14159265f * f / rate);
    return g / (1.0f + g);
}

float LadderFilter::feedbackFor (float resonance) noexcept
{
    // The comparison sends a NaN resonance to 0.
    return (resonance >= 0.0f ? std::min (resonance, 1.0f) : 0.0f) * 3.8f;
}

float LadderFilter::process (float input, float cutoff, float resonance) noexcept
{
    return processWith (input, gainFor (cutoff, sampleRate), feedbackFor (resonance));
}

float LadderFilter::processWith (float input, float g, float k) noexcept
{
    auto u = (1.0f + k * 0.5f) * input - k * tanhRounded (lastOut);

    for (auto& s : stages)
    {
        const auto v = (u - s) * g;
        const auto y = v + s;
        // The state moves by twice v, the trapezoidal integrator's update, while the output moves
        // by v.
        s = y + v;
        u = y;
    }

    lastOut = u;
    return u;
}

void LadderFilter::reset() noexcept
{
    for (auto& s : stages)
        s = 0.0f;
    lastOut = 0.0f;
}
} // namespace sorvane::engine
