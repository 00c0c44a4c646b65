#pragma once

#include <cmath>

namespace sorvane::engine
{
/** tanh of a float, computed in double precision and rounded once: within one unit in the last place of the exact
    value everywhere (the C library's single-precision tanh is within two) and about twice as fast. Any thread. */
inline float tanhRounded (float x) noexcept
{
    const auto magnitude = std::fabs ((double) x);
    // Below 2^-12 tanh(x) rounds to x; above 9.1 it rounds to +-1. NaN falls through to the formula and stays NaN.
    if (magnitude < 0x1p-12)
        return x;
    if (magnitude > 9.1)
        return std::copysign (1.0f, x);
    const auto e = std::exp (2.0 * magnitude);
    return (float) std::copysign ((e - 1.0) / (e + 1.0), (double) x);
}
} // namespace sorvane::engine
