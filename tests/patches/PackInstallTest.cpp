/*
 * Checks that installing a pack yields either one complete new folder inside the presets folder or
 * nothing that shows. The fixture goes through UserPatches::installPack, which starts from a pack
 * file; tests that need a failure, a stop or a kill at a certain preset call
 * mirrow::presets::installPack with a writer of their own. The writer is called for one preset at
 * a time and returns an empty string, or a sentence that ends the install. Around this core the
 * tests cover the cleaning and numbering of names, the manifest, the checking of values, and the
 * removal of folders that killed installs left behind.
 */
#include "patches/PackInstall.h"
#include "patches/UniqueNames.h"
#include "platform/SafeWrite.h"
#include "plugin/SorvaneProcessor.h"
#include "support/PatchTree.h"
#include "support/PresetsFolder.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace sorvane
{
namespace
{
// The tree serves as the description of the parameters when presets are made from patches.
// Installing reads it and must leave its values as they are.
class PackInstall : public ::testing::Test
{
protected:
    torvik::testing::ScopedCleanPresets clean;
    torvik::testing::PatchTree tree;

    // Returns the new pack folder, or an empty juce::File when the install failed; count and error
    // are set in both cases.
    juce::File install (const juce::File& file, int& count, juce::String& error)
    {
        return UserPatches::installPack (file, tree.parameters, count, error);
    }

    // The pack file has the same name each time, so the folder's name can only come from the name
    // inside the pack.
    juce::File installPack (const juce::String& packName, const juce::Array<juce::var>& entries, int& count, juce::String& error)
    {
        return install (torvik::testing::writePackFile ("pack.json", torvik::testing::packObject ("TORVIK", torvik::testing::namedPack (packName), entries)), count, error);
    }

    // Reads the name from the installed manifest, not from the pack that was installed. The two
    // differ once a number has been added.
    static juce::String manifestName (const juce::File& folder)
    {
        return juce::JSON::parse (folder.getChildFile ("pack.json").loadFileAsString())["pack"]["name"].toString();
    }
};

// The three parameters cover a number, a switch given as text, and a week, which is written only
// when the patch has one. The preset is then loaded into a second tree, so the values are checked
// by the way a musician would get them back.
TEST_F (PackInstall, APackBecomesAFolderOfPresetsWithItsManifest)
{
    auto* params = new juce::DynamicObject();
    params->setProperty ("gravity", 0.25);
    params->setProperty ("moonOn", "On");
    params->setProperty ("week", 3);

    auto* pack = new juce::DynamicObject();
    pack->setProperty ("name", "Dusk");
    pack->setProperty ("author", "Ada");

    int count = -1;
    // A sentence from an earlier failure must not survive a success, so the install has to clear
    // what the caller passes in. The -1 above does the same job for the count.
    juce::String error = "stale";
    const auto folder = install (torvik::testing::writePackFile ("dusk.json", torvik::testing::packObject ("TORVIK", juce::var (pack),
                                                                                      { torvik::testing::packEntry ("Low Sun", juce::var (params)) })),
                                 count, error);
    ASSERT_NE (folder, juce::File());
    EXPECT_EQ (error, "");
    EXPECT_EQ (count, 1);
    EXPECT_EQ (folder, UserPatches::folder().getChildFile ("Dusk"));
    EXPECT_EQ (torvik::testing::treeBelow (folder), torvik::testing::sortedPaths ({ "Low Sun.torvikpreset", "pack.json" }));

    const auto manifestText = folder.getChildFile ("pack.json").loadFileAsString();
    const auto manifest = juce::JSON::parse (manifestText);
    EXPECT_EQ (manifest["format"].toString(), "wendmark-pack-folder");
    EXPECT_EQ ((int) manifest["version"], 1);
    EXPECT_EQ (manifest["pack"]["name"].toString(), "Dusk");
    EXPECT_EQ (manifest["pack"]["author"].toString(), "Ada");
    EXPECT_FALSE (manifestText.replace ("\r\n", "").containsChar ('\n'));

    const auto preset = juce::parseXML (folder.getChildFile ("Low Sun.torvikpreset"));
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("name"), "Low Sun");
    EXPECT_EQ (preset->getStringAttribute ("fileBarChoices"), "6");

    torvik::testing::PatchTree loaded;
    ASSERT_TRUE (UserPatches::loadPreset (folder.getChildFile ("Low Sun.torvikpreset"), loaded.parameters));
    EXPECT_NEAR (loaded.real ("gravity"), 0.25f, 1.0e-6f);
    EXPECT_EQ (loaded.real ("moonOn"), 1.0f);
    EXPECT_EQ (loaded.real ("week"), 3.0f);
    // Compared with a newly made tree: the 0.25 of the patch must have gone into the file and not
    // into the tree handed to the installer.
    EXPECT_EQ (tree.real ("gravity"), torvik::testing::PatchTree().real ("gravity")) << "the tree is only read";
}

// The number goes into the manifest as well as into the folder name. Otherwise two packs would
// show the same name for different folders.
TEST_F (PackInstall, InstallingTwiceGivesANumberedFolderAndName)
{
    int count = 0;
    juce::String error;
    const auto first = installPack ("Dusk", { torvik::testing::packEntry ("A") }, count, error);
    const auto second = installPack ("Dusk", { torvik::testing::packEntry ("A") }, count, error);
    EXPECT_EQ (first.getFileName(), "Dusk");
    EXPECT_EQ (second.getFileName(), "Dusk 2");
    EXPECT_EQ (manifestName (first), "Dusk");
    EXPECT_EQ (manifestName (second), "Dusk 2");
}

// The names are handed out in order. "Pad" and "Pad 2" are taken as they come; "pad" equals "Pad"
// when case is ignored, and 2 is gone, so it becomes "pad 3" in its own spelling. The two entries
// without a name become "untitled" and "untitled 2", and the number 7 is used as the text "7".
TEST_F (PackInstall, DuplicateAndMissingPatchNames)
{
    int count = 0;
    juce::String error;
    const auto folder = installPack ("Names", { torvik::testing::packEntry ("Pad"), torvik::testing::packEntry ("Pad 2"), torvik::testing::packEntry ("pad"),
                                                torvik::testing::packEntry ({}), torvik::testing::packEntry ({}), torvik::testing::packEntry (7) },
                                     count, error);
    ASSERT_NE (folder, juce::File());
    EXPECT_EQ (count, 6);
    EXPECT_EQ (torvik::testing::treeBelow (folder), torvik::testing::sortedPaths ({ "7.torvikpreset", "pack.json", "Pad 2.torvikpreset", "pad 3.torvikpreset",
                                                              "Pad.torvikpreset", "untitled 2.torvikpreset", "untitled.torvikpreset" }));
    const auto third = juce::parseXML (folder.getChildFile ("pad 3.torvikpreset"));
    EXPECT_EQ (third->getStringAttribute ("name"), "pad 3") << "the name attribute carries the number";
}

// A bank has no manifest, so both the folder and the installed manifest take the name from
// "Winter.json". The category stays behind: its text must not appear in the preset file at all.
TEST_F (PackInstall, ABankInstallsUnderItsFileNameWithoutCategories)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", "Glass Bell");
    entry->setProperty ("category", "KY");
    // An empty object is enough for the entry to count as a patch; without it the reader would
    // drop the entry.
    entry->setProperty ("parameters", juce::var (new juce::DynamicObject()));

    auto* bank = new juce::DynamicObject();
    bank->setProperty ("format", "sorvane-bank");
    bank->setProperty ("version", 1);
    bank->setProperty ("patches", juce::var (juce::Array<juce::var> { juce::var (entry) }));

    int count = 0;
    juce::String error;
    const auto folder = install (torvik::testing::writePackFile ("Winter.json", juce::var (bank)), count, error);
    ASSERT_NE (folder, juce::File());
    EXPECT_EQ (folder.getFileName(), "Winter");
    EXPECT_EQ (manifestName (folder), "Winter");
    EXPECT_FALSE (folder.getChildFile ("Glass Bell.torvikpreset").loadFileAsString().contains ("KY"));
}

