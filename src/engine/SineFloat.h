#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace sorvane::engine
{
/** The C library's sinf scheme (glibc's, Szabolcs Nagy's) inlined: below pi / 4 an odd polynomial in double
    precision; up to 120 the argument less the nearest multiple of pi / 2, then the sine or cosine polynomial with
    the quadrant's sign; the result rounded once to float. With the library's coefficients it gives the library's
    bits (compared float by float over -8..8 once; RoundedFunctionsTest checks a dense sweep). Larger arguments and
    NaN go to the library. */
inline float sinFloat (float y) noexcept
{
    struct Coefficients
    {
        double c0, c1, c2, c3, c4;
    };
    constexpr Coefficients cosine[2] {
        { 0x1p0, -0x1.ffffffd0c621cp-2, 0x1.55553e1068f19p-5, -0x1.6c087e89a359dp-10, 0x1.99343027bf8c3p-16 },
        { -0x1p0, 0x1.ffffffd0c621cp-2, -0x1.55553e1068f19p-5, 0x1.6c087e89a359dp-10, -0x1.99343027bf8c3p-16 }
    };
    constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;
    const auto top = [] (float v) { return (std::bit_cast<std::uint32_t> (v) >> 20) & 0x7ff; };

    auto x = static_cast<double> (y);
    const auto sine = [] (double v, double v2)
    {
        const auto v3 = v * v2;
        const auto t = s2 + v2 * s3;
        const auto v7 = v3 * v2;
        const auto s = v + v3 * s1;
        return static_cast<float> (s + v7 * t);
    };
    if (top (y) < top (0x1.921FB6p-1f))
        return top (y) < top (0x1p-12f) ? y : sine (x, x * x);
    if (! (top (y) < top (120.0f)))
        return std::sin (y);

    const auto r = x * 0x1.45F306DC9C883p+23;
    const auto n = (static_cast<std::int32_t> (r) + 0x800000) >> 24;
    x = x - n * 0x1.921FB54442D18p0;
    constexpr double signs[4] { 1.0, -1.0, -1.0, 1.0 };
    if ((n & 1) == 0)
        return sine (x * signs[n & 3], x * x);
    const auto& p = cosine[(n & 2) != 0 ? 1 : 0];
    const auto x2 = x * x;
    const auto x4 = x2 * x2;
    const auto c2 = p.c3 + x2 * p.c4;
    const auto c1 = p.c0 + x2 * p.c1;
    const auto x6 = x4 * x2;
    const auto c = c1 + x4 * p.c2;
    return static_cast<float> (c + x6 * c2);
}
} // namespace sorvane::engine
