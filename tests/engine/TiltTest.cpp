/*
 * Pins a linear move towards 0 or 1: 0.6 + 0.5 x 0.4 = 0.8, and an amount of 3 still ends at 1.
 */
#include "engine/Tilt.h"

#include <gtest/gtest.h>

namespace sorvane::params
{
namespace
{
TEST (Tilt, MovesTowardsTheEnds)
{
    EXPECT_FLOAT_EQ (tilt (0.6f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ (tilt (0.6f, 0.0f), 0.6f);
    EXPECT_FLOAT_EQ (tilt (0.6f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (tilt (0.6f, -0.5f), 0.3f);
    EXPECT_FLOAT_EQ (tilt (0.6f, 0.5f), 0.8f);
    EXPECT_FLOAT_EQ (tilt (0.6f, 3.0f), 1.0f);
}
} // namespace
} // namespace sorvane::params
