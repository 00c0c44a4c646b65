// label: threads
#include "patches/PackFile.h"
#include "plugin/SorvaneProcessor.h"
#include "support/FinishFileWork.h"
#include "support/PresetsFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace sorvane
{
namespace
{
/** A user with no patches, and pack files of many patches to install. */
class ProcessorFileWork : public ::testing::Test
{
protected:
    // Held by the fixture, so it outlives the processors, which are locals of the test bodies, and
    // with them any job still writing to the folder.
    torvik::testing::ScopedCleanPresets clean;

    // Uses name for both the file and the pack inside it; 2 patches give entries "Pad 0" and "Pad
    // 1". The counts passed by the tests are large where a job has to be still running when it is
    // looked at.
    static juce::File packOf (int patches, const juce::String& name)
    {
        juce::Array<juce::var> entries;
        for (int i = 0; i < patches; ++i)
            entries.add (torvik::testing::packEntry ("Pad " + juce::String (i)));
        return torvik::testing::writePackFile (name + ".json", torvik::testing::packObject ("TORVIK", torvik::testing::namedPack (name), entries));
    }

    /** Every path below the presets folder that belongs to no finished pack: the hidden folders of installs. */
    static juce::StringArray unfinishedInstalls()
    {
        // Looks only at the start of each path, so a hidden entry deeper inside a finished pack
        // isn't listed.
        juce::StringArray hidden;
        for (const auto& path : torvik::testing::treeBelow (UserPatches::folder()))
            if (path.startsWith ("."))
                hidden.add (path);
        return hidden;
    }

    // A sibling of the product's own folder, which is where a constructed processor looks for
    // presets to bring in.
    static juce::File oldPresets()
    {
        return platform::productFolder().getParentDirectory().getChildFile ("HAVERIN").getChildFile ("Presets");
    }

    // Call before constructing a processor, since construction is what starts the copy. Each file
    // carries its own number in its name attribute, so a copy can later be matched to its source.
    static void writeOldPresets (int count)
    {
        for (int i = 0; i < count; ++i)
            torvik::testing::writeFile (oldPresets().getChildFile ("Old " + juce::String (i) + ".haverinpreset"),
                             "<SORVANE name=\"Old " + juce::String (i) + "\"/>");
    }
};

TEST_F (ProcessorFileWork, AnInstallRunsOnTheWorkerAndTheLibraryTakesItOnTheMessageThread)
{
    SorvaneProcessor processor;
    const auto serial = processor.librarySerial;
    std::optional<FileWorker::Outcome> told;
    const auto pack = packOf (300, "Many");

    // An empty string means the request was accepted, not that the install worked; the outcome
    // reaches the callback later.
    ASSERT_EQ (processor.installPackInBackground (pack, [&] (const FileWorker::Outcome& outcome) { told = outcome; }),
               "");
    // The test has not yet let the message thread deliver anything, so the library and its serial
    // must be untouched however far the worker has got.
    EXPECT_TRUE (processor.fileWork.isBusy());
    EXPECT_TRUE (processor.library.packs.empty()) << "the library is the message thread's, changed only at the end";
    EXPECT_EQ (processor.librarySerial, serial);

    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    ASSERT_TRUE (told.has_value());
    EXPECT_EQ (told->error, "");
    EXPECT_EQ (told->count, 300);
    EXPECT_EQ (told->file, UserPatches::folder().getChildFile ("Many"));
    // One step for the whole pack, not one for each of its 300 patches.
    EXPECT_EQ (processor.librarySerial, serial + 1);
    ASSERT_EQ (processor.library.packs.size(), 1u);
    EXPECT_EQ (processor.library.packs[0].presets.size(), 300u);
    EXPECT_TRUE (unfinishedInstalls().isEmpty());
}

TEST_F (ProcessorFileWork, ARequestWhileAJobRunsIsRefusedAndChangesNothing)
{
    SorvaneProcessor processor;
    // Gives the export at the end something to write.
    ASSERT_TRUE (processor.saveUserPatch ("Mine"));
    const auto exported = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("mine.json");
    std::optional<FileWorker::Outcome> installTold, exportTold, secondTold;

    ASSERT_EQ (processor.installPackInBackground (packOf (200, "First"),
                                                  [&] (const FileWorker::Outcome& o) { installTold = o; }),
               "");
    // A refusal comes back as the returned text, which names the job that is running, an install,
    // even though the refused request is an export.
    EXPECT_EQ (processor.exportPackInBackground (exported, {"Mine", "", "", ""},
                                                 [&] (const FileWorker::Outcome& o) { exportTold = o; }),
               "TORVIK is still installing a pack. Try again when that has finished.");
    EXPECT_EQ (processor.installPackInBackground (packOf (1, "Second"),
                                                  [&] (const FileWorker::Outcome& o) { secondTold = o; }),
               "TORVIK is still installing a pack. Try again when that has finished.");

    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    EXPECT_TRUE (installTold.has_value());
    // A refused request is dropped, not queued: its callback stays silent even after the running
    // job has ended.
    EXPECT_FALSE (exportTold.has_value());
    EXPECT_FALSE (secondTold.has_value());
    EXPECT_FALSE (exported.exists());
    ASSERT_EQ (processor.library.packs.size(), 1u);
    EXPECT_EQ (processor.library.packs[0].displayName(), "First");

    // Afterwards the export runs, and counts what it read.
    ASSERT_EQ (processor.exportPackInBackground (exported, {"Mine", "", "", ""},
                                                 [&] (const FileWorker::Outcome& o) { exportTold = o; }),
               "");
    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    ASSERT_TRUE (exportTold.has_value());
    EXPECT_EQ (exportTold->error, "");
    // Only the saved patch counts; the 200 from the pack installed above are not exported with it.
    EXPECT_EQ (exportTold->count, 1);
    EXPECT_EQ (exportTold->file, exported);
    EXPECT_TRUE (mirrow::presets::readPack (exported, {"TORVIK"}, {}).ok);
}

TEST_F (ProcessorFileWork, AProcessorDestroyedMidJobLeavesEachFileWholeOrAbsent)
{
    // The largest pack allowed, to make it likely that the job is still under way when the
    // processor goes.
    const auto pack = packOf (mirrow::presets::maxPackPatches, "Big");
    const auto exported = torvik::testing::ScopedCleanPresets::scratch().getChildFile ("all.json");
    // Existing content makes a damaged replacement visible: afterwards the file must hold either
    // this text or a complete pack.
    torvik::testing::writeFile (exported, "my old pack");
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Mine.torvikpreset"), "<SORVANE name=\"Mine\"/>");

    for (const bool install : {true, false})
    {
        SCOPED_TRACE (install ? "an install" : "an export");
        // Declared outside the inner scope because the callback refers to it and must not outlive
        // it.
        bool told = false;
        {
            auto processor = std::make_unique<SorvaneProcessor>();
            const auto done = [&told] (const FileWorker::Outcome&) { told = true; };
            ASSERT_EQ (install ? processor->installPackInBackground (pack, done)
                               : processor->exportPackInBackground (exported, {"All", "", "", ""}, done),
                       "");
            // Gone at once, with the job under way: the destructor stops it and waits.
        }
        // Lets messages posted before the destruction run. Without this, the check below would
        // pass merely because nothing had been dispatched yet.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (told) << "nothing is told once the processor is gone";

        EXPECT_TRUE (unfinishedInstalls().isEmpty());
        const auto big = UserPatches::folder().getChildFile ("Big");
        // How far the install got depends on timing, so a missing folder is as good as a whole
        // one. Whole means every preset plus one file for the manifest.
        if (big.exists())
            EXPECT_EQ (torvik::testing::treeBelow (big).size(), mirrow::presets::maxPackPatches + 1) << "a pack in place is whole";
        const auto text = exported.loadFileAsString();
        EXPECT_TRUE (text == "my old pack" || mirrow::presets::readPack (exported, {"TORVIK"}, {}).ok)
            << "the export's file is the old one or the whole new one";
    }
}

TEST_F (ProcessorFileWork, ConstructionLeavesAnOlderProductsPresetsToTheWorker)
{
    // Has to come first, as the migration begins inside the processor's constructor.
    writeOldPresets (300);

    SorvaneProcessor processor;
    EXPECT_TRUE (processor.fileWork.isBusy()) << "the construction did not wait for the copy";
    EXPECT_TRUE (processor.library.presets.empty());
    const auto status = processor.fileWork.status();
    EXPECT_EQ (status.verb, "Bringing in");
    EXPECT_EQ (status.things, "presets from HAVERIN");
    EXPECT_FALSE (status.cancellable) << "a migration stopped part-way does not leave everything as it was";
    // Cancelling is refused outright, and the copy goes on to bring in all 300.
    EXPECT_FALSE (processor.fileWork.cancel());

    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    EXPECT_EQ (processor.library.presets.size(), 300u) << "the library shows what arrived";
    // This marker stands for a migration that still has to be completed, so it must be gone once
    // everything has arrived.
    EXPECT_FALSE (UserPatches::folder().getChildFile (".migration-unfinished").exists());

    // A second instance finds nothing left to do and starts no work.
    SorvaneProcessor second;
    EXPECT_FALSE (second.fileWork.isBusy());
    EXPECT_EQ (second.library.presets.size(), 300u);
}

TEST_F (ProcessorFileWork, AMigrationCutShortByTheProcessorGoingIsFinishedAtTheNextStart)
{
    writeOldPresets (300);
    {
        SorvaneProcessor first; // a host's scan: made and destroyed at once, the copy under way
    }

    SorvaneProcessor processor;
    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    EXPECT_EQ (processor.library.presets.size(), 300u);
    EXPECT_FALSE (UserPatches::folder().getChildFile (".migration-unfinished").exists());
    // Compares contents as well as the count: a file cut off part-way by the first processor's end
    // would still be counted as a preset, but its text would differ. The extension changes on the
    // way, the text does not.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ (UserPatches::folder().getChildFile ("Old " + juce::String (i) + ".torvikpreset").loadFileAsString(),
                   "<SORVANE name=\"Old " + juce::String (i) + "\"/>");
}
} // namespace
} // namespace sorvane
