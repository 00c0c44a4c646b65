/*
 * Checks that countText puts a comma between groups of three digits and keeps a minus sign in
 * front.
 */
#include "platform/CountText.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace sorvane
{
namespace
{
TEST (CountText, CountsAreWrittenWithThousandsSeparated)
{
    // The lowest int64 has no positive counterpart, so negating it before grouping the digits
    // would overflow.
    const std::pair<juce::int64, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1024, "1,024"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-4096, "-4,096"},
        {std::numeric_limits<juce::int64>::min(), "-9,223,372,036,854,775,808"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ (countText (count), text) << count;
}
} // namespace
} // namespace sorvane
