/*
 * Tests the preset files that UserPatches keeps on disk: naming, saving, loading, resetting and
 * migrating older values. Values travel from a PatchTree through savePreset into XML and back
 * through loadPreset, often into a second tree, while writePreset plants hand-made files for the
 * odd cases. The presets folder is state outside the fixture, so it is deleted before and after
 * each test, and tests that use it must not run side by side. Files store normalised values from 0
 * to 1, whereas setReal and real work in a parameter's own units.
 */
#include "patches/UserPatches.h"
#include "support/PatchTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
class PresetFiles : public ::testing::Test
{
protected:
    // Deleting up front as well clears what an aborted run left behind; some tests rely on the
    // folder not existing at the start.
    void SetUp() override { UserPatches::folder().deleteRecursively(); }
    void TearDown() override { UserPatches::folder().deleteRecursively(); }

    /** Writes a preset file by hand: a root tag, its attributes and PARAM children. */
    static juce::File writePreset (const juce::String& fileName, const juce::String& body)
    {
        // SetUp has removed the folder, so it is created again before writing. The text is stored
        // as given, with no check that it is XML.
        UserPatches::folder().createDirectory();
        auto file = UserPatches::folder().getChildFile (fileName);
        file.replaceWithText (body);
        return file;
    }

    torvik::testing::PatchTree tree;
};

/** Moves every patch parameter away from its default, to a value the parameter can hold exactly. */
void scramble (torvik::testing::PatchTree& tree)
{
    int i = 0;
    for (const auto* id : UserPatches::patchParameterIds())
    {
        auto* parameter = tree.parameters.getParameter (id);
        // The growing offset spreads the targets, and fmod folds them back below 1, the top of the
        // normalised range. With a default of 0.5 the first id would get 0.87, and the third 0.5 +
        // 0.37 + 0.22 = 1.09, folded to 0.09.
        const auto target = std::fmod (parameter->getDefaultValue() + 0.37f + 0.11f * (float) i++, 1.0f);
        parameter->setValueNotifyingHost (target);
    }
}

TEST_F (PresetFiles, FolderIsPresetsInsideTheProductFolder)
{
    EXPECT_EQ (UserPatches::folder().getFileName(), "Presets");
    EXPECT_EQ (UserPatches::folder().getParentDirectory().getFileName(), "TORVIK");
    EXPECT_FALSE (UserPatches::folder().exists()) << "looking the folder up never creates it";
}

TEST_F (PresetFiles, PatchListHas109IdsEndingWithWeekAndOrbit)
{
    const auto& ids = UserPatches::patchParameterIds();
    ASSERT_EQ (ids.size(), 109u);
    // The ids are C strings, so they are compared by text and not by address. week and orbit have
    // to stay at the end, because the reset test expects defaults in the first numPatchable ids
    // only.
    EXPECT_STREQ (ids[0], "wave");
    EXPECT_STREQ (ids[106], "moonPingPong");
    EXPECT_STREQ (ids[107], "week");
    EXPECT_STREQ (ids[108], "orbit");

    juce::StringArray unique;
    for (const auto* id : ids)
    {
        EXPECT_NE (tree.parameters.getParameter (id), nullptr) << id;
        unique.addIfNotAlreadyThere (id);
    }
    EXPECT_EQ (unique.size(), 109);
    for (const auto* outside : { "hold", "airlock", "autoKill", "mpe", "mpeSlideDest", "mpeBend", "bendRange" })
        EXPECT_FALSE (unique.contains (outside)) << outside;
}

TEST_F (PresetFiles, WrittenAndReadBackGivesTheSame109Values)
{
    scramble (tree);
    std::vector<float> saved;
    for (const auto* id : UserPatches::patchParameterIds())
        saved.push_back (tree.value (id));

    ASSERT_TRUE (UserPatches::savePreset ("Round Trip", tree.parameters));

    // Loading into a second tree keeps the scrambled values of the first from hiding a parameter
    // that was not restored.
    torvik::testing::PatchTree other;
    ASSERT_TRUE (UserPatches::loadPreset (UserPatches::presetFile ("Round Trip"), other.parameters));

    size_t i = 0;
    for (const auto* id : UserPatches::patchParameterIds())
        EXPECT_FLOAT_EQ (other.value (id), saved[i++]) << id;
}

