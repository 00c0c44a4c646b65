/*
 * Tests the set of starred patches and the text file that keeps it. Keys such as "f/Glass Bell"
 * are toggled through UserPatches, and the tests then look at the set in memory, the exact text on
 * disk, or the message returned. The set outlives a single test, so the fixture empties it before
 * and after each one. A missing file counts as an empty set, but one that exists and cannot be
 * read must be left untouched.
 */
#include "patches/Favourites.h"
#include "support/PresetsFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
class Favourites : public ::testing::Test
{
protected:
    // The fixture's members are built before SetUp runs and destroyed after TearDown, so both
    // calls happen while clean is in force.
    void SetUp() override { UserPatches::favourites().clear(); }
    void TearDown() override { UserPatches::favourites().clear(); }

    torvik::testing::ScopedCleanPresets clean;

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
    // Upper case sorts before lower case, which puts "u/Pad" ahead of "u/pad". The line ends stand
    // between keys only, with none after the last.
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
    // Keys are stored one to a line, so this one would come back as two.
    UserPatches::toggleStar ("u/A\r\nu/B");
    EXPECT_FALSE (UserPatches::isStarred (""));
    EXPECT_TRUE (UserPatches::favourites().empty());
    EXPECT_FALSE (UserPatches::favouritesFile().exists());
}

TEST_F (Favourites, ReadingToleratesEveryLineEndBlanksAndDuplicates)
{
    // Mixes LF, CRLF and a lone CR. Blanks around a key are trimmed, empty lines dropped, and the
    // second "f/A" merges with the first, which leaves three keys.
    const auto file = torvik::testing::writeFile (UserPatches::favouritesFile(), "  u/B  \n\nf/A\r\nu/C\rf/A\r\n   \n");
    EXPECT_EQ (readFavouritesFile (file), (std::set<juce::String>{"f/A", "u/B", "u/C"}));
    EXPECT_TRUE (readFavouritesFile (UserPatches::folder().getChildFile ("missing.txt")).empty());
}
TEST_F (Favourites, AFileThatCannotBeReadIsNeverWrittenOverAndTheStarIsTakenBack)
{
    const juce::String refused ("Your stars were not saved: favourites.txt could not be read, so it was left as it "
                                "was.");
    const auto file = UserPatches::favouritesFile();
    const auto path = file.getFullPathName();

    // make puts something unreadable at the file's path; unchanged tells whether it is still there
    // afterwards.
    struct Case
    {
        const char* name;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    // One byte more than the limit, the smallest size that must be refused.
    const std::string big ((size_t) maxFavouritesBytes + 1, 'x');
    const Case cases[] {
        { "a folder", [&] { file.createDirectory(); }, [&] { return file.isDirectory(); } },
        { "a named pipe", [&] { ::mkfifo (path.toRawUTF8(), 0644); },
          [&]
          {
              struct stat info {};
              // lstat looks at the entry without opening it. Opening a pipe for reading would wait
              // for a writer.
              return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
          } },
        { "a link to /dev/zero", [&] { juce::File ("/dev/zero").createSymbolicLink (file, true); },
          [&] { return file.isSymbolicLink() && file.getLinkedTarget() == juce::File ("/dev/zero"); } },
        { "a file over the limit", [&] { file.replaceWithData (big.data(), big.size()); },
          [&] { return file.getSize() == (juce::int64) big.size(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        file.deleteRecursively();
        // The parent folder has to exist, since mkfifo does not create it.
        file.getParentDirectory().createDirectory();
        c.make();
        // Must follow make, so that the state in memory comes from the unreadable entry and not
        // from the case before.
        UserPatches::reloadFavourites();

        EXPECT_EQ (UserPatches::toggleStar ("f/New"), refused);
        EXPECT_FALSE (UserPatches::isStarred ("f/New"));
        // Saving directly is refused as well, not only saving by way of a toggle.
        EXPECT_EQ (UserPatches::saveFavourites(), refused);
        EXPECT_TRUE (c.unchanged());
        file.deleteRecursively();
    }

    // Once the file reads, stars are saved again.
    UserPatches::reloadFavourites();
    // The loop has deleted the last entry, so this starts from a missing file. An empty message
    // means the star was saved.
    EXPECT_EQ (UserPatches::toggleStar ("f/New"), "");
    EXPECT_EQ (fileText(), "f/New");
}

TEST_F (Favourites, AKeyThatCannotBeStarredSaysWhy)
{
    EXPECT_EQ (UserPatches::toggleStar ("u/A\r\nu/B"), "This patch cannot be starred: its name holds a line break.");
    // A lone CR counts as a line break too, as it does when the file is read.
    EXPECT_EQ (UserPatches::toggleStar ("u/A\rB"), "This patch cannot be starred: its name holds a line break.");
    EXPECT_TRUE (UserPatches::favourites().empty());
    EXPECT_FALSE (UserPatches::favouritesFile().exists());
}
} // namespace
} // namespace sorvane
