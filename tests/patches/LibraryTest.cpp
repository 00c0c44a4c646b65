/*
 * Tests how the presets folder is scanned into loose presets and packs. Each test lays out small
 * files and manifests under a clean folder, calls scanLibrary once and checks the names, their
 * order and the labels shown. Folders directly below the presets folder become packs when they
 * hold presets of their own; a manifest only supplies the name and author to show.
 */
#include "patches/Library.h"
#include "patches/PackInstall.h"
#include "support/PresetsFolder.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
class LibraryScan : public ::testing::Test
{
protected:
    torvik::testing::ScopedCleanPresets clean;

    static juce::File touch (const juce::String& relativePath)
    {
        return torvik::testing::writeFile (UserPatches::folder().getChildFile (relativePath), "<SORVANE/>");
    }

    // Keeps the order of the files, so comparing the result also checks the sorting.
    static juce::StringArray names (const std::vector<juce::File>& files)
    {
        juce::StringArray list;
        for (const auto& file : files)
            list.add (file.getFileNameWithoutExtension());
        return list;
    }

    static void writeManifest (const juce::String& folder, const juce::String& name, const juce::String& author = {})
    {
        mirrow::presets::writeFolderManifest (UserPatches::folder().getChildFile (folder), {name, author, "", ""});
    }
};

TEST_F (LibraryScan, LoosePresetsSortNaturallyIgnoringCaseWithoutSlotsOrHiddenFiles)
{
    // "Pad 2" comes before "Pad 10" because digits compare as numbers. "slot-01" is left out but
    // "Slot-02" is listed: the slot prefix is matched with its case.
    for (const auto* name : {"Pad 10", "Banana", "Pad 2", "apple", "slot-01", "Slot-02", ".hidden"})
        touch (juce::String (name) + ".torvikpreset");
    touch ("notes.txt");

    const auto contents = mirrow::presets::scanLibrary (UserPatches::library());
    EXPECT_EQ (names (contents.presets), juce::StringArray ({"apple", "Banana", "Pad 2", "Pad 10", "Slot-02"}));
    EXPECT_TRUE (contents.packs.empty());
}

TEST_F (LibraryScan, PacksAreFoldersWithPresetsSortedAndMadeDistinct)
{
    touch ("Zed/a.torvikpreset");
    writeManifest ("Zed", "Dusk", "Ada");
    touch ("Alpha/b.torvikpreset");
    writeManifest ("Alpha", "dusk");
    touch ("No Manifest/c.torvikpreset");
    // From here on no folder counts as a pack: one has a manifest but no preset, one only a slot
    // file, one a hidden name, and one its preset a level too deep.
    touch ("Only Manifest/readme.txt");
    writeManifest ("Only Manifest", "Nothing here");
    touch ("Superseded/slot-01.torvikpreset");
    touch (".Hidden/d.torvikpreset");
    touch ("Deep/Inner/e.torvikpreset");

    const auto contents = mirrow::presets::scanLibrary (UserPatches::library());
    ASSERT_EQ (contents.packs.size(), 3u);

    // "Dusk" and "dusk" sort together; the second in sorted order shows its folder name.
    const auto& first = contents.packs[0];
    const auto& second = contents.packs[1];
    EXPECT_TRUE (first.displayName().equalsIgnoreCase ("Dusk"));
    // Which of the two comes first is left open, so either folder name is accepted for the second.
    EXPECT_TRUE (second.displayName() == "Zed" || second.displayName() == "Alpha");
    EXPECT_NE (first.folder, second.folder);
    EXPECT_EQ (contents.packs[2].displayName(), "No Manifest");
    EXPECT_EQ (contents.packs[2].label(), "No Manifest") << "no author: the name alone";
    EXPECT_EQ (names (contents.packs[2].presets), juce::StringArray ({"c"}));

    // Found by its folder, since its position and its shown name may both vary.
    const auto& zed = first.folder.getFileName() == "Zed" ? first : second;
    EXPECT_EQ (zed.manifest.author, "Ada");
    EXPECT_TRUE (zed.label().endsWith ("  -  by Ada"));
}

TEST_F (LibraryScan, AnOversizedOrBrokenManifestListsUnderTheFolderName)
{
    touch ("Big/a.torvikpreset");
    // The manifest is valid JSON, but the 65536 added blanks take it past 65536 bytes. Were it
    // read, the pack would be called "Huge".
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Big/pack.json"),
                     "{\"pack\": {\"name\": \"Huge\"}}" + juce::String::repeatedString (" ", 65536));
    touch ("Broken/a.torvikpreset");
    // Cut off in the middle, so it does not parse.
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Broken/pack.json"), "{\"pack\": ");
    touch ("Deep/a.torvikpreset");
    // Lists nested 100000 deep could exhaust the stack of a recursive parser. At 200000 bytes the
    // file is also longer than the one in Big.
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Deep/pack.json"),
                     juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000));

    const auto contents = mirrow::presets::scanLibrary (UserPatches::library());
    ASSERT_EQ (contents.packs.size(), 3u);
    // The folder name stands alone, as no author could be read either.
    EXPECT_EQ (contents.packs[0].label(), "Big");
    EXPECT_EQ (contents.packs[1].label(), "Broken");
    EXPECT_EQ (contents.packs[2].label(), "Deep");
}

TEST_F (LibraryScan, NoPresetsFolderGivesEmptyLists)
{
    const auto contents = mirrow::presets::scanLibrary (UserPatches::library());
    EXPECT_TRUE (contents.presets.empty());
    EXPECT_TRUE (contents.packs.empty());
    EXPECT_FALSE (UserPatches::folder().exists()) << "scanning never makes the folder";
}
} // namespace
} // namespace sorvane
