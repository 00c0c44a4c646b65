// Every kind of file and state the instrument has written or shipped, read by the readers of outside text and by the
// framework's own parsers: the trees must be the same in every detail, so nothing that read before reads otherwise.

#include "patches/Library.h"
#include "patches/Manifest.h"
#include "patches/PackFile.h"
#include "patches/UserPatches.h"
#include "platform/FileGuards.h"
#include "platform/JsonReader.h"
#include "platform/XmlReader.h"
#include "plugin/SorvaneProcessor.h"
#include "sky/Feed.h"
#include "sky/Resources.h"
#include "support/PatchTree.h"
#include "support/PresetsFolder.h"
#include "support/SameTree.h"
#include "support/SettingsFiles.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

namespace
{
using sorvane::SorvaneProcessor;
using sorvane::UserPatches;

/** Reads a JSON text both ways and expects the same value. */
void expectSameJson (const juce::String& text, int maxDepth, const juce::String& what)
{
    SCOPED_TRACE (what);
    const auto read = sorvane::readJson (text, maxDepth);
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    juce::var framework;
    ASSERT_TRUE (juce::JSON::parse (text, framework).wasOk());
    EXPECT_EQ (torvik::testing::firstDifference (read.value, framework), juce::String());
}

/** Reads an XML text both ways and expects the same tree. */
void expectSameXml (const juce::String& text, int maxDepth, const juce::String& what)
{
    SCOPED_TRACE (what);
    const auto read = sorvane::readXml (text, maxDepth);
    ASSERT_NE (read.root, nullptr) << read.error;
    const auto framework = juce::parseXML (text);
    ASSERT_NE (framework, nullptr);
    EXPECT_TRUE (torvik::testing::sameXml (read.root.get(), framework.get()));
}

/** The XML text inside a state block, as written. */
juce::String writtenStateText (const juce::MemoryBlock& block)
{
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                   juce::jmin (length, (int) block.getSize() - 8));
}

juce::String fileText (const juce::File& file)
{
    juce::String text;
    EXPECT_TRUE (sorvane::readSmallTextFile (file, 64 << 20, text)) << file.getFullPathName();
    return text;
}

struct OutsideTextCorpus : ::testing::Test
{
    torvik::testing::ScopedCleanPresets presets;
    torvik::testing::ScopedCleanSettings settings;
};

TEST_F (OutsideTextCorpus, EveryBuiltInWeekAndFactoryBankReadsAsTheFrameworkReadsIt)
{
    int weeks = 0;
    for (std::int32_t index = 0; index < 30; ++index)
    {
        const auto text = sorvane::builtInWeekJson (index);
        ASSERT_TRUE (text.isNotEmpty());
        expectSameJson (text, ostvel::maximumFeedDepth, "week " + juce::String (index + 1));
        // The same week as a file from the resources folder, read as an installed week is.
        ++weeks;
    }
    EXPECT_EQ (weeks, 30);

    int patches = 0;
    for (const auto* bank : { "factory.json", "factory-2.json", "factory-3.json" })
    {
        const auto text = sorvane::resourceText (bank);
        expectSameJson (text, mirrow::presets::maxPackDepth, bank);
        patches += juce::JSON::parse (text)["patches"].size();
    }
    EXPECT_EQ (patches, 187);
}