TEST_F (PresetFiles, FileLayoutIsTheFrameworksDefaultXmlWithCrLf)
{
    tree.setReal ("space", 0.3f);
    ASSERT_TRUE (UserPatches::savePreset ("  Layout  ", tree.parameters));

    const auto file = UserPatches::folder().getChildFile ("Layout.torvikpreset");
    ASSERT_TRUE (file.existsAsFile());

    // Raw bytes are read so that line ends arrive as they stand on disk. With each CR LF pair
    // removed, a line feed is left only if one stood without its carriage return.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SORVANE"));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getAttributeName (0), "name");
    EXPECT_EQ (root->getAttributeName (1), "noiseCeiling");
    EXPECT_EQ (root->getAttributeName (2), "fileBarChoices");
    EXPECT_EQ (root->getStringAttribute ("name"), "Layout");
    // This is the float 0.4 widened to double, so the digits depend on the constant passing
    // through a float.
    EXPECT_EQ (root->getStringAttribute ("noiseCeiling"), "0.4000000059604645");
    EXPECT_EQ (root->getStringAttribute ("fileBarChoices"), "6");

    ASSERT_EQ (root->getNumChildElements(), 109);
    const auto& ids = UserPatches::patchParameterIds();
    for (int i = 0; i < 109; ++i)
        EXPECT_EQ (root->getChildElement (i)->getStringAttribute ("id"), ids[(size_t) i]);

    auto* space = root->getChildByAttribute ("id", "space");
    EXPECT_EQ (space->getStringAttribute ("value"), "0.300000011920929");
    EXPECT_EQ (root->getChildByAttribute ("id", "tone")->getStringAttribute ("value"), "0.5");
    EXPECT_EQ (root->getChildByAttribute ("id", "gravity")->getStringAttribute ("value"), "1.0");
}

TEST_F (PresetFiles, BlankNamesWriteNothing)
{
    // Names are trimmed before they are judged, so blanks and tabs count as empty, and the refusal
    // comes before the folder is created.
    EXPECT_FALSE (UserPatches::savePreset ("", tree.parameters));
    EXPECT_FALSE (UserPatches::savePreset (" \t ", tree.parameters));
    EXPECT_FALSE (UserPatches::folder().exists());
}

TEST_F (PresetFiles, IllegalCharactersLeaveTheFileNameButStayInTheName)
{
    // The slash and the colon vanish from the file name but stay in the name attribute, so it is
    // the XML that holds the patch's full name.
    ASSERT_TRUE (UserPatches::savePreset ("Dawn/Dusk: 2", tree.parameters));
    const auto file = UserPatches::folder().getChildFile ("DawnDusk 2.torvikpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("name"), "Dawn/Dusk: 2");
}

/** Names from strangers: wherever they point, the file lands directly inside the presets folder, or nowhere. */
TEST_F (PresetFiles, HostileNamesNeverLeaveThePresetsFolder)
{
    struct Case
    {
        const char* name;
        const char* fileName; // empty: nothing may be written
    };
    // Slashes of both kinds, control characters, and leading dots, blanks and tildes are dropped:
    // ". ~.tricky" becomes "tricky", and ".." has nothing left. Each row that is saved must clean
    // to a file name of its own, because a name already taken by another patch gets a number
    // added.
    const Case cases[] = {
        { "~", "" },
        { "~/escape", "escape.torvikpreset" },
        { "~root", "root.torvikpreset" },
        { "../../outside", "outside.torvikpreset" },
        { "..", "" },
        { "...", "" },
        { ".hidden", "hidden.torvikpreset" },
        { ". ~.tricky", "tricky.torvikpreset" },
        { "/etc/passwd", "etcpasswd.torvikpreset" },
        { "a\\b", "ab.torvikpreset" },
        { "tab\there\nline\x01", "tabhereline.torvikpreset" },
        { "\x7f\x1b[31m", "[31m.torvikpreset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name).replace ("\n", "\\n").toStdString());
        const auto file = UserPatches::presetFile (c.name);
        const auto saved = UserPatches::savePreset (c.name, tree.parameters);

        if (juce::String (c.fileName).isEmpty())
        {
            EXPECT_EQ (file, juce::File());
            EXPECT_FALSE (saved);
            EXPECT_FALSE (saved.error.isEmpty());
            continue;
        }
        EXPECT_TRUE (saved);
        EXPECT_EQ (saved.file, file);
        EXPECT_EQ (file.getParentDirectory(), UserPatches::folder());
        EXPECT_EQ (file.getFileName(), c.fileName);
        EXPECT_TRUE (file.existsAsFile());
    }

    // If the tilde were taken for the home folder, "~/escape" would have landed here.
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("escape.torvikpreset").exists());
    EXPECT_FALSE (UserPatches::folder().getParentDirectory().getChildFile ("hidden.torvikpreset").exists());
}

TEST_F (PresetFiles, OverlongNamesAreShortenedInsideTheFolder)
{
    // 60 times 7 characters make 420, far beyond the 128 allowed for the file name. The attribute
    // keeps the full name, less the trailing blank.
    const auto name = juce::String::repeatedString ("Nebula ", 60);
    ASSERT_TRUE (UserPatches::savePreset (name, tree.parameters));
    const auto file = UserPatches::presetFile (name);
    EXPECT_EQ (file.getParentDirectory(), UserPatches::folder());
    EXPECT_LE (file.getFileNameWithoutExtension().length(), 128);
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("name"), name.trim());
}

