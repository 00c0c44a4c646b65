/*
 * Plants old presets, settings and numbered slot files on disk, runs the migration functions of
 * UserPatches on them, and compares the resulting folder tree and file contents. migrateOldFolders
 * brings presets and the skin setting over from the folders of older products, copyOldPresets does
 * the copying for one such folder, and migrateSlots turns slot files into named presets or moves
 * them aside. Old files are planted first, because an existing presets folder normally ends the
 * copying. The last two tests belong together: a child process makes a partial first copy under a
 * file-size limit, and the parent then checks how a later start finishes it.
 */
#include "platform/Settings.h"
#include "support/PresetsFolder.h"
#include "support/SettingsFiles.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace sorvane
{
namespace
{
// Both members do their work through construction and destruction, so each test begins with no
// presets folder and no skin file. Several tests check that one of these is still absent at the
// end, which would mean nothing without that start.
class Migrations : public ::testing::Test
{
protected:
    torvik::testing::ScopedCleanPresets clean;
    torvik::testing::ScopedCleanSettings settings;

    // Old product folders are siblings of the current one: the path goes up one level from
    // productFolder() and down into the given name. This only builds the path; the folder comes
    // into being when a test writes a file below it.
    static juce::File oldFolder (const char* product)
    {
        return platform::productFolder().getParentDirectory().getChildFile (product);
    }

    // The number is padded to two digits, so 1 gives slot-01 and 64 gives slot-64. A file written
    // as slot-1 would be a different name from the one the tests look for.
    static juce::File slot (int number)
    {
        return UserPatches::folder().getChildFile ("slot-" + juce::String (number).paddedLeft ('0', 2) +
                                                   ".torvikpreset");
    }

    static void writeSlot (int number, const juce::String& body) { torvik::testing::writeFile (slot (number), body); }

    // Passed to migrateSlots as its test for factory names. One name is enough here, and ignoring
    // case is what lets the "GLASS BELL" of a slot count as this factory preset.
    static bool isFactory (const juce::String& name) { return name.equalsIgnoreCase ("Glass Bell"); }
};

// Both old folders hold a preset that matches, but the search ends at HAVERIN because it had
// something to copy. Other.sorvanepreset from SORVANE must therefore be missing afterwards.
TEST_F (Migrations, OnlyTheFirstOldFolderIsCopiedAndOnlyIntoANewPresetsFolder)
{
    torvik::testing::writeFile (oldFolder ("HAVERIN").getChildFile ("Presets/Warm.haverinpreset"), "<SORVANE name=\"Warm\"/>");
    torvik::testing::writeFile (oldFolder ("HAVERIN").getChildFile ("Presets/Cold.sorvanepreset"), "<SORVANE name=\"Cold\"/>");
    torvik::testing::writeFile (oldFolder ("HAVERIN").getChildFile ("Presets/readme.txt"), "x");
    torvik::testing::writeFile (oldFolder ("SORVANE").getChildFile ("Presets/Other.sorvanepreset"), "<SORVANE/>");

    UserPatches::migrateOldFolders();
    // Comparing the whole tree also catches extras: readme.txt or Other.torvikpreset would make it
    // fail, as would a file that kept its old extension.
    EXPECT_EQ (torvik::testing::treeBelow (UserPatches::folder()), torvik::testing::sortedPaths ({"Cold.torvikpreset", "Warm.torvikpreset"}));
    EXPECT_EQ (UserPatches::folder().getChildFile ("Warm.torvikpreset").loadFileAsString(), "<SORVANE name=\"Warm\"/>")
        << "copied byte for byte";
    EXPECT_TRUE (oldFolder ("HAVERIN").getChildFile ("Presets/Warm.haverinpreset").existsAsFile()) << "old files stay";

    // Once the presets folder exists, nothing more is copied.
    torvik::testing::writeFile (oldFolder ("HAVERIN").getChildFile ("Presets/New.haverinpreset"), "<SORVANE/>");
    UserPatches::migrateOldFolders();
    EXPECT_FALSE (UserPatches::folder().getChildFile ("New.torvikpreset").exists());
}

// An empty presets folder would do lasting harm, since its mere existence stops later migrations.
// With only a readme.txt to find, the folder must not be made.
TEST_F (Migrations, NoMatchingOldPresetMakesNoPresetsFolder)
{
    torvik::testing::writeFile (oldFolder ("HAVERIN").getChildFile ("Presets/readme.txt"), "x");
    UserPatches::migrateOldFolders();
    EXPECT_FALSE (UserPatches::folder().exists());
}

// Two old files end up with the same new name, Same.torvikpreset. Which of the two contents wins
// is left open; the test fixes only that one file results and that it is counted once.
TEST_F (Migrations, BothOldExtensionsOfOneNameGiveOnePreset)
{
    const auto presets = oldFolder ("SORVANE").getChildFile ("Presets");
    torvik::testing::writeFile (presets.getChildFile ("Same.haverinpreset"), "first?");
    torvik::testing::writeFile (presets.getChildFile ("Same.sorvanepreset"), "second?");
    // The return value counts presets made, not files matched: two files match the patterns, and
    // the result is 1.
    EXPECT_EQ (UserPatches::copyOldPresets (presets, UserPatches::folder(), "*.haverinpreset;*.sorvanepreset"), 1);
    EXPECT_EQ (torvik::testing::treeBelow (UserPatches::folder()), torvik::testing::sortedPaths ({"Same.torvikpreset"}));
}

TEST_F (Migrations, AnOldFileNamedLikeTheHomeFolderStaysInThePresetsFolder)
{
    const auto presets = oldFolder ("HAVERIN").getChildFile ("Presets");
    // getChildFile would read the leading "~" as a home folder: the paths are spelt out.
    torvik::testing::writeFile (juce::File (presets.getFullPathName() + "/~evil.haverinpreset"), "<SORVANE/>");
    // The count alone would not tell where the file went, so the next two checks look both in the
    // presets folder and in the home folder.
    EXPECT_EQ (UserPatches::copyOldPresets (presets, UserPatches::folder(), "*.haverinpreset"), 1);
    EXPECT_TRUE (juce::File (UserPatches::folder().getFullPathName() + "/~evil.torvikpreset").existsAsFile());
    EXPECT_FALSE (
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("evil.torvikpreset").exists());
}

// The old setting is trimmed before use: "  Daylight \r\n" reaches the callback as "Daylight". The
// callback runs only when a setting was taken over, so the list of applied names also counts the
// migrations that had an effect.
TEST_F (Migrations, TheOldSkinIsCopiedAndAppliedOnlyWithoutOneOfOurOwn)
{
    torvik::testing::writeFile (oldFolder ("HAVERIN").getChildFile (settings::skinFile().getFileName()), "  Daylight \r\n");
    juce::StringArray applied;
    const auto apply = [&] (const juce::String& name) { applied.add (name); };

    UserPatches::migrateOldFolders (apply);
    EXPECT_EQ (applied, juce::StringArray ({"Daylight"}));
    EXPECT_TRUE (settings::skinFile().existsAsFile());

    // From here on the user has a setting of their own. The old file still says Daylight, so a
    // second copy would show both as a second entry in the list and as a changed file.
    torvik::testing::writeFile (settings::skinFile(), "Night");
    UserPatches::migrateOldFolders (apply);
    EXPECT_EQ (applied.size(), 1) << "an existing setting is left alone";
    EXPECT_EQ (settings::skinFile().loadFileAsString(), "Night");
}

// Slot 1 is trimmed to "Warm", finds that name taken and becomes "Warm 2"; slot 64 becomes "Last".
// The others go to Superseded: slot 2 has a factory name, 3 has no name, 4 only blanks, 5 another
// root element, and 6 is no XML. The number 65 lies beyond the slots and stays where it is.
TEST_F (Migrations, SlotsMoveToNamedPresetsOrIntoSuperseded)
{
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Warm.torvikpreset"), "<SORVANE name=\"Something else\"/>");
    writeSlot (1, "<SORVANE name=\"  Warm  \"/>");
    writeSlot (2, "<sorvane name=\"GLASS BELL\"/>");
    writeSlot (3, "<SORVANE/>");
    writeSlot (4, "<SORVANE name=\"   \"/>");
    writeSlot (5, "<HAVERIN name=\"Other root\"/>");
    writeSlot (6, "not xml at all");
    writeSlot (64, "<SORVANE name=\"Last\"/>");
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("slot-65.torvikpreset"), "<SORVANE name=\"Beyond\"/>");

    // Slots 1 to 6 and slot 64 make seven. The count covers those renamed as well as those put
    // into Superseded.
    EXPECT_EQ (UserPatches::migrateSlots (isFactory), 7);

    // The tree lists folders too, hence the entry for "Superseded" itself.
    EXPECT_EQ (torvik::testing::treeBelow (UserPatches::folder()),
               torvik::testing::sortedPaths ({"Last.torvikpreset", "slot-65.torvikpreset", "Superseded",
                                   "Superseded/slot-02.torvikpreset", "Superseded/slot-03.torvikpreset",
                                   "Superseded/slot-04.torvikpreset", "Superseded/slot-05.torvikpreset",
                                   "Superseded/slot-06.torvikpreset", "Warm 2.torvikpreset", "Warm.torvikpreset"}));
    EXPECT_EQ (UserPatches::folder().getChildFile ("Warm.torvikpreset").loadFileAsString(),
               "<SORVANE name=\"Something else\"/>")
        << "the user's own Warm is kept";
    // slot-65 is still in the folder and Superseded still holds slot files, so a result of 0 also
    // shows that neither is taken for a slot to move.
    EXPECT_EQ (UserPatches::migrateSlots (isFactory), 0) << "nothing left to do";
}

