/*
 * With 4 as the second argument, indices 0 to 3 become 0, 0, 1, 3; with 6, the tested indices come
 * back unchanged.
 */
#include "patches/FileBarLengths.h"

#include <gtest/gtest.h>

namespace sorvane::params
{
namespace
{
TEST (FileBarLengths, OldFileBarsIndicesMapToNearestLength)
{
    const int expected[] = { 0, 0, 1, 3 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (remapFileBarsIndex (i, 4), expected[i]) << i;
    EXPECT_EQ (remapFileBarsIndex (7, 4), 3);
    EXPECT_EQ (remapFileBarsIndex (5, 6), 5);
    EXPECT_EQ (remapFileBarsIndex (-3, 6), -3);
}

} // namespace
} // namespace sorvane::params