TEST_F (PackInstall, ReadErrorsReachTheCallerAndNothingIsMade)
{
    // Starts at 5 to show that a failed install sets the count to 0 and does not just leave it
    // alone.
    int count = 5;
    juce::String error;
    const auto folder = install (torvik::testing::writeFile (torvik::testing::ScopedCleanPresets::scratch().getChildFile ("x.json"), "42"), count, error);
    EXPECT_EQ (folder, juce::File());
    EXPECT_EQ (count, 0);
    EXPECT_EQ (error, "That file is not a pack.");
    // The file is judged before anything is created, so even the presets folder is still missing.
    EXPECT_FALSE (UserPatches::folder().exists());
}

TEST_F (PackInstall, WhenNoPresetCanBeWrittenTheFolderGoesAndTheErrorSaysWhy)
{
    const auto presets = UserPatches::folder();
    presets.createDirectory();

    // Built by hand to reach the installer without a file. ok has to be set here, as no reader has
    // done it.
    mirrow::presets::PackFile pack;
    pack.ok = true;
    pack.manifest.name = "Dusk";
    pack.patches.add (torvik::testing::packEntry ("A"));

    int count = -1;
    juce::String error;
    const auto folder = mirrow::presets::installPack (presets, pack, ".torvikpreset",
                                                      [] (const juce::var&, const juce::File&) { return juce::String ("The disk is full."); },
                                                      count, &error);
    EXPECT_EQ (folder, juce::File());
    EXPECT_EQ (count, 0);
    // The writer's sentence becomes the second half of another one, so its first letter is made
    // small: "The disk is full." turns into "the disk is full."
    EXPECT_EQ (error, "The pack could not be installed: the disk is full.");
    EXPECT_TRUE (torvik::testing::treeBelow (presets).isEmpty());
}

