// label: threads (the readers run on a watched thread of their own)

// Every reader of a file the instrument reads, given what a hostile or broken folder may hold in its place: text nested
// far deeper than any real file, a named pipe, a link to /dev/zero and a file far larger than the reader's limit.

#include "patches/Library.h"
#include "patches/UserPatches.h"
#include "platform/AppDataFolder.h"
#include "platform/FileGuards.h"
#include "platform/Settings.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"
#include "sky/Dataset.h"
#include "support/CraftedTexts.h"
#include "support/HostileFiles.h"
#include "support/PatchTree.h"
#include "support/PresetsFolder.h"
#include "support/SettingsFiles.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using hostile::Hostile;
using hostile::hostileName;
using hostile::plant;

const std::vector<Hostile> jsonKinds { Hostile::deepArrays, Hostile::deepObjects, Hostile::namedPipe,
                                       Hostile::zeroLink, Hostile::overLimit };
const std::vector<Hostile> xmlKinds { Hostile::deepElements, Hostile::namedPipe, Hostile::zeroLink,
                                      Hostile::overLimit };
const std::vector<Hostile> plainKinds { Hostile::namedPipe, Hostile::zeroLink, Hostile::overLimit };

/** The week files' sentence for a path that is there but is no file to read. */
juce::String notOrdinary (const juce::File& file)
{
    return "The file at " + file.getFullPathName()
           + " cannot be read: it is not an ordinary file but a named pipe, a device or a socket.";
}

/** The sentence the week readers give each hostile week file. */
juce::String weekRefusal (const juce::File& file, Hostile kind)
{
    switch (kind)
    {
        case Hostile::deepArrays:
        case Hostile::deepObjects:
        case Hostile::deepElements: return "That is not a readable JSON file. It nests more deeply than any file of its kind.";
        case Hostile::namedPipe:
        case Hostile::zeroLink: return notOrdinary (file);
        case Hostile::overLimit:
            return "That file is 4.0 GB. A week of close approaches is a few tens of kilobytes, so that is not one.";
    }
    return {};
}

struct HostileFiles : ::testing::Test
{
    torvik::testing::ScopedCleanPresets presets;
    torvik::testing::ScopedCleanSettings settings;
    torvik::testing::PatchTree tree;
    juce::File scratch = torvik::testing::ScopedCleanPresets::scratch();

    struct Reader
    {
        const char* name;
        const std::vector<Hostile>& kinds;
        /** Where the hostile file goes. */
        std::function<juce::File()> place;
        /** Runs the reader on the file and tells what came of it. */
        std::function<juce::String (const juce::File&)> read;
        /** What should come of it. */
        std::function<juce::String (const juce::File&, Hostile)> expected;
    };
};

