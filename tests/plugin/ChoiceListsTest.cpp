/*
 * Pins the texts, order and index arithmetic of the choice lists. The modulation wheel's list has
 * one more entry than the general destination list, "Tremolo" at index 1, so from there on a wheel
 * index is the general index plus one. Several tests check that shift, along with what
 * out-of-range values give.
 */
#include "plugin/ChoiceLists.h"
#include "plugin/Destinations.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane::params
{
namespace
{
TEST (ChoiceLists, WaveNamesClampTheirIndex)
{
    EXPECT_STREQ (waveName (0), "SPECTRUM");
    EXPECT_STREQ (waveName (8), "ROSIN");
    EXPECT_STREQ (waveName (9), "ROSIN");
    EXPECT_STREQ (waveName (-1), "SPECTRUM");
}

TEST (ChoiceLists, OrbitIndexMatchesExactLengthsOnly)
{
    EXPECT_EQ (orbitIndex (8.0), 2);
    EXPECT_EQ (orbitIndex (64.0), 5);
    // No orbit has length 5, so the lookup falls back to index 0 rather than to the nearest
    // length.
    EXPECT_EQ (orbitIndex (5.0), 0);
}

TEST (ChoiceLists, TransitBarTexts)
{
    const juce::StringArray expected { "1/16 bar", "1/8 bar", "1/4 bar", "3/8 bar", "1/2 bar", "3/4 bar", "1 bar",
                                       "1.5 bars", "2 bars",  "3 bars",  "4 bars",  "8 bars",  "16 bars" };
    EXPECT_EQ (transitBarNames(), expected);
}

TEST (Destinations, ListsAndTargetsLineUp)
{
    const auto names = destinationNames();
    ASSERT_EQ (names.size(), 60);
    EXPECT_EQ (names[0], "off");
    EXPECT_EQ (names[12], "Spread");
    // Index 0 means "off" and has no parameter behind it, so callers must expect a null target.
    EXPECT_EQ (destinationTargets[0], nullptr);
    EXPECT_STREQ (destinationTargets[12], "detune");
    EXPECT_STREQ (destinationTargets[59], "lfo4Phase");

    const auto wheel = wheelDestinationNames();
    ASSERT_EQ (wheel.size(), 61);
    EXPECT_EQ (wheel[1], "Tremolo");
    EXPECT_EQ (wheel[2], "Edge");
    EXPECT_EQ (wheel[60], "LFO 4 phase");
}

TEST (Destinations, EveryIndexSitsInExactlyOneSection)
{
    const auto order = destinationOrder();
    ASSERT_EQ (order.size(), 60u);
    // Sixty entries that are also sixty distinct values mean that no destination is listed twice.
    EXPECT_EQ (std::set<int> (order.begin(), order.end()).size(), 60u);
    EXPECT_EQ (destinationSections().size(), 9u);
    EXPECT_EQ (destinationSections()[0].name, nullptr);
    // Menu order is not index order: 42 and 43 are shown between 5 and 6.
    const std::vector<int> start { 0, 1, 2, 3, 4, 5, 42, 43, 6 };
    EXPECT_TRUE (std::equal (start.begin(), start.end(), order.begin()));
}

TEST (Destinations, SteppingFollowsMenuOrderWithoutWrapping)
{
    struct Case
    {
        // Steps follow the menu: 5 goes to 42, not 6. Index 53 is the last entry and stays put, as
        // does 0 when stepping back, while the unknown index 99 steps as if it were 0.
        int current, step, expected;
    } const cases[] = { { 0, 1, 1 }, { 5, 1, 42 }, { 10, 1, 41 }, { 53, 1, 53 }, { 0, -1, 0 }, { 99, 1, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (stepDestination (c.current, c.step), c.expected) << c.current << " " << c.step;

    EXPECT_EQ (stepWheelDestination (1, 1), 2);
    // Wheel index 6 is general index 5; its successor in the menu is 42, which is 43 on the wheel.
    EXPECT_EQ (stepWheelDestination (6, 1), 43);
    EXPECT_EQ (stepWheelDestination (0, 1), 1);
}

TEST (Destinations, ChoiceValuesResolveToTargets)
{
    EXPECT_STREQ (wheelDestinationTarget (12.0f), "frame");
    EXPECT_STREQ (destinationTarget (12.0f), "detune");
    EXPECT_STREQ (destinationTarget (2.0f), "tone");
    // Tremolo is a real wheel choice but has no target parameter, so null does not only mean
    // "off".
    EXPECT_EQ (wheelDestinationTarget (1.0f), nullptr);
    EXPECT_EQ (wheelDestinationTarget (0.0f), nullptr);
    EXPECT_EQ (destinationTarget (0.0f), nullptr);
    // Too large a value clamps to the last entry, 59; negative values and NaN resolve to no
    // target.
    EXPECT_STREQ (destinationTarget (1000.0f), "lfo4Phase");
    EXPECT_EQ (destinationTarget (-5.0f), nullptr);
    EXPECT_EQ (destinationTarget (std::numeric_limits<float>::quiet_NaN()), nullptr);
}
} // namespace
} // namespace sorvane::params
