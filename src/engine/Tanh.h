#pragma once

#include "engine/CpuPaths.h"
#include "engine/Lanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace sorvane::engine
{
namespace tanhDetail
{
inline double fromBits (std::int64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

inline std::int64_t toBits (double x) noexcept
{
    std::int64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline Double2 fromBits (Int64x2 bits) noexcept { return (Double2) bits; }
inline Int64x2 toBits (Double2 x) noexcept { return (Int64x2) x; }
SORVANE_INLINE Double4 fromBits (Int64x4 bits) noexcept { return (Double4) bits; }
SORVANE_INLINE Int64x4 toBits (Double4 x) noexcept { return (Int64x4) x; }

/** e^y for 0 <= y <= 19, relative error below 1e-14: y = k ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor series
    to r^11 (evaluated in pairs for a short dependency chain), 2^k put into the exponent field. D is double, Double2 or
    Double4; all give the same bits. */
template <typename D>
SORVANE_INLINE D expSmall (D y) noexcept
{
    const double shifter = 0x1.8p52; // adding it rounds to a whole number, which lands in the low bits
    const double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;

    const D t = y * 1.4426950408889634 + shifter;
    const D k = t - shifter;
    const D r = (y - k * ln2High) - k * ln2Low;

    const D r2 = r * r;
    const D r4 = r2 * r2;
    const D a0 = 1.0 + r;
    const D a1 = 1.0 / 2.0 + r * (1.0 / 6.0);
    const D a2 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const D a3 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const D a4 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const D a5 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
    const D b0 = a0 + r2 * a1;
    const D b1 = a2 + r2 * a3;
    const D b2 = a4 + r2 * a5;
    const D p = b0 + r4 * (b1 + r4 * b2);

    return fromBits (toBits (p) + (toBits (t) << 52));
}
} // namespace tanhDetail

/** tanh of a float, computed in double precision and rounded once: within one unit in the last place of the exact
    value everywhere (the C library's single-precision tanh is within two). Any thread. */
inline float tanhRounded (float x) noexcept
{
    const auto magnitude = std::fabs ((double) x);
    // Below 2^-12 tanh(x) rounds to x; above 9.1 it rounds to +-1. NaN falls through to the formula and stays NaN.
    if (magnitude < 0x1p-12)
        return x;
    if (magnitude > 9.1)
        return std::copysign (1.0f, x);
    const auto e = tanhDetail::expSmall (2.0 * magnitude);
    return std::copysign ((float) ((e - 1.0) / (e + 1.0)), x);
}

/** tanhRounded() in each of four lanes, with the same result bits. Any thread. */
SORVANE_INLINE Float4 tanhRounded (Float4 x) noexcept
{
    const auto signBit = Int4 { INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN };
    const auto sign = (Int4) x & signBit;
    const auto absolute = (Float4) ((Int4) x & ~signBit);

    const auto e = tanhDetail::expSmall (2.0 * __builtin_convertvector (absolute, Double4));
    const auto rounded = __builtin_convertvector ((e - 1.0) / (e + 1.0), Float4);

    const auto formula = (Float4) ((Int4) rounded | sign);
    const auto one = (Float4) ((Int4) splat (1.0f) | sign);
    // The scalar form's three cases lane by lane (9.1f is the first float above 9.1, so ">= 9.1f" is its "> 9.1");
    // a NaN lane takes the formula and stays NaN.
    return select (absolute < splat (0x1p-12f), x, select (absolute >= splat (9.1f), one, formula));
}
} // namespace sorvane::engine