TEST_F (HostileFiles, EveryReaderRefusesDeepTextPipesDevicesAndHugeFilesWithoutHangingOrCrashing)
{
    const auto datasets = sorvane::datasetsFolder();
    sorvane::SorvaneProcessor processor;
    const auto gravityBefore = tree.value ("gravity");

    const auto refusedOrDefault = [] (const juce::File&, Hostile) { return juce::String ("refused"); };
    const auto presetOutcome = [this, gravityBefore] (const juce::File& file)
    {
        if (sorvane::UserPatches::isReadablePreset (file))
            return juce::String ("taken as a preset");
        if (sorvane::UserPatches::loadPreset (file, tree.parameters))
            return juce::String ("loaded");
        return juce::String (tree.value ("gravity") == gravityBefore ? "refused" : "refused after changing the patch");
    };
    const auto settingOutcome = [] (const juce::String& read, const juce::String& fallback)
    { return read == fallback ? juce::String ("default") : "read as \"" + read.substring (0, 40) + "\""; };

    const Reader readers[] = {
        { "week check", jsonKinds, [this] { return scratch.getChildFile ("Week.json"); },
          [] (const juce::File& file) { return ostvel::checkDatasetFile (file).error; }, weekRefusal },
        { "week install", jsonKinds, [this] { return scratch.getChildFile ("Install.json"); },
          [datasets] (const juce::File& file)
          {
              juce::String error;
              const auto installed = ostvel::installDataset (datasets, file, error);
              return installed != juce::File() || datasets.getNumberOfChildFiles (juce::File::findFiles) > 0
                         ? "installed " + installed.getFileName()
                         : error;
          },
          weekRefusal },
        { "week played by the processor", jsonKinds, [datasets] { return datasets.getChildFile ("Installed.json"); },
          [&processor] (const juce::File& file)
          { return processor.playWeekFile (file) ? juce::String ("played") : processor.weekStatus(); },
          weekRefusal },
        { "hints.txt", plainKinds, [] { return sorvane::settings::hintsFile(); },
          [settingOutcome] (const juce::File&)
          { return settingOutcome (sorvane::settings::hintsOn() ? "on" : "off", "on"); },
          [] (const juce::File&, Hostile) { return juce::String ("default"); } },
        { "controller.txt", plainKinds, [] { return sorvane::settings::controllerFile(); },
          [settingOutcome] (const juce::File&)
          { return settingOutcome (sorvane::settings::defaultControllerProfile(), {}); },
          [] (const juce::File&, Hostile) { return juce::String ("default"); } },
        { "skin.txt", plainKinds, [] { return sorvane::settings::skinFile(); },
          [settingOutcome] (const juce::File&) { return settingOutcome (sorvane::settings::savedSkinName(), {}); },
          [] (const juce::File&, Hostile) { return juce::String ("default"); } },
        { "pack file", jsonKinds, [this] { return scratch.getChildFile ("Pack.json"); },
          [this] (const juce::File& file)
          {
              int count = -1;
              juce::String error;
              const auto folder = sorvane::UserPatches::installPack (file, tree.parameters, count, error);
              return folder != juce::File() ? "installed " + folder.getFileName() : error;
          },
          [] (const juce::File&, Hostile kind)
          {
              return juce::String (kind == Hostile::deepArrays || kind == Hostile::deepObjects
                                       ? "That file is not a pack."
                                       : "That file could not be read.");
          } },
        { "pack.json of a pack folder", jsonKinds,
          [] { return sorvane::UserPatches::folder().getChildFile ("Pack").getChildFile ("pack.json"); },
          [] (const juce::File& file)
          {
              const auto manifest = mirrow::presets::readPackManifest (file.getParentDirectory());
              return manifest.name.isEmpty() ? juce::String ("refused") : "read as " + manifest.name;
          },
          refusedOrDefault },
        { "preset", xmlKinds, [this] { return scratch.getChildFile ("Deep.torvikpreset"); }, presetOutcome,
          refusedOrDefault },
        { "slot preset", xmlKinds, [] { return sorvane::UserPatches::folder().getChildFile ("slot-01.torvikpreset"); },
          presetOutcome, refusedOrDefault },
        { "patch import", jsonKinds, [this] { return scratch.getChildFile ("Patch.json"); },
          [this] (const juce::File& file)
          {
              int count = -1;
              return sorvane::UserPatches::importFile (file, tree.parameters, count) == 0 ? juce::String ("refused")
                                                                                           : juce::String ("imported");
          },
          refusedOrDefault },
        { "take file", plainKinds, [this] { return scratch.getChildFile ("Take.wav"); },
          [&processor] (const juce::File& file)
          {
              if (processor.loadTakeFile (file) || sorvane::take::canRead (file))
                  return juce::String ("loaded");
              return sorvane::take::loadFailureText (file);
          },
          [] (const juce::File& file, Hostile kind)
          {
              return kind == Hostile::overLimit ? "could not read " + file.getFileName()
                                                : "Nothing was loaded: " + file.getFileName()
                                                      + " is not an ordinary file but a named pipe, a device or a "
                                                        "socket.";
          } },
    };

    for (const auto& reader : readers)
    {
        for (const auto kind : reader.kinds)
        {
            const auto what = juce::String (reader.name) + ", " + hostileName (kind);
            SCOPED_TRACE (what);
            const auto file = reader.place();
            plant (file, kind);

            const auto outcome = hostile::readWatched ([&reader, file] { return reader.read (file); }, file, what);
            EXPECT_EQ (outcome, reader.expected (file, kind));
            file.deleteRecursively();
            datasets.deleteRecursively();
        }
    }
}

