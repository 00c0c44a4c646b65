#include "engine/LadderFilter.h"

#include "engine/Tanh.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
float LadderFilter::process (float input, float cutoff, float resonance) noexcept
{
    const auto rate = (float) sampleRate;
    // The upper clamp keeps the design below Nyquist at every rate; a NaN request falls to the lowest cutoff.
    const auto f = cutoff >= 20.0f ? std::min (cutoff, 0.45f * rate) : 20.0f;
    auto g = std::tan (3.14159265f * f / rate);
    g = g / (1.0f + g);

    const auto k = (resonance >= 0.0f ? std::min (resonance, 1.0f) : 0.0f) * 3.8f;
    auto u = (1.0f + k * 0.5f) * input - k * tanhRounded (lastOut);

    for (auto& s : stages)
    {
        const auto v = (u - s) * g;
        const auto y = v + s;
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