TEST_F (Migrations, NothingAlreadyThereIsReplaced)
{
    // A superseded slot of the same name from an earlier run, and a folder where the named preset would go.
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Superseded/slot-01.torvikpreset"), "earlier");
    // With no name this slot belongs in Superseded, where slot-01.torvikpreset already exists. It
    // gets a number, "slot-01 2", so the earlier file survives.
    writeSlot (1, "<SORVANE/>");
    // A folder occupies a name just as a file does. Slot 2 wants "Deep.torvikpreset" and must land
    // in "Deep 2.torvikpreset", with the contents of the folder untouched.
    UserPatches::folder().getChildFile ("Deep.torvikpreset").createDirectory();
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Deep.torvikpreset/keep.txt"), "keep");
    writeSlot (2, "<SORVANE name=\"Deep\"/>");

    UserPatches::migrateSlots (isFactory);
    EXPECT_EQ (UserPatches::folder().getChildFile ("Superseded/slot-01.torvikpreset").loadFileAsString(), "earlier");
    EXPECT_EQ (UserPatches::folder().getChildFile ("Superseded/slot-01 2.torvikpreset").loadFileAsString(),
               "<SORVANE/>");
    EXPECT_TRUE (UserPatches::folder().getChildFile ("Deep.torvikpreset/keep.txt").existsAsFile());
    EXPECT_TRUE (UserPatches::folder().getChildFile ("Deep 2.torvikpreset").existsAsFile());
    EXPECT_FALSE (slot (1).exists());
    EXPECT_FALSE (slot (2).exists());
}
// Opening a pipe that has no writer blocks, and /dev/zero never comes to an end, so a migration
// that simply read what matches its pattern would hang at start. Warm is there to show that the
// odd entries do not keep an ordinary one from being copied.
TEST_F (Migrations, PipesDeviceLinksAndHugeFilesAmongTheOldOnesArePassedOverQuietly)
{
    const auto old = oldFolder ("HAVERIN").getChildFile ("Presets");
    torvik::testing::writeFile (old.getChildFile ("Warm.haverinpreset"), "<SORVANE name=\"Warm\"/>");
    ASSERT_EQ (::mkfifo (old.getChildFile ("Pipe.haverinpreset").getFullPathName().toRawUTF8(), 0644), 0);
    // The file the call is made on is the target, and the argument is the link to create. The
    // link's name matches the preset pattern, so only a look at what it leads to can rule it out.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (old.getChildFile ("Zero.haverinpreset"), true));
    // 1,048,577 bytes, one more than a mebibyte. The content is blanks, so no telling text is
    // needed to have it refused.
    const std::string big ((size_t) (1 << 20) + 1, ' ');
    old.getChildFile ("Huge.haverinpreset").replaceWithData (big.data(), big.size());
    // The skin setting is put to the same test. The name is spelt out here, so it has to stay the
    // file name of settings::skinFile(); otherwise nothing would look at this pipe and the skin
    // checks below would prove nothing.
    ASSERT_EQ (::mkfifo (oldFolder ("HAVERIN").getChildFile ("skin.txt").getFullPathName().toRawUTF8(), 0644), 0);

    juce::StringArray applied;
    UserPatches::migrateOldFolders ([&] (const juce::String& name) { applied.add (name); });
    EXPECT_EQ (torvik::testing::treeBelow (UserPatches::folder()), torvik::testing::sortedPaths ({ "Warm.torvikpreset" }));
    EXPECT_FALSE (settings::skinFile().exists());
    EXPECT_TRUE (applied.isEmpty());
}

