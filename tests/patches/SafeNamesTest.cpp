// What making a name into a file name's stem did to it, as the status line says it after a save: cut to the length a
// file name may have, characters a file name cannot hold left out, both, or neither.

#include "patches/SafeNames.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
TEST (SafeNames, StemChangesSayWhetherTheNameWasCutOrLostCharacters)
{
    const auto longName = juce::String::repeatedString ("Aurora", 24); // 144 characters
    const struct
    {
        juce::String name;
        bool cut, charactersLeftOut;
    } cases[]{
        { "Dusk", false, false },
        { "  Dusk  ", false, false },
        { juce::String::repeatedString ("a", 128), false, false },
        { juce::String::repeatedString ("a", 129), true, false },
        { longName, true, false },
        { "Dawn/Noon", false, true },
        { "Dusk?", false, true },
        { "~Dusk", false, true },
        { ".Dusk", false, true },
        { juce::String ("Dusk") + juce::String::charToString (0x07), false, true },
        { "Dawn/Noon " + longName, true, true },
        // Characters left out can bring a long name down to the length a file name may have.
        { juce::String::repeatedString ("a", 128) + "??", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto changes = stemChanges (c.name);
        EXPECT_EQ (changes.cut, c.cut);
        EXPECT_EQ (changes.charactersLeftOut, c.charactersLeftOut);
        // Whatever it says, the stem is one a file name can be.
        EXPECT_LE (safeFileStem (c.name).length(), 128);
        EXPECT_EQ (changes.cut || changes.charactersLeftOut, safeFileStem (c.name) != c.name.trim());
    }
}
} // namespace
} // namespace sorvane
