#include "editor/PatchesFixture.h"
#include "platform/Settings.h"
#include "sky/Dataset.h"
#include "support/SettingsFiles.h"
#include "support/TestChild.h"
#include "support/WeekFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace torvik::testing
{
namespace
{
using sorvane::UserPatches;
namespace test = torvik::testing;

/** How a write is made to fail. */
enum class Fault
{
    shortWrite,       ///< the file-size limit lets one byte through, then refuses
    failedWrite,      ///< the file-size limit lets nothing through
    readOnlyFolder,   ///< the target's folder may not be written to
    unreadableTarget  ///< the file to be replaced exists but cannot be read
};

/** One of the instrument's writers, as the musician reaches it. */
struct Writer
{
    const char* name;
    /** Makes the files the write would change (in the test, before the fault). */
    std::function<void()> prepare;
    /** What must be left exactly as it was: the bytes of the files at stake, or a folder's listing. */
    std::function<std::string()> snapshot;
    /** The folder made read-only for the fault of that name. */
    std::function<juce::File()> folder;
    /** Runs the write (in the child) and gives back what the musician is told. */
    std::function<juce::String()> write;
    /** A text that says the write went through. */
    juce::String successText;
    /** What the musician is told when the folder may not be written to. */
    juce::String readOnlyText = "the folder may not be written to.";
    /** Whether the writer reads the file it replaces first (so an unreadable one is a case of its own). */
    bool readsFirst = false;
    /** A writer the musician did not ask for, which fails without a word (the one-time migration at start). */
    bool quiet = false;
    /** What the write needs in memory beyond the files (in the process that writes, before it writes). */
    std::function<void()> arrange = [] {};
};

/** Texts that would tell the musician a write went through. */
const char* const successTexts[] { "Saved as", "Starred.", "Star taken off.", "[" };

/** The instrument's writers on an editor, as the test and its children both build them. */
class WriterTable : public PatchesTest
{
protected:
    static juce::File scratch() { return test::ScopedCleanPresets::scratch(); }

    /** The file's bytes, or its absence. */
    static std::string bytesOf (const juce::File& file)
    {
        return file.existsAsFile() ? test::fileBytes (file) : std::string ("(none)");
    }

    /** Every file below folder with its bytes. */
    static std::string listing (const juce::File& folder)
    {
        std::string text;
        for (const auto& path : test::treeBelow (folder))
            text += path.toStdString() + "=" + bytesOf (folder.getChildFile (path)) + "\n";
        return text;
    }

    /** The status line's text, or the text of the last message box (the exports tell through a box). */
    juce::String told() const { return !messages.empty() ? messages.back().text : content.statusLine.getText(); }

    std::vector<Writer> writers()
    {
        const auto presets = UserPatches::folder();
        const auto favourites = UserPatches::favouritesFile();
        const auto patchExport = scratch().getChildFile ("Exported.json");
        const auto packExport = scratch().getChildFile ("Pack.json");
        const auto hints = sorvane::settings::hintsFile();
        const auto skin = sorvane::settings::skinFile();
        const auto datasets = sorvane::datasetsFolder();
        const auto newFolder = scratch().getChildFile ("Migrated");
        const auto oldFolder = scratch().getChildFile ("Old");

        const auto keepOnePatch = [this] { savePreset ("Kept"); };

        return {
            { "a star",
              [favourites] { test::writeFile (favourites, "f/One\r\nf/Two\r\nf/Three"); },
              [favourites] { return bytesOf (favourites); },
              [presets] { return presets; },
              [this]
              {
                  UserPatches::reloadFavourites();
                  content.toggleCurrentStar();
                  const auto key = content.currentFavouriteKey();
                  return told() + (UserPatches::isStarred (key) ? " [starred in memory]" : "");
              },
              "Starred.", "the folder may not be written to.", true },
            { "a patch saved over itself",
              [this] { savePreset ("My Pad"); },
              [presets] { return listing (presets); },
              [presets] { return presets; },
              [this]
              {
                  content.finishSave (1, "My Pad");
                  return told() + (processor.getUserPatchName() == "My Pad" ? " [named My Pad]" : "");
              },
              "[named My Pad]", "the folder may not be written to.", false, false,
              // The sound differs from the one saved, so a write that went through would change the file.
              [this] { setPlain ("tone", 0.9f); } },
            { "a new patch",
              keepOnePatch,
              [presets] { return listing (presets); },
              [presets] { return presets; },
              [this]
              {
                  content.finishSave (1, "Brand New");
                  return told() + (processor.getUserPatchName() == "Brand New" ? " [named Brand New]" : "");
              },
              "[named Brand New]" },
            { "the hints setting",
              [hints] { test::writeSettingFile ("hints.txt", "on"); },
              [hints] { return bytesOf (hints); },
              [hints] { return hints.getParentDirectory(); },
              [this]
              {
                  processor.hintsOn = true;
                  content.toggleHints();
                  return told();
              },
              "" },
            { "the skin setting",
              [skin] { test::writeSettingFile ("skin.txt", "GRAPHITE"); },
              [skin] { return bytesOf (skin); },
              [skin] { return skin.getParentDirectory(); },
              [] { return sorvane::settings::saveSkinName ("BONE"); },
              "" },
            { "a patch export",
              [patchExport] { test::writeFile (patchExport, "my old export"); },
              [patchExport] { return bytesOf (patchExport); },
              [] { return scratch(); },
              [this, patchExport]
              {
                  content.writePatchFile (patchExport, "Exported");
                  return told();
              },
              "" },
            { "a pack export",
              [keepOnePatch, packExport]
              {
                  keepOnePatch();
                  test::writeFile (packExport, "my old pack");
              },
              [packExport] { return bytesOf (packExport); },
              [] { return scratch(); },
              [this, packExport]
              {
                  content.writePackFile (packExport, { "Mine", "Ada", "1.0", "" });
                  torvik::testing::finishFileWork (processor.fileWork);
                  return told();
              },
              "" },
            { "a pack install",
              [keepOnePatch]
              {
                  keepOnePatch();
                  test::writePackFile ("Dusk.json", test::packObject ("TORVIK", test::namedPack ("Dusk"),
                                                                      { test::packEntry ("A"), test::packEntry ("B") }));
              },
              [presets] { return listing (presets); },
              [presets] { return presets; },
              [this]
              {
                  int count = 0;
                  juce::String error;
                  const auto folder = UserPatches::installPack (scratch().getChildFile ("Dusk.json"),
                                                                processor.parameters, count, error);
                  return error + (folder != juce::File() ? " [installed]" : "");
              },
              "[installed]", "The folder for the pack could not be made: the folder may not be written to." },
            { "a week install",
              [datasets]
              {
                  test::writeFile (datasets.getChildFile ("Mine.json"), "mine");
                  test::writeFile (scratch().getChildFile ("week.json"), testing_sky::smallWeek());
              },
              [datasets] { return listing (datasets); },
              [datasets] { return datasets; },
              [datasets]
              {
                  juce::String error;
                  const auto installed = ostvel::installDataset (datasets, scratch().getChildFile ("week.json"), error);
                  return error + (installed != juce::File() ? " [installed]" : "");
              },
              "[installed]" },
            { "a migration's copy",
              [oldFolder] { test::writeFile (oldFolder.getChildFile ("Old Pad.haverinpreset"), "<SORVANE name=\"Old Pad\"/>"); },
              [] { return listing (scratch()); },
              [] { return scratch(); },
              [oldFolder, newFolder]
              {
                  const auto copied = UserPatches::copyOldPresets (oldFolder, newFolder, "*.haverinpreset");
                  return copied > 0 ? "[copied " + juce::String (copied) + "]" : juce::String();
              },
              "[copied 1]", {}, false, true },
        };
    }
};

/** The test's children: each builds the editor afresh on the files its parent prepared, runs one writer under the
    limits its parent gave and hands back what the musician was told. */
class FileWriterChild : public WriterTable
{
protected:
    // The files are the parent's: nothing is cleared before or after.
    void SetUp() override
    {
        processor.browserCategory = {};
        rescan();
        record (content);
    }
    void TearDown() override {}
};

TEST_F (FileWriterChild, RunsTheWriteItsParentAsksFor)
{
    const auto task = test::childTask();
    if (! task.has_value())
        GTEST_SKIP() << "runs only when a FileWriters test starts it";

    auto table = writers();
    const auto writer = std::find_if (table.begin(), table.end(), [&] (const Writer& w) { return *task == w.name; });
    ASSERT_NE (writer, table.end()) << *task;
    writer->arrange();
    ASSERT_TRUE (test::applyChildLimits());
    ASSERT_TRUE (test::reportToParent (writer->write()));
}

class FileWriters : public WriterTable
{
protected:
    test::ScopedCleanSettings settingsFiles;

    void TearDown() override
    {
        sorvane::datasetsFolder().deleteRecursively();
        PatchesTest::TearDown();
    }

    /** Runs one writer under one fault in a child and checks what it left and said. */
    void check (Writer& writer, Fault fault)
    {
        writer.prepare();
        const auto before = writer.snapshot();

        test::TestChild child { "FileWriterChild.RunsTheWriteItsParentAsksFor", writer.name };
        // The child builds its editor on the parent's files before it takes the limits, which are the write's alone.
        child.limitsFromStart = false;
        auto& limits = child.limits;
        std::optional<test::ScopedMode> mode, openFolder;
        juce::String expected;
        switch (fault)
        {
        // The signal a write past the limit raises keeps its default, as in a host that never touched it: no writer
        // may try such a write.
        case Fault::shortWrite:
            limits.fileSizeLimit = 1;
            limits.sizeSignalIgnored = false;
            expected = "the file would be larger than the system allows.";
            break;
        case Fault::failedWrite:
            limits.fileSizeLimit = 0;
            limits.sizeSignalIgnored = false;
            expected = "the file would be larger than the system allows.";
            break;
        case Fault::readOnlyFolder:
            limits.unprivileged = true;
            expected = writer.readOnlyText;
            writer.folder().createDirectory();
            mode.emplace (writer.folder(), 0555);
            break;
        case Fault::unreadableTarget:
            limits.unprivileged = true;
            // Only the file stands in the way: its folder is open to the child.
            openFolder.emplace (UserPatches::favouritesFile().getParentDirectory(), 0777);
            mode.emplace (UserPatches::favouritesFile(), 0000);
            expected = "favourites.txt could not be read, so it was left as it was.";
            break;
        }

        const auto outcome = test::runTestInChild (child);
        mode.reset();
        openFolder.reset();

        ASSERT_TRUE (outcome.passed) << outcome.failure;
        const auto text = juce::String::fromUTF8 (outcome.report.c_str());
        EXPECT_TRUE (writer.snapshot() == before) << "the files at stake changed";
        for (const auto* success : successTexts)
            EXPECT_FALSE (text.contains (success)) << text;
        if (writer.quiet)
            EXPECT_EQ (text, "");
        else
            EXPECT_TRUE (text.containsIgnoreCase (expected)) << text;
    }
};

// One test a fault: each writer runs in a child of its own, so a fault's cases take a while, and the shards share
// them out.
class FileWritersUnderAFault : public FileWriters, public ::testing::WithParamInterface<Fault>
{
};

TEST_P (FileWritersUnderAFault, AFailedWriteLeavesTheFilesAsTheyWereAndSaysWhyNeverThatItWorked)
{
    const auto fault = GetParam();
    for (auto& writer : writers())
    {
        if (fault == Fault::unreadableTarget && ! writer.readsFirst)
            continue;
        SCOPED_TRACE (writer.name);
        check (writer, fault);
        TearDown();
        test::clearSettingFiles();
        SetUp();
        messages.clear();
    }
}

std::string faultName (const ::testing::TestParamInfo<Fault>& info)
{
    const char* const names[] { "AShortWrite", "AFailedWrite", "AReadOnlyFolder", "AnUnreadableFile" };
    return names[(int) info.param];
}

INSTANTIATE_TEST_SUITE_P (Faults, FileWritersUnderAFault,
                          ::testing::Values (Fault::shortWrite, Fault::failedWrite, Fault::readOnlyFolder,
                                             Fault::unreadableTarget),
                          faultName);

TEST_F (FileWriters, EveryWriterWritesWhenNothingStandsInTheWay)
{
    for (auto& writer : writers())
    {
        SCOPED_TRACE (writer.name);
        writer.prepare();
        rescan();
        writer.arrange();
        const auto before = writer.snapshot();
        const auto text = writer.write();
        EXPECT_TRUE (writer.snapshot() != before) << "nothing was written";
        if (writer.successText.isNotEmpty())
            EXPECT_TRUE (text.contains (writer.successText)) << text;
        TearDown();
        test::clearSettingFiles();
        SetUp();
        messages.clear();
    }
}
} // namespace
} // namespace torvik::testing
