#pragma once

#include "engine/Lanes.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace sorvane::engine
{
/** 2^(i / 32) for i = 0..31 as double bit patterns, less i << 47 (so that adding k << 47 for k = 32 m + i gives
    2^(k / 32)). */
inline constexpr std::array<std::uint64_t, 32> exp2Steps {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540
};

/** Adding this to a double rounds it to a multiple of 1/32, whose 32nds then stand in the low bits. */
inline constexpr double exp2Shift = 0x1.8p+52 / 32.0;

/** 2^r for |r| <= 1/64 by the cubic, times s: for one double or four side by side, with the same operations. */
template <typename D>
SORVANE_INLINE D exp2Scaled (D r, D s) noexcept
{
    const auto z = 0x1.c6af84b912394p-5 * r + 0x1.ebfce50fac4f3p-3;
    const auto r2 = r * r;
    auto y = 0x1.62e42ff0c52d6p-1 * r + 1.0;
    y = z * r2 + y;
    return y * s;
}

/** 2^x for a float, inlined where the voices call it every sample. x = k / 32 + r with |r| <= 1 / 64; 2^(k / 32) comes
    from the table, 2^r from a cubic in double precision, and the product is rounded once to float: the scheme of
    the C library's exp2f (glibc's, Szabolcs Nagy's), with its table and coefficients, so it gives the library's
    bits (RoundedFunctionsTest compares them). Arguments outside -125..126, and NaN, go to the library. */
inline float exp2Float (float x) noexcept
{
    if (! (x > -125.0f && x < 126.0f))
        return std::exp2 (x);

    const auto xd = static_cast<double> (x);
    auto kd = xd + exp2Shift;
    const auto ki = std::bit_cast<std::uint64_t> (kd);
    kd -= exp2Shift;
    const auto s = std::bit_cast<double> (exp2Steps[ki % 32] + (ki << 47));
    return static_cast<float> (exp2Scaled (xd - kd, s));
}

/** exp2Float for four floats at once, with the same operations (the table's four entries loaded one by one), so
    every lane has the bits exp2Float gives. Lanes outside -125..126, and NaN, go to the library. */
SORVANE_INLINE Float4 exp2Float4 (Float4 x) noexcept
{
    using Bits4 = std::uint64_t __attribute__ ((vector_size (32)));
    const auto xd = __builtin_convertvector (x, Double4);
    auto kd = xd + exp2Shift;
    const auto ki = (Bits4) kd;
    kd -= exp2Shift;
    const Bits4 steps { exp2Steps[ki[0] % 32], exp2Steps[ki[1] % 32], exp2Steps[ki[2] % 32], exp2Steps[ki[3] % 32] };
    auto out = __builtin_convertvector (exp2Scaled (xd - kd, (Double4) (steps + (ki << 47))), Float4);
    const auto inside = x > -125.0f && x < 126.0f;
    for (int k = 0; k < 4; ++k)
        if (! inside[k])
            out[k] = std::exp2 (x[k]);
    return out;
}
} // namespace sorvane::engine
