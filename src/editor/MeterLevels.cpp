/*
 * Turns linear levels into meter fills and eases their fall.
 */
#include "editor/MeterLevels.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
float meterLevel (float level) noexcept
{
    // The negated test also sends NaN to 0.
    if (! (level > 1.0e-6f))
        return 0.0f;

    return std::clamp ((20.0f * std::log10 (level) + 60.0f) / 60.0f, 0.0f, 1.0f);
}

float meterFall (float base, float m) noexcept
{
    return m > base ? m : base + (m - base) * 0.22f;
}
} // namespace sorvane
