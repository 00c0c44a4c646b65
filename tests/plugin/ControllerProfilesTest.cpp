/*
 * Guards the profile table and its name lookup. Applying a profile relies on the shape checked
 * here: real parameter ids, controllers below 128, no repeats within a row, and filled binds ahead
 * of empty ones.
 */
#include "plugin/ControllerProfiles.h"
#include "plugin/ParameterLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane::profiles
{
namespace
{
TEST (ControllerProfiles, FindMatchesNamesExactly)
{
    // Case and blanks count, and anything unknown gives 0, the same row as "none". The short
    // "minilogue" is an accepted alias of row 3.
    const std::pair<const char*, int> cases[] = {
        { "Prophet Rev2", 1 },      { "DeepMind 6 / 12", 2 },  { "minilogue / xd / prologue", 3 },
        { "OB-6 / Prophet-6", 4 },  { "Hydrasynth", 5 },       { "Bass Station II", 6 },
        { "Arturia MiniLab 3", 7 }, { "Akai MPK mini", 8 },    { "Novation Launchkey", 9 },
        { "Generic", 10 },          { "minilogue", 3 },        { "Minilogue", 0 },
        { "none", 0 },              { "", 0 },                 { "hydrasynth", 0 },
        { "Hydrasynth ", 0 },       { "Generic MIDI", 0 },
    };

    EXPECT_EQ (count(), 11);
    for (const auto& [text, row] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (find (text), row);
    }
}

TEST (ControllerProfiles, EveryBindNamesARealParameterOnceWithFilledSlotsFirst)
{
    EXPECT_STREQ (table[0].name, "none");
    EXPECT_EQ (table[0].binds[0].controller, -1);

    for (int row = 0; row < numProfiles; ++row)
    {
        SCOPED_TRACE (table[(size_t) row].name);
        EXPECT_EQ (name (row), table[(size_t) row].name);
        EXPECT_TRUE (juce::String (table[(size_t) row].description).endsWithChar ('.'));

        std::set<int> controllers;
        std::set<juce::String> ids;
        bool emptySeen = false;
        for (const auto& bind : table[(size_t) row].binds)
        {
            if (bind.controller < 0)
            {
                emptySeen = true;
                EXPECT_EQ (bind.parameterId, nullptr);
                // Going on instead of stopping at the first empty bind is what lets emptySeen
                // catch a filled bind after a gap.
                continue;
            }
            EXPECT_FALSE (emptySeen);
            EXPECT_LT (bind.controller, 128);
            // This stops the test before a null id reaches the lookup and the string set below.
            ASSERT_NE (bind.parameterId, nullptr);
            EXPECT_GE (params::parameterIndex (bind.parameterId), 0) << bind.parameterId;
            // insert reports false for a duplicate. A controller listed twice would replace its
            // own earlier bind, and a parameter listed twice would move off its first controller.
            EXPECT_TRUE (controllers.insert (bind.controller).second) << bind.controller;
            EXPECT_TRUE (ids.insert (bind.parameterId).second) << bind.parameterId;
        }
    }

    EXPECT_EQ (name (-3), "none");
    EXPECT_EQ (name (99), "Generic");
}
} // namespace
} // namespace sorvane::profiles
