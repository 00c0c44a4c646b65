#include "patches/Favourites.h"
#include "support/PresetsFolder.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
class Favourites : public ::testing::Test
{
protected:
    void SetUp() override { UserPatches::favourites().clear(); }
    void TearDown() override { UserPatches::favourites().clear(); }

    test::ScopedCleanPresets clean;

    static juce::String fileText() { return UserPatches::favouritesFile().loadFileAsString(); }
};

TEST_F (Favourites, TheFirstStarWritesOneKeyWithoutALineEnd)
{
    UserPatches::toggleStar ("f/Glass Bell");
    EXPECT_TRUE (UserPatches::isStarred ("f/Glass Bell"));
    EXPECT_EQ (UserPatches::favouritesFile(), UserPatches::folder().getChildFile ("favourites.txt"));
    EXPECT_EQ (fileText(), "f/Glass Bell");
}

TEST_F (Favourites, KeysAreSortedCaseSensitiveAndCrLfSeparated)
{
    UserPatches::toggleStar ("u/pad");
    UserPatches::toggleStar ("p/Dusk/Low Sun");
    UserPatches::toggleStar ("u/Pad");
    EXPECT_EQ (fileText(), "p/Dusk/Low Sun\r\nu/Pad\r\nu/pad");
    EXPECT_TRUE (UserPatches::isStarred ("u/Pad"));
    EXPECT_FALSE (UserPatches::isStarred ("u/PAD"));
}

TEST_F (Favourites, TogglingTwiceRestoresTheSetAndTheFile)
{
    UserPatches::toggleStar ("f/A");
    const auto before = fileText();
    UserPatches::toggleStar ("u/B");
    UserPatches::toggleStar ("u/B");
    EXPECT_EQ (fileText(), before);
    EXPECT_EQ (UserPatches::favourites(), std::set<juce::String>{"f/A"});
}

TEST_F (Favourites, EmptyKeysAndKeysWithLineBreaksDoNothing)
{
    UserPatches::toggleStar ("");
    UserPatches::toggleStar ("u/A\r\nu/B");
    EXPECT_FALSE (UserPatches::isStarred (""));
    EXPECT_TRUE (UserPatches::favourites().empty());
    EXPECT_FALSE (UserPatches::favouritesFile().exists());
}

TEST_F (Favourites, ReadingToleratesEveryLineEndBlanksAndDuplicates)
{
    const auto file = test::writeFile (UserPatches::favouritesFile(), "  u/B  \n\nf/A\r\nu/C\rf/A\r\n   \n");
    EXPECT_EQ (readFavouritesFile (file), (std::set<juce::String>{"f/A", "u/B", "u/C"}));
    EXPECT_TRUE (readFavouritesFile (UserPatches::folder().getChildFile ("missing.txt")).empty());
}
} // namespace
} // namespace sorvane