// The entry holds values that do not fit as they are. They are turned into a preset, written out
// and loaded again, so the outcome is seen in a tree and not only in the XML.
TEST_F (PackInstall, ValueTextsAndNumbersAreCheckedAgainstTheParameter)
{
    auto* params = new juce::DynamicObject();
    params->setProperty ("moonOn", "  on ");
    params->setProperty ("wave", "no such wave");
    params->setProperty ("gravity", 7.5);
    params->setProperty ("level", true);
    params->setProperty ("orbit", juce::var());

    const auto root = UserPatches::varToPreset (torvik::testing::packEntry ("X", juce::var (params)), "X", tree.parameters);
    torvik::testing::PatchTree loaded;
    // orbit is set before loading. If the null had been written as some default, loading would
    // replace this 1; as it is still there afterwards, the preset holds no orbit.
    loaded.setReal ("orbit", 1.0f);
    const auto file = torvik::testing::writeFile (torvik::testing::ScopedCleanPresets::scratch().getChildFile ("x.torvikpreset"), root->toString());
    ASSERT_TRUE (UserPatches::loadPreset (file, loaded.parameters));

    const torvik::testing::PatchTree defaults;
    EXPECT_EQ (loaded.real ("moonOn"), 1.0f) << "texts match ignoring case and blanks";
    EXPECT_EQ (loaded.real ("wave"), defaults.real ("wave")) << "an unknown text gives the default";
    // 7.5 is not rejected but moved to the nearest end of the range, 1. A value of the wrong kind,
    // such as a boolean, falls back to the default instead.
    EXPECT_EQ (loaded.real ("gravity"), 1.0f) << "numbers are snapped into the range";
    EXPECT_EQ (loaded.real ("level"), defaults.real ("level")) << "a boolean gives the default";
    EXPECT_EQ (loaded.real ("orbit"), 1.0f) << "a null orbit is not written";
    // Counts the elements written, one short of the full set because the null orbit is left out.
    // Adding a parameter changes this number.
    EXPECT_EQ (root->getNumChildElements(), 107);
}

//======================================================================================================================
// Packs come from strangers: whatever they call themselves or their patches, everything lands inside one new folder
// of the presets folder under a clean, visible name.

struct HostileCase
{
    // The label shown on failure. The two names after it go into the pack, and the last two are
    // the folder and file expected to come out of it.
    const char* what;
    juce::String packName;
    juce::String patchName;
    juce::String folderName;
    juce::String fileName;
};