TEST_F (HostileFiles, AWeekFileThatIsThereButCannotBeReadIsNotReportedMissing)
{
    // A loop of links: there is something at the path, but nothing can be read through it.
    const auto loop = scratch.getChildFile ("Loop.json");
    const auto other = scratch.getChildFile ("Other.json");
    scratch.createDirectory();
    ASSERT_EQ (::symlink (other.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (loop.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

    const auto missing = scratch.getChildFile ("Missing.json");
    const auto dangling = scratch.getChildFile ("Dangling.json");
    ASSERT_EQ (::symlink (missing.getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);
    const auto pipe = scratch.getChildFile ("Pipe.json");
    plant (pipe, Hostile::namedPipe);

    const struct
    {
        const char* what;
        juce::File file;
        juce::String error;
    } cases[] = {
        { "a loop of links", loop,
          "The file at " + loop.getFullPathName() + " cannot be read: it is a link that leads round in a circle." },
        { "a named pipe", pipe, notOrdinary (pipe) },
        { "nothing", missing, "There is no file at " + missing.getFullPathName() + "." },
        { "a link to nothing", dangling, "There is no file at " + dangling.getFullPathName() + "." },
        { "a folder", scratch, "There is no file at " + scratch.getFullPathName() + "." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (hostile::readWatched ([file = c.file] { return ostvel::checkDatasetFile (file).error; }, c.file, c.what),
                   c.error);
    }
}

TEST_F (HostileFiles, DeeplyNestedWeekTextIsRefusedBeforeTheParser)
{
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "arrays", juce::String::repeatedString ("[", 1000000) },
        { "objects", juce::String::repeatedString ("{\"a\":", 200000) },
        { "under the days", "{\"near_earth_objects\":{\"2024-01-01\":" + juce::String::repeatedString ("[{\"b\":", 200000) },
        { "one past the limit", juce::String::repeatedString ("[", ostvel::maximumFeedDepth + 1)
                                    + juce::String::repeatedString ("]", ostvel::maximumFeedDepth + 1) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (ostvel::parseFeed (c.text).error,
                   "Could not read the feed. It nests more deeply than any file of its kind.");
        EXPECT_EQ (ostvel::checkDataset (c.text, "Deep").error, "That is not a readable JSON file. It nests more deeply than any file of its kind.");
    }

    // At the limit the parser reads it, and it is refused for what it is, not for its depth.
    const auto atLimit = juce::String::repeatedString ("[", ostvel::maximumFeedDepth)
                         + juce::String::repeatedString ("]", ostvel::maximumFeedDepth);
    EXPECT_EQ (ostvel::parseFeed (atLimit).error, "The feed has no near_earth_objects.");
}
} // namespace

namespace
{
/** True for a whole sentence: a capital first, a full stop last. */
bool isSentence (const juce::String& text)
{
    return text.isNotEmpty() && juce::CharacterFunctions::isUpperCase (text[0]) && text.endsWithChar ('.');
}

TEST_F (HostileFiles, CraftedDeepTextsAreRefusedBySentenceByEveryReaderAndTheProcessLivesOn)
{
    const auto datasets = sorvane::datasetsFolder();
    const auto presetsFolder = sorvane::UserPatches::folder();
    auto processor = std::make_unique<sorvane::SorvaneProcessor>();

    // A reader that says why gives its sentence; one that meets the file while scanning a folder passes it over
    // quietly and gives "passed over".
    struct Crafted
    {
        const char* name;
        bool xml;
        std::function<juce::String (const juce::String& text)> read;
    };
    const auto inFile = [this] (const char* name, const juce::String& text)
    {
        const auto file = scratch.getChildFile (name);
        scratch.createDirectory();
        EXPECT_TRUE (file.replaceWithText (text, false, false));
        return file;
    };

    const Crafted readers[] = {
        { "slot preset, at construction", true,
          [&] (const juce::String& text)
          {
              presetsFolder.createDirectory();
              EXPECT_TRUE (presetsFolder.getChildFile ("slot-01.torvikpreset").replaceWithText (text, false, false));
              processor.reset();
              processor = std::make_unique<sorvane::SorvaneProcessor>();
              const auto taken = presetsFolder.getNumberOfChildFiles (juce::File::findFiles, "*.torvikpreset") > 1;
              presetsFolder.deleteRecursively();
              return juce::String (taken ? "taken as a patch" : "passed over");
          } },
        { "preset chosen", true,
          [&] (const juce::String& text)
          {
              const auto file = inFile ("Crafted.torvikpreset", text);
              const auto gravity = tree.value ("gravity");
              if (sorvane::UserPatches::loadPreset (file, tree.parameters) || tree.value ("gravity") != gravity)
                  return juce::String ("loaded");
              return sorvane::UserPatches::presetReadFault (file);
          } },
        { "library scan of a preset", true,
          [&] (const juce::String& text)
          {
              presetsFolder.createDirectory();
              EXPECT_TRUE (presetsFolder.getChildFile ("Crafted.torvikpreset").replaceWithText (text, false, false));
              const auto found = sorvane::UserPatches::isReadablePreset (presetsFolder.getChildFile ("Crafted.torvikpreset"));
              presetsFolder.deleteRecursively();
              return juce::String (found ? "taken as a patch" : "passed over");
          } },
        { "state", true,
          [&] (const juce::String& text)
          {
              const auto block = torvik::testing::makeStateBlock (text);
              processor->setStateInformation (block.getData(), (int) block.getSize());
              return processor->weekStatus();
          } },
        { "week saved in a state", false,
          [&] (const juce::String& text)
          {
              juce::MemoryBlock state;
              processor->getStateInformation (state);
              auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8,
                                                                 (int) state.getSize() - 9));
              xml->setAttribute ("live", 1);
              xml->setAttribute ("liveTitle", "Crafted");
              xml->setAttribute ("liveJson", text);
              const auto block = torvik::testing::makeStateBlock (xml->toString());
              processor->setStateInformation (block.getData(), (int) block.getSize());
              return processor->weekStatus();
          } },
        { "week check", false,
          [&] (const juce::String& text) { return ostvel::checkDatasetFile (inFile ("Week.json", text)).error; } },
        { "week install", false,
          [&] (const juce::String& text)
          {
              juce::String error;
              const auto installed = ostvel::installDataset (datasets, inFile ("Install.json", text), error);
              return installed != juce::File() ? "installed " + installed.getFileName() : error;
          } },
        { "week played", false,
          [&] (const juce::String& text)
          {
              datasets.createDirectory();
              const auto file = datasets.getChildFile ("Installed.json");
              EXPECT_TRUE (file.replaceWithText (text, false, false));
              return processor->playWeekFile (file) ? juce::String ("played") : processor->weekStatus();
          } },
        { "pack import", false,
          [&] (const juce::String& text)
          {
              int count = -1;
              juce::String error;
              const auto folder = sorvane::UserPatches::installPack (inFile ("Pack.json", text), tree.parameters, count, error);
              return folder != juce::File() ? "installed " + folder.getFileName() : error;
          } },
        { "patch file", false,
          [&] (const juce::String& text)
          {
              const auto file = inFile ("Patch.json", text);
              int count = -1;
              if (sorvane::UserPatches::importFile (file, tree.parameters, count) != 0)
                  return juce::String ("imported");
              return sorvane::readJsonFile (file, sorvane::UserPatches::maxImportBytes,
                                            sorvane::UserPatches::maxPatchJsonDepth, "a patch file")
                  .error;
          } },
        { "pack folder's manifest", false,
          [&] (const juce::String& text)
          {
              const auto folder = presetsFolder.getChildFile ("Crafted Pack");
              folder.createDirectory();
              EXPECT_TRUE (folder.getChildFile ("pack.json").replaceWithText (text, false, false));
              const auto manifest = mirrow::presets::readPackManifest (folder);
              presetsFolder.deleteRecursively();
              return manifest.name.isEmpty() ? juce::String ("passed over") : "read as " + manifest.name;
          } },
    };

    for (const auto& reader : readers)
    {
        for (const auto& crafted : reader.xml ? torvik::testing::craftedXml() : torvik::testing::craftedJson())
        {
            SCOPED_TRACE (juce::String (reader.name) + ", " + crafted.name);
            const auto outcome = reader.read (crafted.text);
            EXPECT_TRUE (outcome == "passed over" || isSentence (outcome)) << outcome;
            EXPECT_FALSE (outcome.startsWith ("taken") || outcome.startsWith ("loaded") || outcome.startsWith ("installed")
                          || outcome.startsWith ("played") || outcome.startsWith ("imported")
                          || outcome.startsWith ("read as"))
                << outcome;
            scratch.deleteRecursively();
            datasets.deleteRecursively();
        }
    }
}
} // namespace
