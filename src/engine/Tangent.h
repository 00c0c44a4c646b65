#pragma once

#include "engine/CpuPaths.h"
#include "engine/Lanes.h"

#include <cmath>

namespace sorvane::engine
{
namespace tangentDetail
{
inline double choose (bool upper, double a, double b) noexcept { return upper ? a : b; }

inline Double2 choose (Int64x2 upper, Double2 a, Double2 b) noexcept
{
    return (Double2) ((upper & (Int64x2) a) | (~upper & (Int64x2) b));
}

SORVANE_INLINE Double4 choose (Int64x4 upper, Double4 a, Double4 b) noexcept
{
    return (Double4) ((upper & (Int64x4) a) | (~upper & (Int64x4) b));
}

/** tan x for 0 < x <= 1.5 in double precision. Below pi/4 it is sin r / cos r with r = x, above it cos r / sin r with
    r = pi/2 - x (an exact subtraction: x is more than half of pi/2), so r stays within pi/4, where the Taylor series
    below reach double precision. D is double, Double2 or Double4; all give the same bits. */
template <typename D>
SORVANE_INLINE D tangent (D x) noexcept
{
    const auto upper = x > 0.78539816339744830962;
    const D r = choose (upper, (1.57079632679489655800 - x) + 6.12323399573676603587e-17, x);
    const D z = r * r;
    const D z2 = z * z;
    const D z4 = z2 * z2;

    // Both series in powers of z = r^2, summed in pairs for a short dependency chain.
    const D sine = r
                   * ((1.0 + z * (-1.0 / 6.0)) + z2 * (1.0 / 120.0 + z * (-1.0 / 5040.0))
                      + z4 * ((1.0 / 362880.0 + z * (-1.0 / 39916800.0))
                              + z2 * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0))));
    const D cosine = (1.0 + z * (-1.0 / 2.0)) + z2 * (1.0 / 24.0 + z * (-1.0 / 720.0))
                     + z4 * ((1.0 / 40320.0 + z * (-1.0 / 3628800.0))
                             + z2 * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0)));
    return choose (upper, cosine, sine) / choose (upper, sine, cosine);
}
} // namespace tangentDetail

/** tan of a float, computed in double precision and rounded once: within one unit in the last place of the exact
    value. Arguments in 0..1.5 (the filters' pi f / rate) take a short polynomial path, any other value the library.
    Any thread. */
inline float tanRounded (float x) noexcept
{
    if (! (x > 0.0f && x <= 1.5f))
        return std::tan (x);
    return (float) tangentDetail::tangent ((double) x);
}

/** tanRounded() in four lanes, each greater than 0 and at most 1.5, with the same result bits. Any thread. */
SORVANE_INLINE Float4 tanRounded (Float4 x) noexcept
{
    return __builtin_convertvector (tangentDetail::tangent (__builtin_convertvector (x, Double4)), Float4);
}
} // namespace sorvane::engine