TEST_F (PackInstall, HostileNamesStayInsideTheirOwnFolder)
{
    // A character below the blank and the delete character, which lies above the printable ones. A
    // check for low codes alone would miss the second.
    const auto control = juce::String::charToString (0x01) + juce::String::charToString (0x7f);
    // Slashes, backslashes, colons and "~" are dropped, then dots and blanks in front:
    // "../../../evil" shrinks to "evil", while the inner dot of "etccron.d" stays. If nothing is
    // left, the folder is called "Pack" and the preset "untitled". The names favourites.txt and
    // Superseded are reserved for folders in any case and get a 2 even when nothing of that name
    // exists; presets may use them, since the extension keeps them apart. Long names are cut to 64
    // characters for a folder and 128 for a preset before its extension.
    const HostileCase cases[] = {
        { "climbing out", "../../../evil", "../../outside", "evil", "outside.torvikpreset" },
        { "an absolute path", "/etc/cron.d", "/tmp/x", "etccron.d", "tmpx.torvikpreset" },
        { "the home folder", "~", "~/.bashrc", "Pack", "bashrc.torvikpreset" },
        { "home-relative", "~root", "~user", "root", "user.torvikpreset" },
        { "a Windows path", "C:\\Windows\\System32", "..\\..\\boot.ini", "CWindowsSystem32", "boot.ini.torvikpreset" },
        { "dots only", "....", "..", "Pack", "untitled.torvikpreset" },
        { "hidden names", ".hidden", ".profile", "hidden", "profile.torvikpreset" },
        { "blanks and dots in front", " . . Dusk", "  . Pad", "Dusk", "Pad.torvikpreset" },
        { "control characters", "Da" + control + "rk\nPack", "Lo\tw" + control, "Dark Pack", "Low.torvikpreset" },
        { "the favourites file", "favourites.txt", "favourites.txt", "favourites.txt 2", "favourites.txt.torvikpreset" },
        { "the migration folder", "Superseded", "Superseded", "Superseded 2", "Superseded.torvikpreset" },
        { "the migration folder in capitals", "SUPERSEDED", "x", "SUPERSEDED 2", "x.torvikpreset" },
        { "the manifest's own name", "pack.json", "pack", "pack.json", "pack.torvikpreset" },
        { "a large number", "FACTORY 999999999", "Pad 2147483647", "FACTORY 999999999", "Pad 2147483647.torvikpreset" },
        { "an overlong name", juce::String::repeatedString ("n", 300), juce::String::repeatedString ("p", 300),
          juce::String::repeatedString ("n", 64), juce::String::repeatedString ("p", 128) + ".torvikpreset" },
    };

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row needs an empty presets folder. "~" and "...." both end up as "Pack", so without
        // this the later one would be installed as "Pack 2" and the row would fail.
        torvik::testing::ScopedCleanPresets::clear();
        const auto packFile = torvik::testing::writePackFile ("pack.json", torvik::testing::packObject ("TORVIK", torvik::testing::namedPack (c.packName),
                                                                                  { torvik::testing::packEntry (c.patchName) }));
        // Taken after the pack file has been written, so that file is not mistaken for something
        // the install made.
        const auto homeBefore = torvik::testing::treeBelow (home);

        int count = 0;
        juce::String error;
        const auto folder = install (packFile, count, error);
        ASSERT_NE (folder, juce::File()) << error;
        EXPECT_EQ (count, 1);
        EXPECT_EQ (folder.getParentDirectory(), UserPatches::folder());
        EXPECT_EQ (folder.getFileName(), c.folderName);
        EXPECT_EQ (torvik::testing::treeBelow (folder), torvik::testing::sortedPaths ({ c.fileName, "pack.json" }));
        EXPECT_FALSE (UserPatches::favouritesFile().exists());

        // Nothing anywhere else in the (temporary) home folder changed but the new pack folder and its files.
        auto homeAfter = torvik::testing::treeBelow (home);
        // Taking away the paths that were there before leaves the new ones, which are then judged
        // one by one.
        for (const auto& path : homeBefore)
            homeAfter.removeString (path);
        const auto presets = UserPatches::folder();
        for (const auto& path : homeAfter)
        {
            const auto made = home.getChildFile (path);
            // Besides the presets folder and what is in it, the folders leading to it are allowed,
            // because the install may have to create them on the way.
            EXPECT_TRUE (made.isAChildOf (presets) || made == presets || presets.isAChildOf (made)) << path;
        }

        const auto manifest = juce::JSON::parse (folder.getChildFile ("pack.json").loadFileAsString())["pack"]["name"].toString();
        // The manifest keeps a name of its own, so a clean folder name does not prove that this
        // one is clean too. A line break in it would spread over several lines wherever it is
        // shown.
        EXPECT_FALSE (manifest.containsAnyOf ("\r\n\t")) << "manifest names are single lines";
    }
}

