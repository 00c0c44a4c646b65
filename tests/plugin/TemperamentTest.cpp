#include "plugin/Temperament.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
TEST (Temperaments, LabelsFallBackToTheName)
{
    const char* const expected[] = { "Equal", "Just", "Pythagorean", "Meantone", "Well", "Septimal" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (temperamentLabel (i), expected[i]) << i;

    EXPECT_EQ (temperamentLabel (-1), "Equal");
    EXPECT_EQ (temperamentLabel (6), "Septimal");
    EXPECT_EQ (temperamentNames()[4], "Werckmeister III");
}

TEST (Temperaments, OffsetsAreSmallCentsWithTheRootUntouched)
{
    for (const auto& t : temperaments)
    {
        SCOPED_TRACE (t.name);
        EXPECT_EQ (t.cents[0], 0.0f);
        for (const auto offset : t.cents)
        {
            EXPECT_LT (std::abs (offset), 50.0f);
            // Written with two decimals.
            EXPECT_NEAR (offset * 100.0f, std::round (offset * 100.0f), 1.0e-3f);
        }
    }

    // The just major third is 5/4 above the root: 386.31 cents, 13.69 below the equal one.
    EXPECT_FLOAT_EQ (temperaments[1].cents[4], -13.69f);
}
} // namespace
} // namespace sorvane
