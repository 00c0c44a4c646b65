#pragma once

#include <cmath>

namespace sorvane::platform
{
/** A normalised value from the host made fit to use: a NaN leaves the value as it was (`previous`, itself made finite
    and limited, 0 when it is not finite), an infinity or any value outside 0..1 is limited to 0..1. Every value a
    host hands in (a parameter change in process, a value it sets on the controller, a value it asks the text of)
    passes through here before anything reads it. Any thread; wait-free. */
inline double finiteNormalised (double value, double previous) noexcept
{
    if (std::isnan (value))
    {
        if (! std::isfinite (previous))
            return 0.0;
        value = previous;
    }
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}
} // namespace sorvane::platform