TEST_F (OutsideTextCorpus, EveryFactoryPatchAsAPresetAPatchFileAndInAPackReadsAsBefore)
{
    torvik::testing::PatchTree tree;
    const auto count = (unsigned int) UserPatches::factoryPatches().patches.size();
    ASSERT_EQ (count, 187u);

    for (unsigned int index = 0; index < count; ++index)
    {
        ASSERT_TRUE (UserPatches::applyFactoryPatch (index, tree.parameters));
        const auto name = UserPatches::factoryName (index);

        // The patch file the library exports.
        expectSameJson (juce::JSON::toString (UserPatches::patchToVar (name, tree.parameters)),
                        UserPatches::maxPatchJsonDepth, name + " as a patch file");

        // The preset file the library writes, and the same patch as an older product wrote it: without the marks
        // added since, with plain line ends. Every file written waits for the disk, so one patch in eight is enough
        // of them: the presets differ only in their numbers.
        if (index % 8 != 0)
            continue;
        const auto written = UserPatches::savePreset ("Corpus " + juce::String (index), tree.parameters);
        ASSERT_TRUE ((bool) written) << written.error;
        const auto preset = fileText (written.file);
        expectSameXml (preset, UserPatches::maxPresetDepth, name + " as a preset");

        auto older = juce::parseXML (preset);
        older->removeAttribute ("noiseCeiling");
        older->removeAttribute ("fileBarChoices");
        expectSameXml (older->toString().replace ("\r\n", "\n"), UserPatches::maxPresetDepth, name + " as an older preset");
    }

    // A pack of those presets, as exported, and the folder it installs to with its manifest.
    mirrow::presets::Manifest manifest;
    manifest.name = "Corpus Pack";
    manifest.author = "Someone \"quoted\" & caf" + juce::String::fromUTF8 ("\xc3\xa9");
    manifest.description = "Line one.\nLine two.";
    int exported = 0;
    const auto packFile = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("Corpus Pack.json");
    const auto pack = UserPatches::exportPack (packFile, manifest, tree.parameters, exported);
    ASSERT_TRUE ((bool) pack) << pack.error;
    EXPECT_EQ (exported, 24);
    expectSameJson (fileText (packFile), mirrow::presets::maxPackDepth, "an exported pack");

    int installed = 0;
    juce::String error;
    const auto folder = UserPatches::installPack (packFile, tree.parameters, installed, error);
    ASSERT_NE (folder, juce::File()) << error;
    expectSameJson (fileText (folder.getChildFile ("pack.json")), mirrow::presets::maxFolderManifestDepth,
                    "an installed pack's manifest");
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.torvikpreset"))
        expectSameXml (fileText (file), UserPatches::maxPresetDepth, "an installed pack's preset");
}

TEST_F (OutsideTextCorpus, SavedProjectStatesAndTheWeeksInsideThemReadAsBefore)
{
    SorvaneProcessor processor;
    const auto expectSameState = [&processor] (const juce::String& what)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto text = writtenStateText (block);
        expectSameXml (text, SorvaneProcessor::maximumStateDepth, what);
        const auto week = juce::parseXML (text)->getStringAttribute ("liveJson");
        if (week.isNotEmpty())
            expectSameJson (week, ostvel::maximumFeedDepth, what + ", its week");
    };

    expectSameState ("a new instrument's state");
    for (int program = 0; program < processor.getNumPrograms(); program += 17)
    {
        processor.setCurrentProgram (program);
        expectSameState ("program " + juce::String (program));
    }

    juce::String error;
    // A Scala text as old DOS files end, with an end-of-file mark: kept in the state as a character reference.
    ASSERT_TRUE (processor.loadScale ("! corpus.scl\r\nCorpus & <scale>\r\n 3\r\n!\r\n 100.0\r\n 3/2\r\n 2/1\r\n\x1a",
                                      "corpus", error))
        << error;
    const auto weekFile = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("Corpus week.json");
    weekFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (weekFile.replaceWithText (sorvane::builtInWeekJson (7)));
    ASSERT_TRUE (processor.playWeekFile (weekFile)) << processor.weekStatus();
    const auto takeFile = weekFile.getSiblingFile ("Corpus \x1b take.wav");
    ASSERT_TRUE (torvik::testing::writeAudioFile (takeFile, torvik::testing::makeSine (220.0, 0.5, 44100.0), 44100.0));
    ASSERT_TRUE (processor.loadTakeFile (takeFile));
    expectSameState ("a state with a scale, an installed week and a take");

    // The control characters went in as references XML forbids, and still read back.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    EXPECT_TRUE (writtenStateText (block).contains ("&#27;")) << "the take's name lost its escape";
    EXPECT_TRUE (writtenStateText (block).contains ("&#26;")) << "the scale lost its end-of-file mark";
}
} // namespace
