/*
 * Checks how a value from the host is brought into 0 to 1: a number is clamped, and a NaN gives
 * way to the previous value, clamped in its turn.
 */
#include "platform/FiniteHostValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane::platform
{
namespace
{
TEST (FiniteHostValue, ANaNKeepsThePreviousValueAndEverythingElseIsLimitedToTheRange)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value, previous, expected;
    };
    // An infinite value is limited to the nearer end, but an infinite or NaN previous value counts
    // as none and gives 0.
    const Case cases[] = {
        { 0.3, 0.7, 0.3 },   { 0.0, 0.7, 0.0 },     { 1.0, 0.7, 1.0 },    { nan, 0.7, 0.7 },     { -nan, 0.7, 0.7 },
        { nan, nan, 0.0 },   { nan, inf, 0.0 },     { nan, 1.5, 1.0 },    { nan, -2.0, 0.0 },    { inf, 0.7, 1.0 },
        { -inf, 0.7, 0.0 },  { 1.5, 0.7, 1.0 },     { -0.5, 0.7, 0.0 },   { 1.0e300, 0.7, 1.0 },
        { -1.0e-300, 0.7, 0.0 },
        { std::numeric_limits<double>::denorm_min(), 0.7, std::numeric_limits<double>::denorm_min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (finiteNormalised (c.value, c.previous), c.expected) << c.value << " after " << c.previous;
}
} // namespace
} // namespace sorvane::platform
