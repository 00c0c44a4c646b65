// Stored files, kept byte for byte as they were written (tests/fixtures/outside-text): a preset, a patch and a week in
// UTF-8 with and without a byte-order mark, in UTF-16 of both byte orders with their marks, and older files in a
// Western encoding. Each is read from its bytes as the instrument reads it, and must give the very text, and the very
// tree, that the same file saved as plain UTF-8 gives the framework's own parsers.

#include "patches/UserPatches.h"
#include "platform/JsonReader.h"
#include "platform/TextFromBytes.h"
#include "platform/XmlReader.h"
#include "sky/Dataset.h"
#include "support/PatchTree.h"
#include "support/PresetsFolder.h"
#include "support/SameTree.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

namespace
{
using sorvane::UserPatches;

juce::File storedFixture (const juce::String& path)
{
    return juce::File (TORVIK_TEST_FIXTURES).getChildFile ("outside-text").getChildFile (path);
}

/** The stored bytes of a file. */
juce::MemoryBlock fixtureBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

/** A stored plain UTF-8 file's text, taken as it is. */
juce::String fixtureUtf8Text (const juce::File& file)
{
    const auto bytes = fixtureBytes (file);
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

enum class FixtureKind
{
    preset,
    patch,
    week
};

struct StoredFixture
{
    const char* path;
    const char* sameInUtf8; ///< the same file saved as plain UTF-8
    FixtureKind kind;
    const char* name; ///< the name or title it holds, in UTF-8
};

const auto fixtureNewName = "Lune caf\xc3\xa9 \xe2\x98\xbe \xf0\x9f\x8c\x91";
const auto fixtureOldName = "\xc3\x89t\xc3\xa9 \xc3\xa0 Malm\xc3\xb6 \xc2\xb0";
const auto fixturePresetName = "Lune caf\xc3\xa9 \xe2\x98\xbe \xf0\x9f\x8c\x91 \x1b[0m";

const StoredFixture storedFixtures[] = {
    { "presets/utf8.torvikpreset", "presets/utf8.torvikpreset", FixtureKind::preset, fixturePresetName },
    { "presets/utf8-bom.torvikpreset", "presets/utf8.torvikpreset", FixtureKind::preset, fixturePresetName },
    { "presets/utf16le.torvikpreset", "presets/utf8.torvikpreset", FixtureKind::preset, fixturePresetName },
    { "presets/utf16be.torvikpreset", "presets/utf8.torvikpreset", FixtureKind::preset, fixturePresetName },
    { "presets/older-latin1.sorvanepreset", "presets/older-latin1.utf8.sorvanepreset", FixtureKind::preset, fixtureOldName },
    { "patches/utf8.json", "patches/utf8.json", FixtureKind::patch, fixtureNewName },
    { "patches/utf8-bom.json", "patches/utf8.json", FixtureKind::patch, fixtureNewName },
    { "patches/utf16le.json", "patches/utf8.json", FixtureKind::patch, fixtureNewName },
    { "patches/utf16be.json", "patches/utf8.json", FixtureKind::patch, fixtureNewName },
    { "patches/latin1.json", "patches/latin1.utf8.json", FixtureKind::patch, fixtureOldName },
    { "weeks/utf8.json", "weeks/utf8.json", FixtureKind::week, fixtureNewName },
    { "weeks/utf8-bom.json", "weeks/utf8.json", FixtureKind::week, fixtureNewName },
    { "weeks/utf16le.json", "weeks/utf8.json", FixtureKind::week, fixtureNewName },
    { "weeks/utf16be.json", "weeks/utf8.json", FixtureKind::week, fixtureNewName },
    { "weeks/latin1.json", "weeks/latin1.utf8.json", FixtureKind::week, fixtureOldName },
};

/** Every patch parameter's value, in the order of the patch list. */
std::vector<float> patchValuesOf (torvik::testing::PatchTree& tree)
{
    std::vector<float> values;
    for (const auto* id : UserPatches::patchParameterIds())
        if (auto* parameter = tree.parameters.getParameter (id))
            values.push_back (parameter->getValue());
    return values;
}

struct OutsideBytesCorpus : ::testing::Test
{
    torvik::testing::ScopedCleanPresets presets;
    torvik::testing::ScopedCleanSettings settings;
};

TEST_F (OutsideBytesCorpus, EveryStoredFileReadsFromItsBytesAsItsUtf8TwinReadsInTheFramework)
{
    for (const auto& stored : storedFixtures)
    {
        SCOPED_TRACE (stored.path);
        const auto file = storedFixture (stored.path);
        const auto twin = fixtureUtf8Text (storedFixture (stored.sameInUtf8));
        ASSERT_TRUE (twin.isNotEmpty());
        const auto expectedName = juce::String::fromUTF8 (stored.name);

        // Bytes to text: the very text of the UTF-8 twin.
        const auto bytes = fixtureBytes (file);
        const auto text = sorvane::textFromBytes (bytes.getData(), bytes.getSize());
        EXPECT_TRUE (text == twin) << text.toStdString();

        // Text to tree, by the readers of outside text and by the framework's parsers from the twin.
        if (stored.kind == FixtureKind::preset)
        {
            const auto read = sorvane::readXml (text, UserPatches::maxPresetDepth);
            ASSERT_NE (read.root, nullptr) << read.error;
            const auto framework = juce::parseXML (twin);
            ASSERT_NE (framework, nullptr);
            EXPECT_TRUE (torvik::testing::sameXml (read.root.get(), framework.get()));
            EXPECT_EQ (read.root->getStringAttribute ("name"), expectedName);
        }
        else
        {
            const auto read = sorvane::readJson (text, ostvel::maximumFeedDepth);
            ASSERT_TRUE (read.error.isEmpty()) << read.error;
            juce::var framework;
            ASSERT_TRUE (juce::JSON::parse (twin, framework).wasOk());
            EXPECT_EQ (torvik::testing::firstDifference (read.value, framework), juce::String());
        }

        // The file through the reader that meets it in use, against its twin saved as UTF-8 beside it.
        const auto twinFile = torvik::testing::ScopedCleanPresets::scratch().getChildFile (
            "twin" + file.getFileExtension());
        twinFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (twinFile.replaceWithText (twin, false, false, nullptr));
        switch (stored.kind)
        {
            case FixtureKind::preset:
            {
                const auto root = UserPatches::readPresetRoot (file);
                ASSERT_NE (root, nullptr) << UserPatches::presetReadFault (file);
                EXPECT_EQ (root->getStringAttribute ("name"), expectedName);
                torvik::testing::PatchTree fromBytes, fromTwin;
                ASSERT_TRUE (UserPatches::loadPreset (file, fromBytes.parameters));
                ASSERT_TRUE (UserPatches::loadPreset (twinFile, fromTwin.parameters));
                EXPECT_EQ (patchValuesOf (fromBytes), patchValuesOf (fromTwin));
                break;
            }
            case FixtureKind::patch:
            {
                torvik::testing::PatchTree fromBytes, fromTwin;
                int count = 0;
                juce::String error;
                EXPECT_EQ (UserPatches::importFile (file, fromBytes.parameters, count, &error), 1) << error;
                EXPECT_EQ (UserPatches::importFile (twinFile, fromTwin.parameters, count, &error), 1) << error;
                EXPECT_EQ (patchValuesOf (fromBytes), patchValuesOf (fromTwin));
                EXPECT_NEAR (fromBytes.parameters.getParameter ("gravity")->getValue(), 0.25f, 1.0e-6f);
                break;
            }
            case FixtureKind::week:
            {
                const auto check = ostvel::checkDatasetFile (file);
                ASSERT_TRUE (check.error.isEmpty()) << check.error;
                EXPECT_EQ (check.title, expectedName);
                EXPECT_EQ (check.dayCount, 2);
                EXPECT_EQ (check.usableCount, 3);
                EXPECT_TRUE (check.text == twin);
                break;
            }
        }
    }
}

TEST_F (OutsideBytesCorpus, AnOlderProductsPresetIsCopiedAsWrittenAndReadWithItsValuesMigrated)
{
    // The older product's folder holds its preset as it wrote it: Latin-1, plain line ends, no marks of the crackle
    // scale or of the four file-bar choices it had.
    const auto stored = storedFixture ("presets/older-latin1.sorvanepreset");
    const auto oldFolder = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("SORVANE Presets");
    ASSERT_TRUE (oldFolder.createDirectory());
    ASSERT_TRUE (stored.copyFileTo (oldFolder.getChildFile ("Old.sorvanepreset")));

    EXPECT_EQ (UserPatches::copyOldPresets (oldFolder, UserPatches::folder(), "*.haverinpreset;*.sorvanepreset"), 1);
    const auto copied = UserPatches::folder().getChildFile ("Old.torvikpreset");
    EXPECT_TRUE (fixtureBytes (copied) == fixtureBytes (stored)) << "the copy is not the file as it was written";

    torvik::testing::PatchTree tree;
    ASSERT_TRUE (UserPatches::loadPreset (copied, tree.parameters));
    EXPECT_NEAR (tree.parameters.getParameter ("gravity")->getValue(), 0.25f, 1.0e-6f);
    // Noise on the old full scale: 0.2 of it is half of today's lower ceiling.
    EXPECT_NEAR (tree.parameters.getParameter ("crackle")->getValue(), 0.5f, 1.0e-6f);
    // The third of four old choices (4 bars) is the second of today's six.
    EXPECT_NEAR (tree.parameters.getParameter ("fileBars")->getValue(), 0.2f, 1.0e-6f);
    EXPECT_EQ (UserPatches::readPresetRoot (copied)->getStringAttribute ("name"), juce::String::fromUTF8 (fixtureOldName));
}
} // namespace