TEST_F (PresetFiles, NamesThatCleanAlikeNeverOverwriteEachOther)
{
    tree.setReal ("tone", 0.5f);
    ASSERT_TRUE (UserPatches::savePreset ("A/B", tree.parameters));
    tree.setReal ("tone", -0.5f);
    // This name cleans to "AB" just as "A/B" did, but that file already belongs to the other
    // patch, so the save moves on to "AB 2".
    ASSERT_TRUE (UserPatches::savePreset ("AB", tree.parameters));

    const auto first = UserPatches::folder().getChildFile ("AB.torvikpreset");
    const auto second = UserPatches::folder().getChildFile ("AB 2.torvikpreset");
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (juce::parseXML (first)->getStringAttribute ("name"), "A/B");
    EXPECT_EQ (juce::parseXML (second)->getStringAttribute ("name"), "AB");

    // Saving a patch again replaces its own file and leaves the other alone.
    tree.setReal ("tone", 0.25f);
    ASSERT_TRUE (UserPatches::savePreset (" AB ", tree.parameters));
    EXPECT_EQ (UserPatches::presetFile ("AB"), second);
    // A total of two shows that saving "AB" again neither made a further numbered file nor left a
    // temporary one behind.
    EXPECT_EQ (UserPatches::folder().getNumberOfChildFiles (juce::File::findFiles), 2);

    torvik::testing::PatchTree check;
    ASSERT_TRUE (UserPatches::loadPreset (first, check.parameters));
    EXPECT_FLOAT_EQ (check.real ("tone"), 0.5f);
    ASSERT_TRUE (UserPatches::loadPreset (second, check.parameters));
    EXPECT_FLOAT_EQ (check.real ("tone"), 0.25f);
}

TEST_F (PresetFiles, ARootTagInAnyCaseLoadsAndAnyOtherChangesNothing)
{
    const auto lower = writePreset ("lower.torvikpreset",
                                    "<sorvane name=\"x\"><PARAM id=\"tone\" value=\"0.75\"/></sorvane>");
    ASSERT_TRUE (UserPatches::loadPreset (lower, tree.parameters));
    // The file's values are normalised: 0.5 stands for tone's default 0, and the stored 0.75 comes
    // out as 0.5 in tone's own units.
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.5f);

    tree.setReal ("space", 0.9f);
    const auto before = tree.allValues();
    const auto wrong = writePreset ("wrong.torvikpreset", "<HAVERIN><PARAM id=\"tone\" value=\"0.0\"/></HAVERIN>");
    EXPECT_FALSE (UserPatches::loadPreset (wrong, tree.parameters));
    EXPECT_EQ (tree.allValues(), before);
}

TEST_F (PresetFiles, LoadResetsWhatTheFileLeavesOutButKeepsWeekAndAppliesAnyParameter)
{
    tree.setReal ("space", 0.9f);
    // A file written by savePreset names week and so does move it; a file without it, like this
    // one, leaves the week as it is.
    tree.setReal ("week", 3.0f);
    const auto file = writePreset ("partial.torvikpreset", "<SORVANE name=\"p\" noiseCeiling=\"0.4\" fileBarChoices=\"6\">"
                                                           "<PARAM id=\"hold\" value=\"1.0\"/>"
                                                           "<PARAM id=\"Tone\" value=\"1.0\"/>"
                                                           "<OTHER id=\"edge\" value=\"1.0\"/>"
                                                           "<param id=\"shimmer\" value=\"1.0\"/>"
                                                           "<PARAM id=\"nothing\" value=\"1.0\"/>"
                                                           "</SORVANE>");
    ASSERT_TRUE (UserPatches::loadPreset (file, tree.parameters));
    EXPECT_FLOAT_EQ (tree.real ("space"), 0.5f) << "reset to its default";
    EXPECT_FLOAT_EQ (tree.real ("week"), 3.0f) << "the week is not reset";
    EXPECT_FLOAT_EQ (tree.real ("hold"), 1.0f) << "any parameter of the tree is applied";
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.0f) << "IDs compare case-sensitively";
    EXPECT_FLOAT_EQ (tree.real ("edge"), 0.3f) << "other tags are passed over";
    EXPECT_FLOAT_EQ (tree.real ("shimmer"), 1.0f) << "the PARAM tag compares ignoring case";
}

