/*
 * Checks how pack files are read and written. readPack turns a JSON file into a manifest and a
 * list of patches, or into an error sentence and no patches, and the first half of the tests
 * covers its limits, its messages and the formats it accepts. The second half saves presets to
 * disk, lets UserPatches::exportPack gather them into one file, and mostly reads that file back
 * with readPack, so the two directions are checked against each other. Expected sentences are
 * compared in full, which makes their wording part of what is fixed here.
 */
#include "patches/Library.h"
#include "patches/PackFile.h"
#include "support/PatchTree.h"
#include "support/PresetsFolder.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using mirrow::presets::readPack;

// The product names a pack may carry, matched ignoring case. The kinds below are formats accepted
// without a product, and they are compared exactly.
const juce::StringArray products { "TORVIK", "HAVERIN", "SORVANE" };
const juce::StringArray kinds { "sorvane-bank" };

// The fixture also provides the scratch folder, in which the pack files are placed apart from the
// presets folder.
class PackFiles : public ::testing::Test
{
protected:
    torvik::testing::ScopedCleanPresets clean;
};

TEST_F (PackFiles, MessagesForFilesThatAreNoUsablePack)
{
    const juce::Array<juce::var> onePatch { torvik::testing::packEntry ("A") };

    struct Case
    {
        // Shown by SCOPED_TRACE when a check fails, since the rows share one loop and would
        // otherwise look alike.
        const char* what;
        juce::String text;
        juce::String error;
    };
    // The rows also fix the order of the checks: format, then product, then patches. The pack for
    // KELDA has an empty patch list, yet the complaint is about the product. Line breaks in a
    // product become blanks before it is quoted, so "KEL\nDA" reads "KEL DA", and a product of
    // nothing but breaks counts as none. An array under "parameters" is not an object, so such an
    // entry is no patch. The 5,000 nested brackets would cost a recursive parser a stack frame for
    // each level.
    const Case cases[] = {
        { "a number at the root", "42", "That file is not a pack." },
        { "not JSON", "<SORVANE/>", "That file is not a pack." },
        { "empty", "", "That file is not a pack." },
        { "another format", R"({"format": "sorvane-patch", "patches": []})", "That file is not a TORVIK pack." },
        { "a kind compared case-sensitively", R"({"format": "SORVANE-BANK", "patches": []})", "That file is not a TORVIK pack." },
        { "another product", R"({"format": "wendmark-pack", "product": "KELDA", "patches": []})",
          "That pack is for KELDA, not TORVIK." },
        { "no product", R"({"format": "wendmark-pack", "patches": []})",
          "That pack is for another instrument, not TORVIK." },
        { "a product made of line breaks", "{\"format\": \"wendmark-pack\", \"product\": \"\\n\\r\\t\"}",
          "That pack is for another instrument, not TORVIK." },
        { "a product over several lines", "{\"format\": \"wendmark-pack\", \"product\": \"KEL\\nDA\"}",
          "That pack is for KEL DA, not TORVIK." },
        { "no patches list", R"({"format": "wendmark-pack", "product": "TORVIK"})", "That pack holds no patches." },
        { "entries without a parameters object",
          R"({"format": "wendmark-pack", "product": "TORVIK", "patches": [{"name": "A"}, {"parameters": []}, 3]})",
          "That pack holds no patches." },
        { "nested deeper than any pack", juce::String::repeatedString ("[", 5000) + juce::String::repeatedString ("]", 5000),
          "That file is not a pack." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row overwrites the same file, so nothing depends on what an earlier row left.
        const auto file = torvik::testing::writeFile (torvik::testing::ScopedCleanPresets::scratch().getChildFile ("case.json"), c.text);
        const auto pack = readPack (file, products, kinds);
        EXPECT_FALSE (pack.ok);
        EXPECT_EQ (pack.error, c.error);
        EXPECT_TRUE (pack.patches.isEmpty());
    }

    // A file that cannot be read gets another sentence than one that was read and is no pack. The
    // scratch folder exists by now because the loop wrote into it, so the second check really
    // meets a folder and not a missing path.
    const auto missing = readPack (torvik::testing::ScopedCleanPresets::scratch().getChildFile ("missing.json"), products, kinds);
    EXPECT_EQ (missing.error, "That file could not be read.");
    EXPECT_EQ (readPack (torvik::testing::ScopedCleanPresets::scratch(), products, kinds).error, "That file could not be read.")
        << "a folder is no file";
}

TEST_F (PackFiles, SixteenMebibytesAreReadOneByteMoreIsNot)
{
    const juce::String head = R"({"format": "wendmark-pack", "product": "TORVIK", "patches": [{"name": "A", "parameters": {}}]})";
    // Blanks after the closing brace change the size and nothing in the meaning, so the two files
    // differ only in length. The head is plain ASCII, which is why its length in characters can be
    // subtracted from a size in bytes.
    const auto padded = [&] (juce::int64 size) { return head + juce::String::repeatedString (" ", (int) (size - head.length())); };

    const auto atLimit = torvik::testing::writeFile (torvik::testing::ScopedCleanPresets::scratch().getChildFile ("limit.json"), padded (mirrow::presets::maxPackBytes));
    // Makes sure the file is exactly at the limit. One byte added or lost while writing would move
    // the test off the boundary without anyone noticing.
    ASSERT_EQ (atLimit.getSize(), mirrow::presets::maxPackBytes);
    EXPECT_TRUE (readPack (atLimit, products, kinds).ok);

    const auto over = torvik::testing::writeFile (torvik::testing::ScopedCleanPresets::scratch().getChildFile ("over.json"), padded (mirrow::presets::maxPackBytes + 1));
    const auto pack = readPack (over, products, kinds);
    EXPECT_FALSE (pack.ok);
    // An oversized file gets the same sentence as a missing one, and not "is not a pack": its size
    // is refused before its content is judged.
    EXPECT_EQ (pack.error, "That file could not be read.");
}

// The loop runs to maxPackPatches while the checks use the literal 1,024, so changing the constant
// makes this test fail. The error sentence contains the number as text and has to change with it.
TEST_F (PackFiles, AtMost1024PatchesAreAccepted)
{
    juce::Array<juce::var> entries;
    for (int i = 0; i < mirrow::presets::maxPackPatches; ++i)
        entries.add (torvik::testing::packEntry ("P"));

    const auto full = readPack (torvik::testing::writePackFile ("full.json", torvik::testing::packObject ("TORVIK", torvik::testing::namedPack ("Full"), entries)), products, kinds);
    EXPECT_TRUE (full.ok);
    EXPECT_EQ (full.patches.size(), 1024);

    // One patch too many refuses the pack as a whole; it is not cut down to the first 1,024.
    entries.add (torvik::testing::packEntry ("P"));
    const auto over = readPack (torvik::testing::writePackFile ("over.json", torvik::testing::packObject ("TORVIK", torvik::testing::namedPack ("Over"), entries)), products, kinds);
    EXPECT_FALSE (over.ok);
    EXPECT_EQ (over.error, "That pack holds more than 1,024 patches.");
}

TEST_F (PackFiles, ProductsMatchIgnoringCaseAndBanksNeedNoProduct)
{
    const juce::Array<juce::var> patches { torvik::testing::packEntry ("A"), torvik::testing::packEntry ("B") };

    // One current and two older products, in mixed case. The error has to be empty as well, since
    // callers may look at the sentence instead of the flag.
    for (const auto* product : { "TORVIK", "torvik", "HAVERIN", "Sorvane" })
    {
        SCOPED_TRACE (product);
        const auto pack = readPack (torvik::testing::writePackFile ("p.json", torvik::testing::packObject (product, torvik::testing::namedPack ("Dusk"), patches)), products, kinds);
        EXPECT_TRUE (pack.ok);
        EXPECT_EQ (pack.error, "");
        EXPECT_EQ (pack.manifest.name, "Dusk");
        EXPECT_EQ (pack.patches.size(), 2);
    }

    // The object is reference-counted and has no owner until it is wrapped in a juce::var for
    // writing below.
    auto* bank = new juce::DynamicObject();
    bank->setProperty ("format", "sorvane-bank");
    // A bank may contain a manifest all the same. Its name must lose to the file name: "Winter
    // Bank.json" gives "Winter Bank", not "ignored".
    bank->setProperty ("pack", torvik::testing::namedPack ("ignored"));
    bank->setProperty ("patches", juce::var (patches));
    const auto read = readPack (torvik::testing::writePackFile ("Winter Bank.json", juce::var (bank)), products, kinds);
    EXPECT_TRUE (read.ok);
    EXPECT_EQ (read.manifest.name, "Winter Bank") << "a bank has no manifest: it takes its file's name";
    EXPECT_EQ (read.manifest.author, "");
}

TEST_F (PackFiles, OnlyEntriesWithAParametersObjectAreKeptInOrder)
{
    auto* params = new juce::DynamicObject();
    params->setProperty ("gravity", 0.5);
    // Four entries, two of which are usable. The text is no object, and B has an array where its
    // parameters should be, so A and C remain, in that order, and close up to the indices 0 and 1.
    const juce::Array<juce::var> patches { torvik::testing::packEntry ("A"), juce::var ("text"), torvik::testing::packEntry ("B", juce::var (juce::Array<juce::var>())),
                                           torvik::testing::packEntry ("C", juce::var (params)) };
    const auto pack = readPack (torvik::testing::writePackFile ("mixed.json", torvik::testing::packObject ("TORVIK", torvik::testing::namedPack (""), patches)), products, kinds);
    ASSERT_TRUE (pack.ok);
    ASSERT_EQ (pack.patches.size(), 2);
    EXPECT_EQ (pack.patches[0]["name"].toString(), "A");
    EXPECT_EQ (pack.patches[1]["name"].toString(), "C");
    EXPECT_EQ (pack.manifest.name, "mixed") << "a pack without a name takes the file's";
}

// JSON gives key order no meaning, but DynamicObject keeps the order in which keys were set and
// writes them that way, so the order can be checked by index.
TEST_F (PackFiles, PackToVarHasItsKeysInOrder)
{
    const auto root = mirrow::presets::packToVar ("TORVIK", { "Dusk", "", "", "" }, { torvik::testing::packEntry ("A") });
    // A reference into the object that root holds; it is valid only while root is alive.
    const auto& properties = root.getDynamicObject()->getProperties();
    const char* keys[] = { "format", "version", "product", "pack", "patches" };
    ASSERT_EQ (properties.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (properties.getName (i).toString(), keys[i]);
    EXPECT_EQ (root["format"].toString(), "wendmark-pack");
    EXPECT_EQ ((int) root["version"], 1);
}

//======================================================================================================================
class PackExport : public PackFiles
{
protected:
    // Gives the exporter its list of parameters and supplies the value for those a preset file
    // does not mention.
    torvik::testing::PatchTree tree;

    // Writes the text as it stands, without going through UserPatches::savePreset. This is how the
    // tests get files which that function would not produce, such as broken XML or a name
    // attribute that differs from the file name.
    static void savePreset (const juce::String& fileStem, const juce::String& body)
    {
        torvik::testing::writeFile (UserPatches::folder().getChildFile (fileStem + ".torvikpreset"), body);
    }
};

// Seven files are saved and four exported. slot-03 is left out as a slot, Broken because it is no
// XML, and Other because of its root element. Gamma goes out under its file name although its name
// attribute says something else.
TEST_F (PackExport, WritesTheUserPresetsSortedIgnoringCaseUnderTheirFileNames)
{
    ASSERT_TRUE (UserPatches::savePreset ("Zeta", tree.parameters));
    tree.setReal ("gravity", 0.25f);
    ASSERT_TRUE (UserPatches::savePreset ("alpha", tree.parameters));
    ASSERT_TRUE (UserPatches::savePreset ("Beta", tree.parameters));
    savePreset ("Gamma", R"(<?xml version="1.0"?><SORVANE name="Something else"><PARAM id="gravity" value="0.5"/></SORVANE>)");
    savePreset ("slot-03", R"(<SORVANE name="Old slot"/>)");
    savePreset ("Broken", "not xml at all");
    savePreset ("Other", R"(<HAVERIN name="x"/>)");

    const auto target = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("export.json");
    target.getParentDirectory().createDirectory();
    // Starts at a value no export can report, so a count that was never set shows up.
    int count = -1;
    ASSERT_TRUE (UserPatches::exportPack (target, { "Mine", "Ada", "1.0", "" }, tree.parameters, count));
    EXPECT_EQ (count, 4);

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // A doubled carriage return would mean that line ends were converted twice. The next check
    // needs this one beside it, as it looks only for line feeds without a carriage return.
    EXPECT_FALSE (text.contains ("\r\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";

    const auto pack = readPack (target, products, kinds);
    ASSERT_TRUE (pack.ok);
    EXPECT_EQ (pack.manifest.name, "Mine");
    EXPECT_EQ (pack.manifest.author, "Ada");
    ASSERT_EQ (pack.patches.size(), 4);
    // Sorting by character code would put "alpha" last, after "Zeta", because capitals come before
    // small letters.
    const char* names[] = { "alpha", "Beta", "Gamma", "Zeta" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (pack.patches[i]["name"].toString(), names[i]);

    EXPECT_NEAR ((double) pack.patches[0]["parameters"]["gravity"], 0.25, 1.0e-6);
    EXPECT_NEAR ((double) pack.patches[2]["parameters"]["gravity"], 0.5, 1.0e-6) << "Gamma: the stored value, read as is";
    // Gamma sets only gravity, so its moonOn comes from the defaults. week is the exception: it is
    // not filled in, and its absence from the preset carries over to the pack.
    EXPECT_TRUE (pack.patches[2]["parameters"]["moonOn"].isString()) << "switches travel as their texts";
    EXPECT_FALSE (pack.patches[2]["parameters"].hasProperty ("week")) << "week only when the preset has it";
    EXPECT_TRUE (pack.patches[0]["parameters"].hasProperty ("week"));
}

// The only file is a slot, which does not count as a preset. With nothing to write, the target
// must not even be created empty.
TEST_F (PackExport, NothingToExportWritesNothing)
{
    savePreset ("slot-01", R"(<SORVANE name="a"/>)");
    const auto target = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("none.json");
    int count = -1;
    EXPECT_FALSE (UserPatches::exportPack (target, { "Mine", "", "", "" }, tree.parameters, count));
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (target.exists());
}

TEST_F (PackExport, MorePresetsThanAPackMayHoldAreNotExported)
{
    UserPatches::folder().createDirectory();
    // The "<=" is intended: it makes one preset more than a pack may hold, 1,025 files.
    for (int i = 0; i <= mirrow::presets::maxPackPatches; ++i)
        savePreset ("P" + juce::String (i), R"(<SORVANE name="p"/>)");

    const auto target = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("huge.json");
    int count = -1;
    EXPECT_FALSE (UserPatches::exportPack (target, { "Mine", "", "", "" }, tree.parameters, count));
    EXPECT_EQ (count, 1025) << "the caller learns how many there were";
    EXPECT_FALSE (target.exists());
}

TEST_F (PackExport, TooManyPresetsAreRefusedBeforeAnyIsRead)
{
    // Not one of them could be read: a refusal that came after reading them would say there is nothing to export.
    UserPatches::folder().createDirectory();
    for (int i = 0; i <= mirrow::presets::maxPackPatches; ++i)
        savePreset ("P" + juce::String (i), "not a preset");

    const auto target = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("huge.json");
    int count = -1;
    FileWorker::Progress progress;
    // The returned value carries the error sentence, which names both the limit and the number
    // found. The total of the progress object is still 0, so the refusal came from counting files
    // and not from opening them.
    const auto written = UserPatches::exportPack (target, { "Mine", "", "", "" }, tree.parameters, count, &progress);
    EXPECT_EQ (written.error, "A pack holds at most 1,024 patches, and you have 1,025.");
    EXPECT_EQ (progress.total(), 0) << "no preset was counted as read";
    EXPECT_FALSE (target.exists());
}

// The export holds what the browser shows as the musician's own and nothing else: the files the library scan lists,
// in its order. Hidden files and slot presets beside them are neither counted nor written.
TEST_F (PackExport, CountsAndWritesExactlyThePresetsTheLibraryLists)
{
    // "Pad 2" comes before "Pad 10" because numbers in names are compared as numbers. Only the
    // small-letter "slot-" marks a slot, so "Slot-02" is an ordinary preset and is listed.
    for (const auto* stem : { "Pad 10", "apple", "Pad 2", ".Ghost", ".apple", "slot-01", "Slot-02" })
        savePreset (stem, R"(<SORVANE name="x"><PARAM id="gravity" value="0.5"/></SORVANE>)");

    juce::StringArray listed;
    // The loop runs over a data member of a temporary, which keeps the whole temporary alive until
    // the loop ends. Were presets reached through a function returning a reference, that would not
    // hold before C++23.
    for (const auto& file : mirrow::presets::scanLibrary (UserPatches::library()).presets)
        listed.add (file.getFileNameWithoutExtension());
    // Fixes the list by hand first. If the scan found nothing and the export wrote nothing, the
    // comparison at the end would hold without proving anything.
    ASSERT_EQ (listed, juce::StringArray ({ "apple", "Pad 2", "Pad 10", "Slot-02" }));

    const auto target = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("listed.json");
    target.getParentDirectory().createDirectory();
    int count = -1;
    ASSERT_TRUE (UserPatches::exportPack (target, { "Mine", "", "", "" }, tree.parameters, count));
    EXPECT_EQ (count, listed.size());

    const auto pack = readPack (target, products, kinds);
    ASSERT_TRUE (pack.ok);
    juce::StringArray exported;
    for (const auto& patch : pack.patches)
        exported.add (patch["name"].toString());
    EXPECT_EQ (exported, listed);
}

// A full library with hidden files beside it (a file manager's or an editor's leftovers) is a full pack, not a
// refusal that counts files the browser never showed.
TEST_F (PackExport, HiddenFilesBesideAFullLibraryDoNotTipItOverThePacksLimit)
{
    UserPatches::folder().createDirectory();
    for (int i = 0; i < mirrow::presets::maxPackPatches; ++i)
        savePreset ("P" + juce::String (i), R"(<SORVANE name="p"/>)");
    // Six hidden files bring the folder to 1,030 files, beyond the limit of 1,024 if they were
    // counted.
    for (int i = 0; i < 6; ++i)
        savePreset (".P" + juce::String (i), R"(<SORVANE name="hidden"/>)");
    // Shows that the library is exactly full as the scan sees it, so one hidden file counted by
    // the exporter would be enough for a refusal.
    ASSERT_EQ (mirrow::presets::scanLibrary (UserPatches::library()).presets.size(),
               (size_t) mirrow::presets::maxPackPatches);

    const auto target = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("full.json");
    target.getParentDirectory().createDirectory();
    int count = -1;
    const auto written = UserPatches::exportPack (target, { "Mine", "", "", "" }, tree.parameters, count);
    EXPECT_EQ (written.error, "");
    EXPECT_EQ (count, mirrow::presets::maxPackPatches);
    const auto pack = readPack (target, products, kinds);
    ASSERT_TRUE (pack.ok);
    EXPECT_EQ (pack.patches.size(), mirrow::presets::maxPackPatches);
    for (const auto& patch : pack.patches)
        EXPECT_FALSE (patch["name"].toString().startsWithChar ('.')) << patch["name"].toString();
}

TEST_F (PackExport, PresetToVarReadsTheFirstElementOfAnIdAndDefaultsTheRest)
{
    // Elements are found by their id, whatever their tag: the X element comes first and its 0.75
    // wins over the 0.1 of the PARAM after it.
    const auto root = juce::parseXML (R"(<SORVANE><X id="gravity" value="0.75"/><PARAM id="gravity" value="0.1"/>)"
                                      R"(<PARAM id="moonOn" value="1"/><PARAM id="orbit" value="0.5"/></SORVANE>)");
    const auto entry = UserPatches::presetToVar (*root, "Name", tree.parameters);
    EXPECT_EQ (entry["name"].toString(), "Name");
    const auto parameters = entry["parameters"];
    EXPECT_NEAR ((double) parameters["gravity"], 0.75, 1.0e-6);
    // The stored "1" is turned into the text the parameter itself gives for its full value, at
    // most 64 characters long. Comparing with getText keeps the wording of the switch out of the
    // test.
    EXPECT_EQ (parameters["moonOn"].toString(), tree.parameters.getParameter ("moonOn")->getText (1.0f, 64));
    EXPECT_TRUE (parameters.hasProperty ("orbit"));
    EXPECT_FALSE (parameters.hasProperty ("week"));
    // Parameters the preset does not name are filled in, so this counts far more than the three
    // ids above. orbit is included because the preset has it and week is not, and a newly added
    // parameter changes the number.
    EXPECT_EQ (parameters.getDynamicObject()->getProperties().size(), 108);
}
} // namespace
} // namespace sorvane
