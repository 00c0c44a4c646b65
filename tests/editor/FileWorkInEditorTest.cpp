// label: threads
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

class FileWorkInEditor : public PatchesTest
{
protected:
    /** A job on the processor's worker that holds its count at 412 of 1,000 until the test lets it go, or it is
        asked to stop. */
    struct HeldJob
    {
        juce::WaitableEvent reached, gate;
        std::atomic<bool> sawStop{false};

        sorvane::FileWorker::Job make (bool cancellable)
        {
            sorvane::FileWorker::Job job;
            job.verb = "Installing";
            job.things = "patches";
            job.doing = "installing a pack";
            job.cancellable = cancellable;
            job.work = [this] (sorvane::FileWorker::Progress& progress) -> sorvane::FileWorker::HandBack
            {
                progress.begin (1000);
                for (int i = 0; i < 412; ++i)
                    progress.advance();
                reached.signal();
                while (!gate.wait (5) && !progress.stopRequested())
                {
                }
                sawStop = progress.stopRequested();
                return {};
            };
            return job;
        }
    };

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
    ASSERT_TRUE (job.reached.wait (60000));

    const juce::String line ("Installing 412 of 1,000 patches. Press Escape to stop.");
    EXPECT_TRUE (pumpUntil ([&] { return content.statusLine.getText() == line; })) << content.statusLine.getText();

    EXPECT_TRUE (content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (finishFileWork (processor.fileWork));
    EXPECT_TRUE (job.sawStop);
    content.followFileWork();
    EXPECT_NE (content.statusLine.getText(), line) << "the count goes with the job";
}

// The line says "Press Escape to stop." wherever the keyboard is: Escape from the window stops the job before the
// control holding the keys could take it for its own meaning, which the next Escape then has.
TEST_F (FileWorkInEditor, EscapeStopsAJobWhereverTheKeyboardIs)
{
    EditorWindow window {f};
    ASSERT_NE (window.peer, nullptr);
    const auto pressEscape = [&] { return window.peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); };
    auto& search = content.patchGrid.searchField;

    struct Place
    {
        const char* what;
        std::function<juce::Component&()> setUp;
        /** Whether the place's own meaning of Escape has not been used (true before the second Escape), after it
            (false). */
        std::function<bool()> untouched;
        /** The keys were given by a click that Escape follows at once, with no turn of the message loop between. */
        bool clicked = false;
    };
    const Place places[] = {
        {"the search field, holding text",
         [&]() -> juce::Component&
         {
             content.showSection (sorvane::SorvaneContent::patches);
             search.editor().setText ("Pad", true);
             return search.editor();
         },
         [&] { return search.text() == "Pad"; }},
        {"the search field, clicked with Escape right behind the click",
         [&]() -> juce::Component&
         {
             content.showSection (sorvane::SorvaneContent::patches);
             search.editor().setText ("Pad", true);
             pumpMessages (50);
             const auto centre = search.editor().getLocalBounds().getCentre().toFloat();
             window.pointer (search.editor(), centre, true);
             window.pointer (search.editor(), centre, false);
             return search.editor();
         },
         [&] { return search.text() == "Pad"; }, true},
        {"the mixer brought forward, its veil holding the keys",
         [&]() -> juce::Component&
         {
             content.showSection (sorvane::SorvaneContent::oscMixer);
             content.setMixerFocus (true, false);
             return content.focusVeil;
         },
         [&] { return processor.mixerFocus.load(); }},
        {"a knob, which hands the keys to the content",
         [&]() -> juce::Component&
         {
             content.showSection (sorvane::SorvaneContent::oscMixer);
             return content.learnableControls[0]->slider;
         },
         [] { return true; }},
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.what);
        HeldJob job;
        ASSERT_EQ (processor.fileWork.start (job.make (true)), "");
        ASSERT_TRUE (job.reached.wait (60000));
        const juce::String line ("Installing 412 of 1,000 patches. Press Escape to stop.");
        ASSERT_TRUE (pumpUntil ([&] { return content.statusLine.getText() == line; })) << content.statusLine.getText();

        auto& keys = place.setUp();
        if (! place.clicked)
        {
            keys.grabKeyboardFocus();
            pumpMessages (50);
        }
        ASSERT_TRUE (keys.hasKeyboardFocus (true) || content.hasKeyboardFocus (false));

        EXPECT_TRUE (pressEscape());
        pumpMessages (50);
        EXPECT_TRUE (place.untouched()) << "the first Escape is the job's";
        job.gate.signal();
        ASSERT_TRUE (finishFileWork (processor.fileWork));
        EXPECT_TRUE (job.sawStop);

        // With no job left, Escape means what it meant there.
        pressEscape();
        pumpMessages (50);
        if (&keys != &content.learnableControls[0]->slider)
            EXPECT_FALSE (place.untouched()) << "the second Escape is the place's own";
        content.setMixerFocus (false, false);
    }
}

TEST_F (FileWorkInEditor, AJobTheMusicianMayNotStopIsNotStoppedByEscape)
{
    HeldJob job;
    ASSERT_EQ (processor.fileWork.start (job.make (false)), "");
    ASSERT_TRUE (job.reached.wait (60000));
    EXPECT_FALSE (content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    job.gate.signal();
    ASSERT_TRUE (finishFileWork (processor.fileWork));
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

    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].title, "Could not install that pack");
    EXPECT_EQ (messages[0].text, "TORVIK is still installing a pack. Try again when that has finished.");
    EXPECT_EQ (messages[1].title, "Could not export your patches");
    EXPECT_EQ (messages[1].text, "TORVIK is still installing a pack. Try again when that has finished.");

    job.gate.signal();
    ASSERT_TRUE (finishFileWork (processor.fileWork));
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
    for (const auto& message : messages)
        ADD_FAILURE() << message.title << ": " << message.text;

    const auto pack = mirrow::presets::readPack (exported, {"TORVIK"}, {});
    ASSERT_TRUE (pack.ok) << pack.error;
    ASSERT_EQ (pack.patches.size(), mirrow::presets::maxPackPatches);
    for (const auto& patch : pack.patches)
        EXPECT_FALSE (patch["name"].toString().startsWithChar ('.')) << patch["name"].toString();
}

TEST_F (FileWorkInEditor, AnInstallWhoseEditorClosedMidwayStillReachesTheLibrary)
{
    const auto pack = packOf (mirrow::presets::maxPackPatches, "Big");
    content.importChosenFile (pack);
    EXPECT_TRUE (processor.fileWork.isBusy());

    // The window closes before the job is handed back: what the job hands back must not reach the content.
    processor.editorBeingDeleted (f.editor.get());
    f.editor.reset();

    ASSERT_TRUE (finishFileWork (processor.fileWork));
    ASSERT_EQ (processor.library.packs.size(), 1u);
    EXPECT_EQ (processor.library.packs[0].presets.size(), (size_t)mirrow::presets::maxPackPatches);
    EXPECT_TRUE (messages.empty());

    // An editor opened afterwards lists the pack.
    auto& reopened = f.open (1.0);
    record (reopened);
    reopened.followFileWork();
    const auto last = 100000 + mirrow::presets::maxPackPatches;
    EXPECT_TRUE (std::any_of (reopened.patchGrid.items.begin(), reopened.patchGrid.items.end(),
                              [last] (const auto& item) { return item.id == last; }));
}
} // namespace
} // namespace torvik::testing