//======================================================================================================================
// A first start on a nearly full disk copies only some of the older presets; a later start, with room made, copies the
// rest, and nothing else.

/** The older presets folder and the new presets folder of the child copy below. */
constexpr const char* oldPresetsForChild = "TORVIK_TEST_OLD_PRESETS";
// The child is a separate process and has no access to the parent's fixture, so both paths reach
// it through its environment.
constexpr const char* newPresetsForChild = "TORVIK_TEST_NEW_PRESETS";

/** A file-size limit that the small older presets pass and the large ones do not, as a disk with little room left. */
constexpr rlim_t nearlyFull = 1024;

// A child of the test after it, never run alone: the first start's copy, under the file-size limit.
TEST (MigrationsChild, DISABLED_CopyOnANearlyFullDisk)
{
    const auto* oldPresets = std::getenv (oldPresetsForChild);
    const auto* newPresets = std::getenv (newPresetsForChild);
    ASSERT_TRUE (oldPresets != nullptr && newPresets != nullptr)
        << "run by Migrations.CopiesTheDiskRefusedAreMadeAtALaterStartAndNothingElse";
    // Only finished copies count. Warm and Cold are 22 bytes each and fit below the limit of
    // 1,024; Vast and Wide do not, and are not counted.
    EXPECT_EQ (UserPatches::copyOldPresets (juce::File (oldPresets), juce::File (newPresets),
                                            "*.haverinpreset;*.sorvanepreset"),
               2);
}

