/*
 * Finds each sample's place in the profile by moving evenly from the previous block's position to
 * this one's, then smooths the open or closed result into a level that multiplies the audio.
 */
#include "engine/RhythmGate.h"

#include "engine/Sanitise.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
void RhythmGate::prepare (double rate) noexcept
{
    sampleRate = safeRate (rate);
    gateLevel = 0.0f;
    lastPosition = -1.0;
}

void RhythmGate::process (bool on, const float* profile, int profileSteps, double position, float* left, float* right,
                          int numSamples) noexcept
{
    const auto now = std::isfinite (position) ? position - std::floor (position) : 0.0;
    const auto previous = lastPosition < 0.0 ? now : lastPosition;
    lastPosition = now;

    if (! on || profile == nullptr || profileSteps <= 0 || numSamples <= 0 || left == nullptr)
        return;

    const auto open = static_cast<float> (1.0 - std::exp (-1.0 / std::max (0.003 * sampleRate, 1.0)));
    const auto close = static_cast<float> (1.0 - std::exp (-1.0 / std::max (0.02 * sampleRate, 1.0)));

    // Takes the shorter way round the week: from 0.98 to 0.02 the difference of -0.96 becomes
    // 0.04, so the block runs on over the wrap.
    auto d = now - previous;
    if (d < -0.5)
        d += 1.0;
    else if (d > 0.5)
        d -= 1.0;

    auto level = gateLevel;
    const auto n = static_cast<double> (numSamples);
    for (int k = 0; k < numSamples; ++k)
    {
        auto x = previous + d * k / n;
        x -= std::floor (x);
        const auto s = x * profileSteps;
        const auto i = std::clamp (static_cast<int> (s), 0, profileSteps - 1);
        const auto v = profile[i];
        // With 8 steps, x = 0.3 gives s = 2.4, so step 2 is open if its value is above 0.4.
        const auto isOpen = v > 0.0f && s - i < v;
        level += (isOpen ? open : close) * ((isOpen ? 1.0f : 0.0f) - level);
        left[k] *= level;
        if (right != nullptr)
            right[k] *= level;
    }
    gateLevel = level;
}
} // namespace sorvane::engine
