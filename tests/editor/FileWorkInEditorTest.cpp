// label: threads
#include "editor/HeldJob.h"
#include "editor/PatchesFixture.h"
#include "patches/PackFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace torvik::testing
{
namespace
{
using namespace torvik::testing;

// Drives the processor's file worker through the editor and checks what the musician sees while a
// job runs, when it is stopped, when a second request arrives and when the window closes midway.
// Most cases start a `HeldJob`, act on `content` while its count stands still, then let it go by
// `gate` or by Escape. `finishFileWork` has to succeed before the results of a job are read.
// Refusals are read from `messages`, and an opened export dialog from `manifestDefaults`; both
// keep their entries through a test, so later checks count on from earlier ones.
class FileWorkInEditor : public PatchesTest
{
protected:
    // Entries are numbered from zero: `packOf (2, "Dusk")` writes Dusk.json, a pack named Dusk
    // that holds "Pad 0" and "Pad 1".
    juce::File packOf (int patches, const juce::String& name)
    {
        juce::Array<juce::var> entries;
        for (int i = 0; i < patches; ++i)
            entries.add (packEntry ("Pad " + juce::String (i)));
        return writePackFile (name + ".json", packObject ("TORVIK", namedPack (name), entries));
    }
};

TEST_F (FileWorkInEditor, TheProgressLineReadsTheCountOnceAJobHasRunHalfASecond)
{
    using Status = sorvane::FileWorker::Status;
    const auto status =
        [] (bool running, double seconds, int done, int total, const char* verb, const char* things, bool cancellable)
    {
        Status s;
        s.running = running;
        s.seconds = seconds;
        s.done = done;
        s.total = total;
        s.verb = verb;
        s.things = things;
        s.cancellable = cancellable;
        return s;
    };
    // The first three rows share their counts, so only the running flag and the time decide:
    // nothing at 0.2 seconds, the full line at 0.6. A total of 0 leaves the numbers out, and a job
    // that is not cancellable loses the sentence about Escape.
    const std::pair<Status, const char*> cases[] = {
        {status (false, 3.0, 412, 1000, "Installing", "patches", true), ""},
        {status (true, 0.2, 412, 1000, "Installing", "patches", true), ""},
        {status (true, 0.6, 412, 1000, "Installing", "patches", true),
         "Installing 412 of 1,000 patches. Press Escape to stop."},
        {status (true, 9.0, 1000, 1000, "Exporting", "patches", true),
         "Exporting 1,000 of 1,000 patches. Press Escape to stop."},
        {status (true, 2.0, 3, 1200, "Bringing in", "presets from HAVERIN", false),
         "Bringing in 3 of 1,200 presets from HAVERIN."},
        {status (true, 2.0, 0, 0, "Exporting", "patches", true), "Exporting patches. Press Escape to stop."},
    };
    for (const auto& [shown, line] : cases)
        EXPECT_EQ (sorvane::SorvaneContent::fileWorkLine (shown), line);
}

TEST_F (FileWorkInEditor, TheCountShowsInTheStatusLineAndEscapeStopsTheJob)
{
    HeldJob job;
    ASSERT_EQ (processor.fileWork.start (job.make (true)), "");
    // The job signals this after its 412th step and then holds, so the count can no longer move
    // under the comparison below.
    ASSERT_TRUE (job.reached.wait (60000));

    const juce::String line ("Installing 412 of 1,000 patches. Press Escape to stop.");
    // The line stays empty until the job has run long enough, so it is polled for rather than read
    // once.
    EXPECT_TRUE (pumpUntil ([&] { return content.statusLine.getText() == line; })) << content.statusLine.getText();

    // The gate is never opened in this test. Only a stop request can end the job's loop, so the
    // wait below succeeds only if Escape reached the worker.
    EXPECT_TRUE (content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (finishFileWork (processor.fileWork));
    EXPECT_TRUE (job.sawStop);
    content.followFileWork();
    EXPECT_NE (content.statusLine.getText(), line) << "the count goes with the job";
}

TEST_F (FileWorkInEditor, AJobTheMusicianMayNotStopIsNotStoppedByEscape)
{
    HeldJob job;
    ASSERT_EQ (processor.fileWork.start (job.make (false)), "");
    ASSERT_TRUE (job.reached.wait (60000));
    // False means the editor did not take the key, which leaves it free for others to handle.
    EXPECT_FALSE (content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    job.gate.signal();
    ASSERT_TRUE (finishFileWork (processor.fileWork));
    // The job sets this from the stop request after leaving its loop, so a request made by Escape
    // would show here even though the gate was opened.
    EXPECT_FALSE (job.sawStop);
}

TEST_F (FileWorkInEditor, ImportAndExportWhileAJobRunsAreRefusedInASentence)
{
    savePreset ("Mine");
    rescan();
    HeldJob job;
    ASSERT_EQ (processor.fileWork.start (job.make (true)), "");

    const auto pack = packOf (2, "Dusk");
    content.importChosenFile (pack);
    const auto exported = ScopedCleanPresets::scratch().getChildFile ("mine.json");
    content.writePackFile (exported, {"Mine", "", "", ""});

    // Both refusals must be there while the job is still held, so they come from the calls
    // themselves and not from a later hand-back.
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].title, "Could not install that pack");
    EXPECT_EQ (messages[0].text, "TORVIK is still installing a pack. Try again when that has finished.");
    EXPECT_EQ (messages[1].title, "Could not export your patches");
    EXPECT_EQ (messages[1].text, "TORVIK is still installing a pack. Try again when that has finished.");

    job.gate.signal();
    ASSERT_TRUE (finishFileWork (processor.fileWork));
    // Checked after the job has ended: a refused import or export is dropped, not queued to run
    // once the worker is free.
    EXPECT_TRUE (processor.library.packs.empty());
    EXPECT_FALSE (exported.exists());
}

TEST_F (FileWorkInEditor, AnExportThatCannotRunIsRefusedBeforeItsDialogs)
{
    // A job running: the menu says so at once, and the job goes on.
    HeldJob job;
    ASSERT_EQ (processor.fileWork.start (job.make (true)), "");
    content.handleFileMenu (3);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Could not export your patches");
    EXPECT_EQ (messages[0].text, "TORVIK is still installing a pack. Try again when that has finished.");
    EXPECT_TRUE (manifestDefaults.empty()) << "no dialog was opened";
    EXPECT_FALSE (job.sawStop);
    job.gate.signal();
    ASSERT_TRUE (finishFileWork (processor.fileWork));

    // More saved patches than a pack holds, as the library's last scan counts them.
    sorvane::UserPatches::folder().createDirectory();
    // The `<=` is deliberate: it writes one file more than a pack holds, P0 to P1024, which gives
    // the 1,025 in the message below.
    for (int i = 0; i <= mirrow::presets::maxPackPatches; ++i)
        sorvane::UserPatches::folder().getChildFile ("P" + juce::String (i) + sorvane::presetExtension)
            .replaceWithText (R"(<SORVANE name="p"/>)");
    rescan();
    content.handleFileMenu (3);
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[1].title, "Could not export your patches");
    EXPECT_EQ (messages[1].text, "A pack holds at most 1,024 patches, and you have 1,025.");
    EXPECT_TRUE (manifestDefaults.empty());
}

// A full library with hidden files beside it: the menu, the export's count and the pack it writes all hold the patches
// the browser lists, and only those.
TEST_F (FileWorkInEditor, HiddenFilesBesideAFullLibraryAreNeitherCountedNorExported)
{
    sorvane::UserPatches::folder().createDirectory();
    // Exactly the limit this time. If the six hidden files below were counted too, the total would
    // be 1,030 and the export would be refused.
    for (int i = 0; i < mirrow::presets::maxPackPatches; ++i)
        sorvane::UserPatches::folder().getChildFile ("P" + juce::String (i) + sorvane::presetExtension)
            .replaceWithText (R"(<SORVANE name="p"/>)");
    for (int i = 0; i < 6; ++i)
        sorvane::UserPatches::folder().getChildFile (".P" + juce::String (i) + sorvane::presetExtension)
            .replaceWithText (R"(<SORVANE name="hidden"/>)");
    rescan();
    ASSERT_EQ (processor.userPatchFiles.size(), (size_t) mirrow::presets::maxPackPatches);

    content.handleFileMenu (3);
    EXPECT_TRUE (messages.empty());
    ASSERT_EQ (manifestDefaults.size(), 1u) << "the pack's dialog opened";

    const auto exported = ScopedCleanPresets::scratch().getChildFile ("full.json");
    content.writePackFile (exported, {"Full", "", "", ""});
    ASSERT_TRUE (finishFileWork (processor.fileWork));
    // Any box shown by now fails the test with its own text, so a failed export gives its reason
    // before the pack is read back.
    for (const auto& message : messages)
        ADD_FAILURE() << message.title << ": " << message.text;

    const auto pack = mirrow::presets::readPack (exported, {"TORVIK"}, {});
    ASSERT_TRUE (pack.ok) << pack.error;
    ASSERT_EQ (pack.patches.size(), mirrow::presets::maxPackPatches);
    // The count alone would hold if a hidden patch had taken the place of a listed one, so the
    // names are checked for the leading dot too.
    for (const auto& patch : pack.patches)
        EXPECT_FALSE (patch["name"].toString().startsWithChar ('.')) << patch["name"].toString();
}

TEST_F (FileWorkInEditor, AnInstallWhoseEditorClosedMidwayStillReachesTheLibrary)
{
    const auto pack = packOf (mirrow::presets::maxPackPatches, "Big");
    content.importChosenFile (pack);
    // The job has to be in flight here, or closing the window below would prove nothing.
    EXPECT_TRUE (processor.fileWork.isBusy());

    // The window closes before the job is handed back: what the job hands back must not reach the content.
    processor.editorBeingDeleted (f.editor.get());
    // JUCE expects the processor to have let go of its editor before the editor is destroyed, so
    // this follows the call above. From here on the test uses the processor and `reopened`, not
    // `content`.
    f.editor.reset();

    ASSERT_TRUE (finishFileWork (processor.fileWork));
    ASSERT_EQ (processor.library.packs.size(), 1u);
    EXPECT_EQ (processor.library.packs[0].presets.size(), (size_t)mirrow::presets::maxPackPatches);
    EXPECT_TRUE (messages.empty());

    // An editor opened afterwards lists the pack.
    auto& reopened = f.open (1.0);
    record (reopened);
    reopened.followFileWork();
    // For a pack of 1,024 patches this is 101,024.
    const auto last = 100000 + mirrow::presets::maxPackPatches;
    EXPECT_TRUE (std::any_of (reopened.patchGrid.items.begin(), reopened.patchGrid.items.end(),
                              [last] (const auto& item) { return item.id == last; }));
}
} // namespace
} // namespace torvik::testing