// "Superseded" is refused because it is reserved, and "Superseded 2" because it is on the disk, so
// the search has to go on to 3. The manifest follows the folder here as well.
TEST_F (PackInstall, ReservedAndNumberedFoldersStayFreeWhenTaken)
{
    int count = 0;
    juce::String error;
    UserPatches::folder().getChildFile ("Superseded 2").createDirectory();
    const auto folder = installPack ("Superseded", { torvik::testing::packEntry ("A") }, count, error);
    EXPECT_EQ (folder.getFileName(), "Superseded 3");
    EXPECT_EQ (manifestName (folder), "Superseded 3");
}

TEST_F (PackInstall, AThousandPatchesOfOneNameGetNumbersInOnePass)
{
    juce::Array<juce::var> entries;
    // "Pad/" loses its slash and becomes "Pad", so the 1,024 patches want one and the same name.
    // Names must be compared after cleaning; before it, half of them would look different from the
    // others.
    for (int i = 0; i < mirrow::presets::maxPackPatches; ++i)
        entries.add (torvik::testing::packEntry (i % 2 == 0 ? "Pad" : "Pad/"));

    int count = 0;
    juce::String error;
    const auto folder = installPack ("Many", entries, count, error);
    ASSERT_NE (folder, juce::File());
    EXPECT_EQ (count, 1024);
    EXPECT_TRUE (folder.getChildFile ("Pad.torvikpreset").existsAsFile());
    // The first patch keeps the plain name and the second gets 2, so the last of 1,024 has the
    // number 1024, with no gap and none beyond it. Trying the numbers from 2 upwards again for
    // each patch would take about half a million attempts.
    EXPECT_TRUE (folder.getChildFile ("Pad 1024.torvikpreset").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Pad 1025.torvikpreset").exists());
}

// Given an empty juce::File, the names come only from the list and from earlier claims. "A" and
// then "A 2" are taken as asked, so the following "a" has to skip 2 and becomes "a 3", and the
// next "A" becomes "A 4". Each result keeps the spelling that was asked for.
TEST (UniqueNames, EachNumberIsHandedOutOnceAndCaseCountsAsTheSame)
{
    mirrow::presets::UniqueNames names (juce::File(), { "Taken.x" });
    EXPECT_EQ (names.claim ("taken", ".x"), "taken 2.x");
    EXPECT_EQ (names.claim ("A", ".x"), "A.x");
    EXPECT_EQ (names.claim ("A 2", ".x"), "A 2.x");
    EXPECT_EQ (names.claim ("a", ".x"), "a 3.x");
    EXPECT_EQ (names.claim ("A", ".x"), "A 4.x");
    // A claimed name counts as used from then on, also when only the extension differs in case.
    EXPECT_TRUE (names.isUsed ("a 4.X"));
}

// Blanks and dots go from the front and blanks from the end, separators go from the middle, and a
// name of which nothing remains becomes "Pack".
TEST (PackFolderName, CleansToAVisibleName)
{
    EXPECT_EQ (mirrow::presets::packFolderName ("  ..Dusk  "), "Dusk");
    EXPECT_EQ (mirrow::presets::packFolderName ("A/B:C"), "ABC");
    EXPECT_EQ (mirrow::presets::packFolderName ("   "), "Pack");
}
TEST_F (PackInstall, APresetThatCannotBeWrittenEndsTheInstallWithNothingLeftBehind)
{
    const auto presets = UserPatches::folder();
    presets.createDirectory();

    mirrow::presets::PackFile pack;
    pack.ok = true;
    pack.manifest.name = "Dusk";
    for (const auto* name : { "A", "B", "C" })
        pack.patches.add (torvik::testing::packEntry (name));

    // The second write fails, as on a disk that fills up part-way.
    int calls = 0;
    // The first call leaves a real file behind, so there is something to clean up when the second
    // one fails. A writer that only reported errors could not show whether finished presets are
    // removed.
    const auto writer = [&calls] (const juce::var&, const juce::File& target)
    {
        if (++calls == 2)
            return juce::String ("The disk is full.");
        target.replaceWithText ("x");
        return juce::String();
    };

    int count = -1;
    juce::String error;
    const auto folder = mirrow::presets::installPack (presets, pack, ".torvikpreset", writer, count, &error);
    EXPECT_EQ (folder, juce::File());
    EXPECT_EQ (count, 0);
    // Two calls for three patches: the install ends at the first failure and does not try C.
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (error, "The pack could not be installed: the disk is full.");
    EXPECT_TRUE (torvik::testing::treeBelow (presets).isEmpty());
}

//======================================================================================================================
// An install that fails or is stopped part-way, with the presets written as the library writes them (each left for the
// one sync at the end), leaves nothing: no folder, no hidden folder, no name taken.

/** A pack of maxPackPatches presets named "Pad 0" ... */
mirrow::presets::PackFile bigPack (const juce::String& name)
{
    mirrow::presets::PackFile pack;
    pack.ok = true;
    pack.manifest.name = name;
    // The names run from "Pad 0" to "Pad 1023" and are all different, so numbering plays no part
    // in these tests.
    for (int i = 0; i < mirrow::presets::maxPackPatches; ++i)
        pack.patches.add (torvik::testing::packEntry ("Pad " + juce::String (i)));
    return pack;
}

TEST_F (PackInstall, AWriteThatFailsHalfwayLeavesNothing)
{
    const auto presets = UserPatches::folder();
    presets.createDirectory();

    // The 500th preset's place is taken by a folder, so the real write of it fails as on a disk that refuses it.
    int calls = 0;
    // The folder is put in place just before the write, and the error then comes from
    // writeFileSafely itself. This checks the sentence and the clean-up with a genuine failure
    // instead of an invented one.
    const auto writer = [&calls] (const juce::var&, const juce::File& target)
    {
        if (++calls == 500)
            target.createDirectory();
        // The 10 is the length of "<SORVANE/>" in bytes and has to be changed together with the
        // text.
        return writeFileSafely (target, "<SORVANE/>", 10, Durability::later);
    };

    int count = -1;
    juce::String error;
    const auto folder = mirrow::presets::installPack (presets, bigPack ("Half"), ".torvikpreset", writer, count, &error);
    EXPECT_EQ (folder, juce::File());
    EXPECT_EQ (count, 0);
    // 499 presets were written before the failing call, and none was attempted after it.
    EXPECT_EQ (calls, 500);
    EXPECT_EQ (error, "The pack could not be installed: something that is not an ordinary file is in the way.");
    EXPECT_TRUE (torvik::testing::treeBelow (presets).isEmpty());
}

TEST_F (PackInstall, AnInstallStoppedPartWayLeavesNothingAndCountsWhatItDid)
{
    const auto presets = UserPatches::folder();
    presets.createDirectory();

    FileWorker::Progress progress;
    int calls = 0;
    // The stop is asked for inside the 500th call, but that call still writes its preset. The
    // request takes effect before the next one, which is why both the calls and the finished
    // presets come to 500.
    const auto writer = [&] (const juce::var&, const juce::File& target)
    {
        if (++calls == 500)
            progress.requestStop();
        return writeFileSafely (target, "<SORVANE/>", 10, Durability::later);
    };

    int count = -1;
    juce::String error;
    const auto folder = mirrow::presets::installPack (presets, bigPack ("Stopped"), ".torvikpreset", writer, count,
                                                      &error, {}, &progress);
    EXPECT_EQ (folder, juce::File());
    EXPECT_EQ (count, 0);
    EXPECT_EQ (calls, 500) << "no preset is written after the stop";
    // The total covers the whole pack although the install ended early, so a progress display
    // keeps its scale after a stop.
    EXPECT_EQ (progress.total(), mirrow::presets::maxPackPatches);
    EXPECT_EQ (progress.done(), 500);
    EXPECT_EQ (error, juce::String (mirrow::presets::cancelledInstallSentence));
    EXPECT_TRUE (torvik::testing::treeBelow (presets).isEmpty());

    // Not stopped, the same install counts every preset and lands whole under the name the stopped one left free.
    FileWorker::Progress whole;
    // Uses a Progress of its own, because the first one still carries the request to stop.
    const auto installed = mirrow::presets::installPack (
        presets, bigPack ("Stopped"), ".torvikpreset",
        [] (const juce::var&, const juce::File& target) { return writeFileSafely (target, "<SORVANE/>", 10, Durability::later); },
        count, &error, {}, &whole);
    // "Stopped 2" here would mean that the first attempt had left its name taken.
    EXPECT_EQ (installed.getFileName(), "Stopped") << error;
    EXPECT_EQ (count, mirrow::presets::maxPackPatches);
    EXPECT_EQ (whole.done(), mirrow::presets::maxPackPatches);
    // One more than the number of patches, for pack.json.
    EXPECT_EQ (torvik::testing::treeBelow (installed).size(), mirrow::presets::maxPackPatches + 1);
}

//======================================================================================================================
// An install the system ends part-way (the host is killed, the machine goes down) must leave nothing that lists as a
// pack, and its name must stay free for the next install.

/** The presets folder that the child install below writes into. */
constexpr const char* killedInstallFolder = "TORVIK_TEST_KILLED_INSTALL_FOLDER";

// A child of the test after it, never run alone: installs a pack of 1,024 patches into the given presets folder and is
// killed by the system after the 500th preset is written.
TEST (PackInstallChild, DISABLED_KilledPartWay)
{
    // getenv returns null when the variable is not set, which is the case when someone runs this
    // test by itself.
    const auto* presets = std::getenv (killedInstallFolder);
    ASSERT_NE (presets, nullptr) << "run by PackInstall.AnInstallKilledPartWayLeavesNothingListedAndItsNameFree";

    mirrow::presets::PackFile pack;
    pack.ok = true;
    // The parent installs a pack of this same name afterwards to show that it is still free, so
    // the two have to agree.
    pack.manifest.name = "Big Pack";
    for (int i = 0; i < mirrow::presets::maxPackPatches; ++i)
        pack.patches.add (torvik::testing::packEntry ("Pad " + juce::String (i)));

    int written = 0;
    // Only successful writes are counted, so 500 presets are complete when the kill comes. An
    // error is passed on and ends the install, which leads to the failure message at the end
    // instead of a kill.
    const auto writer = [&written] (const juce::var&, const juce::File& target)
    {
        if (const auto why = writeTextSafely (target, "<SORVANE/>"); why.isNotEmpty())
            return why;
        // SIGKILL cannot be caught: no destructor and no clean-up code runs after it. What the
        // install leaves at this point is what a crash of the host would leave.
        if (++written == 500)
            ::kill (::getpid(), SIGKILL);
        return juce::String();
    };

    int count = 0;
    mirrow::presets::installPack (juce::File (presets), pack, ".torvikpreset", writer, count);
    // Reached only when the kill did not happen, for instance because a write failed. The parent
    // then sees a child that ended without the signal.
    FAIL() << "the install ran to its end";
}

// The clean-up cannot be left to the process that died. First the scan must pass over the
// unfinished folder, then the next install must remove it and still get the plain name.
TEST_F (PackInstall, AnInstallKilledPartWayLeavesNothingListedAndItsNameFree)
{
    const auto presets = UserPatches::folder();
    ASSERT_TRUE (presets.createDirectory());

    torvik::testing::TestChild install { "PackInstallChild.DISABLED_KilledPartWay" };
    install.environment = { { killedInstallFolder, presets.getFullPathName().toStdString() } };
    const auto child = torvik::testing::runTestInChild (install);
    // The child is meant to die, so whether it passed is not asked. It has to have started, to
    // have ended before the time limit, and to have ended by this very signal; otherwise the rest
    // would check a different situation.
    ASSERT_TRUE (child.ran) << child.failure;
    ASSERT_FALSE (child.timedOut) << child.failure;
    ASSERT_EQ (child.signal, SIGKILL) << child.failure;
    // Without this, a child that wrote nothing would satisfy the empty listing below. At least
    // 500, because the tree also counts the folder around the presets.
    ASSERT_GE (torvik::testing::treeBelow (presets).size(), 500) << "the presets written before the kill are on the disk";

    const auto contents = mirrow::presets::scanLibrary (UserPatches::library());
    EXPECT_TRUE (contents.packs.empty()) << "a pack that was not finished is not listed";
    EXPECT_TRUE (contents.presets.empty());

    int count = 0;
    juce::String error;
    // A single patch is enough: the name and the clean-up do not depend on the size of the pack.
    const auto folder = installPack ("Big Pack", { torvik::testing::packEntry ("A") }, count, error);
    EXPECT_EQ (folder.getFileName(), "Big Pack") << error;
    EXPECT_EQ (manifestName (folder), "Big Pack");
    // The whole tree is compared, so hidden remains of the child's install would show up here even
    // though the library scan does not list them.
    EXPECT_EQ (torvik::testing::treeBelow (presets),
               torvik::testing::sortedPaths ({ "Big Pack", "Big Pack/A.torvikpreset", "Big Pack/pack.json" }))
        << "what the killed install left is cleaned away";
}

TEST_F (PackInstall, WhatKilledInstallsLeftIsCleanedAwayAtTheNextInstallOrStart)
{
    const auto presets = UserPatches::folder();
    // The test's own process is certain to be running, so a folder carrying its id must be treated
    // as an install still under way.
    const auto ownProcess = juce::String ((int) ::getpid());

    // A process id above the system's highest (4,194,304) belongs to no running process.
    struct Leftover
    {
        juce::String name;
        // Whether the folder should be gone after the clean-up; the last check in the loop
        // compares exactly this.
        bool removed;
    };
    // A folder is removed only when its name reads ".installing-", a process id, "-" and
    // hexadecimal digits, and no process with that id is running. The rows after the two running
    // processes each break one part of the pattern: no second part, letters that are not
    // hexadecimal, an id of 0, no id, another name, and no dot in front. Deleting is final, so a
    // name that does not match in full has to be left alone.
    const Leftover leftovers[] = {
        { ".installing-999999999-00ff", true },
        { ".installing-999999999-0123456789abcdef", true },
        { ".installing-" + ownProcess + "-00ff", false }, // still being written, as far as anyone can tell
        { ".installing-1-00ff", false },                   // the system's first process runs while the system does
        { ".installing-999999999", false },
        { ".installing-999999999-XYZ", false },
        { ".installing-0-00ff", false },
        { ".installing--00ff", false },
        { ".hidden", false },
        { "installing-999999999-00ff", false },
    };

    // The same leftovers are planted afresh for both occasions, since the first round removes some
    // of them.
    for (const bool atStart : { false, true })
    {
        SCOPED_TRACE (atStart ? "at start" : "at an install");
        torvik::testing::ScopedCleanPresets::clear();
        // Each folder gets a preset inside, so a removal that works only on empty folders would be
        // noticed.
        for (const auto& leftover : leftovers)
            torvik::testing::writeFile (presets.getChildFile (leftover.name).getChildFile ("Pad.torvikpreset"), "<SORVANE/>");

        if (atStart)
        {
            // Constructing the processor stands for a start of the plugin. It is destroyed at the
            // end of this block, so the clean-up has to be done by then, before the folders are
            // checked.
            SorvaneProcessor processor;
        }
        else
        {
            int count = 0;
            juce::String error;
            ASSERT_NE (installPack ("Dusk", { torvik::testing::packEntry ("A") }, count, error), juce::File()) << error;
            // Takes away what the install itself made, so that only the planted folders are left
            // in this round.
            presets.getChildFile ("Dusk").deleteRecursively();
        }

        for (const auto& leftover : leftovers)
            EXPECT_EQ (presets.getChildFile (leftover.name).exists(), ! leftover.removed) << leftover.name;
    }
}
} // namespace
} // namespace sorvane