TEST_F (PresetFiles, MissingFilesFoldersAndTextFail)
{
    tree.setReal ("space", 0.9f);
    const auto before = tree.allValues();
    EXPECT_FALSE (UserPatches::loadPreset (juce::File(), tree.parameters));
    EXPECT_FALSE (UserPatches::loadPreset (UserPatches::folder().getChildFile ("none.torvikpreset"), tree.parameters));
    // A folder with a preset's name must fail too, so it is not enough that something exists at
    // the path.
    UserPatches::folder().getChildFile ("dir.torvikpreset").createDirectory();
    EXPECT_FALSE (UserPatches::loadPreset (UserPatches::folder().getChildFile ("dir.torvikpreset"), tree.parameters));
    EXPECT_FALSE (UserPatches::loadPreset (writePreset ("text.torvikpreset", "not xml at all"), tree.parameters));
    EXPECT_FALSE (UserPatches::loadPreset (writePreset ("empty.torvikpreset", ""), tree.parameters));
    EXPECT_EQ (tree.allValues(), before);
}

/** The older formats: a crackle scale of 1.0 and a four-entry "fileBars" list unless the root says otherwise. */
TEST_F (PresetFiles, MigratesOlderValues)
{
    struct Case
    {
        const char* rootAttributes;
        const char* id;
        double value;
        float expected;
    };
    // crackle is rescaled from the old ceiling to 0.4 and capped at 1: 0.3 * 1.0 / 0.4 = 0.75, 0.5
    // would give 1.25 and so gives 1, and 0.8 * 0.2 / 0.4 = 0.4. A five-entry fileBars list has
    // four steps, so 1.0 is entry 4 and becomes 4 / 5 = 0.8 in the six-entry list. Entry counts of
    // 0 and 1 leave the value alone, as there are no steps to scale by.
    const Case cases[] = {
        { "noiseCeiling=\"0.4\"", "crackle", 0.3, 0.3f },
        { "", "crackle", 0.3, 0.75f },
        { "", "crackle", 0.5, 1.0f },
        { "noiseCeiling=\"0.2\"", "crackle", 0.8, 0.4f },
        { "", "fileBars", 1.0, 0.6f },
        { "", "fileBars", 0.34, 0.0f },
        { "", "fileBars", 0.0, 0.0f },
        { "", "fileBars", 0.67, 0.2f },
        { "fileBarChoices=\"6\"", "fileBars", 0.4, 0.4f },
        { "fileBarChoices=\"1\"", "fileBars", 0.7, 0.7f },
        { "fileBarChoices=\"0\"", "fileBars", 0.7, 0.7f },
        { "fileBarChoices=\"5\"", "fileBars", 1.0, 0.8f },
        { "fileBarChoices=\"5\"", "fileBars", 0.625, 0.4f }, // 2.5 rounds to the even 2
        { "fileBarChoices=\"4x\"", "fileBars", 1.0, 0.6f },  // leading digits
        { "", "tone", 1.7, 1.7f },                             // no clamping here
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.rootAttributes + " " + juce::String (c.value));
        // migrateValue needs only the root's attributes and one PARAM, so both are built in memory
        // and no file is written.
        const auto root = juce::parseXML (juce::String ("<SORVANE ") + c.rootAttributes + "/>");
        juce::XmlElement param ("PARAM");
        param.setAttribute ("id", c.id);
        param.setAttribute ("value", c.value);
        EXPECT_NEAR (UserPatches::migrateValue (*root, param), c.expected, 1.0e-6f);
    }
}