// The child calls copyOldPresets directly, so that function itself has to leave behind what the
// later migrateOldFolders needs to know: that the copy is unfinished, and which presets have
// already been made.
TEST_F (Migrations, CopiesTheDiskRefusedAreMadeAtALaterStartAndNothingElse)
{
    const auto old = oldFolder ("HAVERIN").getChildFile ("Presets");
    // 22 bytes of XML and 1,024 blanks give 1,046 bytes, just over the limit. The blanks follow
    // the root element, so the text is still well-formed.
    const auto large = "<SORVANE name=\"Vast\"/>" + juce::String::repeatedString (" ", (int) nearlyFull);
    torvik::testing::writeFile (old.getChildFile ("Warm.haverinpreset"), "<SORVANE name=\"Warm\"/>");
    torvik::testing::writeFile (old.getChildFile ("Cold.sorvanepreset"), "<SORVANE name=\"Cold\"/>");
    torvik::testing::writeFile (old.getChildFile ("Vast.haverinpreset"), large);
    torvik::testing::writeFile (old.getChildFile ("Wide.sorvanepreset"), large);

    torvik::testing::TestChild copy { "MigrationsChild.DISABLED_CopyOnANearlyFullDisk" };
    copy.environment = { { oldPresetsForChild, old.getFullPathName().toStdString() },
                         { newPresetsForChild, UserPatches::folder().getFullPathName().toStdString() } };
    // The limit applies to the child alone. The parent has to write the large files above and
    // complete the copy below without it.
    copy.limits.fileSizeLimit = nearlyFull;
    const auto child = torvik::testing::runTestInChild (copy);
    ASSERT_TRUE (child.passed) << child.failure;

    const auto presets = UserPatches::folder();
    EXPECT_TRUE (presets.getChildFile ("Warm.torvikpreset").existsAsFile());
    EXPECT_TRUE (presets.getChildFile ("Cold.torvikpreset").existsAsFile());
    EXPECT_FALSE (presets.getChildFile ("Vast.torvikpreset").exists());
    EXPECT_FALSE (presets.getChildFile ("Wide.torvikpreset").exists());

    // Before the next start the user deletes a copied preset and saves one of their own under a name still to copy.
    presets.getChildFile ("Warm.torvikpreset").deleteFile();
    torvik::testing::writeFile (presets.getChildFile ("Wide.torvikpreset"), "mine");

    // The presets folder exists by now, which would usually end the migration at once. Here it
    // must go on, and handle each name by its history: Warm was copied before and is not made
    // again, Vast is still due, and Wide is due but its name is taken.
    UserPatches::migrateOldFolders();
    EXPECT_EQ (torvik::testing::treeBelow (presets),
               torvik::testing::sortedPaths ({ "Cold.torvikpreset", "Vast.torvikpreset", "Wide.torvikpreset" }))
        << "the rest is copied, the deleted preset stays deleted, and nothing is left to say the copy is unfinished";
    EXPECT_EQ (presets.getChildFile ("Vast.torvikpreset").loadFileAsString(), large) << "copied byte for byte";
    EXPECT_EQ (presets.getChildFile ("Wide.torvikpreset").loadFileAsString(), "mine") << "the user's own is kept";

    // Finished: as after a first start that copied everything, nothing more is copied.
    torvik::testing::writeFile (old.getChildFile ("New.haverinpreset"), "<SORVANE/>");
    // Removing Vast as well as adding New checks both ways in which a finished copy could start
    // again: neither a deleted preset nor a new old file may bring anything back.
    presets.getChildFile ("Vast.torvikpreset").deleteFile();
    UserPatches::migrateOldFolders();
    EXPECT_EQ (torvik::testing::treeBelow (presets), torvik::testing::sortedPaths ({ "Cold.torvikpreset", "Wide.torvikpreset" }));
}
} // namespace
} // namespace sorvane
