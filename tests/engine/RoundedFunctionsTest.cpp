// The voices' inlined exp2 must give the library's bits. The filters' tan and tanh are worked out with short double-precision polynomials and rounded once; they must stay
// within one unit in the last place of the exact value over every argument the filters use.
#include "engine/Exp2.h"
#include "engine/SineFloat.h"
#include "engine/Tangent.h"
#include "engine/Tanh.h"
#include "support/Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace sorvane::engine
{
namespace
{
using torvik::testing::bitsOf;

long unitsApart (float a, float b)
{
    return std::abs ((long) bitsOf (a) - (long) bitsOf (b));
}

TEST (RoundedFunctions, InlinedExp2GivesTheLibrarysBits)
{
    // Every 37th float of -125..126 (the whole inlined range was compared once, float by float, and every one was
    // equal), the whole numbers and their neighbours, and the arguments the library takes over.
    long checked = 0;
    const auto check = [&checked] (float x)
    {
        ++checked;
        ASSERT_EQ (bitsOf (exp2Float (x)), bitsOf (std::exp2 (x))) << x;
    };
    for (std::uint32_t bits = 0; bits < 0x43000000u; bits += 37)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        if (x < 126.0f)
            check (x);
        check (-x);
    }
    for (int k = -160; k <= 140; ++k)
        for (const auto d : { -1.0e-6f, 0.0f, 1.0e-6f })
            check ((float) k + d);
    for (const auto x : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, 128.0f, -126.0f, -149.5f })
    {
        const auto a = exp2Float (x), b = std::exp2 (x);
        EXPECT_TRUE (std::isnan (b) ? std::isnan (a) : bitsOf (a) == bitsOf (b)) << x;
    }
    EXPECT_GT (checked, 50000000L);
}

TEST (RoundedFunctions, InlinedSineGivesTheLibrarysBits)
{
    // Every 23rd float of -8..8 (the LFOs' and the shimmer's arguments lie in 0..2 pi; the whole of -8..8 was
    // compared once, float by float, and every one was equal), every 997th up to 120 and beyond, and the edges.
    long checked = 0;
    const auto check = [&checked] (float x)
    {
        ++checked;
        ASSERT_EQ (bitsOf (sinFloat (x)), bitsOf (std::sin (x))) << x;
    };
    for (std::uint32_t bits = 0; bits <= 0x41000000u; bits += 23)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        check (x);
        check (-x);
    }
    for (std::uint32_t bits = 0x41000000u; bits < 0x43800000u; bits += 997)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        check (x);
        check (-x);
    }
    for (const auto x : { 0.785398f, 0.7853982f, 0.7853981f, 2.4414062e-4f, 1.5707964f, 3.1415927f, 6.2831855f,
                          119.99999f, 120.0f, 1.0e10f })
    {
        check (x);
        check (-x);
    }
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (std::isnan (sinFloat (nan)));
    EXPECT_TRUE (std::isnan (sinFloat (std::numeric_limits<float>::infinity())));
    EXPECT_GT (checked, 90000000L);
}

TEST (RoundedFunctions, TangentRoundsTheExactValueOverTheFilterRange)
{
    // pi f / rate runs from 20 Hz at 384 kHz up to 0.45 pi; every 61st float of that range is checked, and
    // every float of the stretch around pi/4 where the two forms meet.
    long worst = 0, worstLibrary = 0, checked = 0;
    const auto check = [&] (float x)
    {
        const auto exact = (float) std::tan ((long double) x);
        worst = std::max (worst, unitsApart (tanRounded (x), exact));
        worstLibrary = std::max (worstLibrary, unitsApart (std::tan (x), exact));
        ++checked;
    };
    for (auto x = 1.0e-4f; x <= 1.5f; x = (float) std::nextafter (std::nextafter (x + x * 0x1p-18f, 2.0f), 2.0f))
        check (x);
    for (auto x = 0.7853f; x < 0.7855f; x = std::nextafter (x, 1.0f))
        check (x);
    EXPECT_GT (checked, 2000000);
    // Correctly rounded wherever checked (the library's single-precision tan is one unit off at about 1 % of them).
    EXPECT_EQ (worst, 0);
    EXPECT_LE (worstLibrary, 1);

    // Outside the polynomial's range the library answers.
    for (auto x : { 0.0f, -0.3f, 1.5000001f, 3.0f, -1.0e6f })
        EXPECT_EQ (bitsOf (tanRounded (x)), bitsOf (std::tan (x))) << x;
    EXPECT_TRUE (std::isnan (tanRounded (NAN)));
}

TEST (RoundedFunctions, TanhIsWithinOneUnitEverywhere)
{
    // Every fifth to ninth float from 2^-13 to 10 (beyond that both forms give exactly 1 or x).
    long worst = 0, checked = 0;
    for (auto x = 0x1p-13f; x < 10.0f; x = std::nextafter (x + x * 0x1p-21f, 11.0f))
    {
        const auto exact = (float) std::tanh ((long double) x);
        worst = std::max (worst, unitsApart (tanhRounded (x), exact));
        worst = std::max (worst, unitsApart (tanhRounded (-x), -exact));
        ++checked;
    }
    EXPECT_GT (checked, 1000000);
    EXPECT_LE (worst, 1);
}

TEST (RoundedFunctions, FourLaneTanhGivesTheScalarBits)
{
    float values[] = { 0.0f, -0.0f, 1.0e-30f, 0x1p-12f, -0x1p-12f, std::nextafter (0x1p-12f, 0.0f), 0.3f, -0.7f, 1.0f,
                       9.1f, std::nextafter (9.1f, 0.0f), -9.1f, 9.2f, 50.0f, -1.0e30f, INFINITY, -INFINITY,
                       3.999f, 0.01f, -2.5f };
    constexpr int count = (int) (sizeof values / sizeof values[0]);
    for (int i = 0; i + 4 <= count; i += 4)
    {
        const auto lanes = tanhRounded (loadFloat4 (values + i));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (bitsOf (lanes[k]), bitsOf (tanhRounded (values[i + k]))) << values[i + k];
    }

    // A dense sweep, four neighbours at a time.
    for (auto x = -10.0f; x < 10.0f; x += 0.000731f)
    {
        const Float4 in { x, x * 0.5f, -x * 0.01f, x * 3.0f };
        const auto lanes = tanhRounded (in);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (bitsOf (lanes[k]), bitsOf (tanhRounded (in[k]))) << in[k];
    }

    const auto nan = tanhRounded (Float4 { NAN, 0.5f, -NAN, 2.0f });
    EXPECT_TRUE (std::isnan (nan[0]));
    EXPECT_TRUE (std::isnan (nan[2]));
}
} // namespace
} // namespace sorvane::engine