TEST_F (PresetFiles, NonNumbersGiveTheDefault)
{
    struct Case
    {
        const char* value;
        float expectedReal;
    };
    // "space" defaults to 0.5; text that is not a number reads as 0.
    const Case cases[] = { { "nan", 0.5f }, { "inf", 0.5f }, { "-inf", 0.5f }, { "1e999", 0.5f },
                           { "abc", 0.0f }, { "0.25", 0.25f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto file = writePreset ("odd.torvikpreset", juce::String ("<SORVANE><PARAM id=\"space\" value=\"") + c.value
                                                               + "\"/><PARAM id=\"crackle\" value=\"" + c.value
                                                               + "\"/></SORVANE>");
        tree.setReal ("space", 0.9f);
        ASSERT_TRUE (UserPatches::loadPreset (file, tree.parameters));
        EXPECT_FLOAT_EQ (tree.real ("space"), c.expectedReal);
        // The root has no noiseCeiling, so crackle is rescaled on the way in; this checks that nan
        // and infinity do not slip through that arithmetic.
        EXPECT_TRUE (std::isfinite (tree.real ("crackle")));
    }
}

TEST_F (PresetFiles, OversizedAndDeeplyNestedFilesAreRefusedUnread)
{
    tree.setReal ("space", 0.9f);
    const auto before = tree.allValues();

    // 2 << 20 is 2097152 blanks between matching tags, so size is the only thing that speaks
    // against this file.
    const auto big = writePreset ("big.torvikpreset", "<SORVANE>" + juce::String::repeatedString (" ", 2 << 20) + "</SORVANE>");
    EXPECT_FALSE (UserPatches::loadPreset (big, tree.parameters));

    // 200000 open tags take about 600 KB, well under the size of the file above. A parser that
    // calls itself for each level could run out of stack here, so the depth has to be noticed
    // beforehand.
    const auto deep = writePreset ("deep.torvikpreset", "<SORVANE>" + juce::String::repeatedString ("<a>", 200000) + "</SORVANE>");
    EXPECT_FALSE (UserPatches::loadPreset (deep, tree.parameters));

    EXPECT_EQ (tree.allValues(), before);
}

TEST_F (PresetFiles, ResetLeavesWeekOrbitAndNonPatchParametersAlone)
{
    scramble (tree);
    // hold is set by hand because scramble reaches only the ids in the patch list.
    tree.setReal ("hold", 1.0f);
    const auto week = tree.value ("week");
    const auto orbit = tree.value ("orbit");

    UserPatches::resetPatchParameters (tree.parameters);

    const auto& ids = UserPatches::patchParameterIds();
    // week and orbit come after the first numPatchable ids in the list, which is why a plain count
    // is enough to tell what gets reset.
    for (int i = 0; i < UserPatches::numPatchable; ++i)
    {
        auto* parameter = tree.parameters.getParameter (ids[(size_t) i]);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << ids[(size_t) i];
    }
    EXPECT_FLOAT_EQ (tree.value ("week"), week);
    EXPECT_FLOAT_EQ (tree.value ("orbit"), orbit);
    EXPECT_FLOAT_EQ (tree.real ("hold"), 1.0f);
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST_F (PresetFiles, SavedBytesAreThoseOfTheFrameworksXmlWriter)
{
    scramble (tree);
    // The name mixes a two-byte UTF-8 letter with characters that have a meaning in XML, so
    // encoding and escaping are compared as well.
    const auto saved = UserPatches::savePreset (juce::String::fromUTF8 ("N\xc3\xb8rd <&> \"Pad\""), tree.parameters);
    ASSERT_TRUE (saved) << saved.error;

    // The same element written by the framework's own file writer, as the preset files always were.
    juce::XmlElement root ("SORVANE");
    root.setAttribute ("name", juce::String::fromUTF8 ("N\xc3\xb8rd <&> \"Pad\""));
    // Attributes are written in the order they were added, so these must follow the name, as in a
    // saved preset, or the bytes would differ.
    UserPatches::writeCompatibility (root);
    for (const auto* id : UserPatches::patchParameterIds())
    {
        auto* element = root.createNewChildElement ("PARAM");
        element->setAttribute ("id", juce::String (id));
        element->setAttribute ("value", (double) tree.parameters.getParameter (id)->getValue());
    }
    const auto reference = UserPatches::folder().getChildFile ("reference.xml");
    ASSERT_TRUE (root.writeTo (reference));

    juce::MemoryBlock ours, theirs;
    ASSERT_TRUE (saved.file.loadFileAsData (ours));
    ASSERT_TRUE (reference.loadFileAsData (theirs));
    EXPECT_TRUE (ours == theirs);
}
} // namespace
} // namespace sorvane
