/*
 * These tests run the file menu's commands without showing a dialog. A command leaves its request
 * in the fixture's lists, such as dialogs, messages or addresses, and the test plays the user by
 * calling the completion left in chosen or manifestNext. Pack imports and exports go through the
 * processor's fileWork, so a test must wait for finishFileWork before it looks at the result. Skin
 * and hints outlast a single command, so the tests set them to a known state first and put the
 * skin back at the end.
 */
#include "editor/OpenInBrowser.h"
#include "editor/PatchesFixture.h"
#include "platform/Skin.h"
#include "platform/Settings.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

/** The exports' dialogs save, list the files there (so one can be picked and replaced) and ask before replacing one. */
constexpr int exportFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::warnAboutOverwriting;

class FileMenu : public torvik::testing::PatchesTest
{
protected:
    ScopedCleanSettings settingsFiles;

    /** The items of a menu, top to bottom, as "id text" (0 for headers, separators and sub-menus). */
    static juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        // The iterator does not enter sub-menus unless asked to, so the skins' menu appears here
        // as the single line "0 Skin" and has to be listed separately.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)") +
                       (item.isTicked ? " (ticked)" : ""));
        }
        return lines;
    }

    // Returns the first sub-menu, or null if there is none. The menu passed in owns the result, so
    // it must outlive the pointer.
    const juce::PopupMenu* skinMenu (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr)
                return it.getItem().subMenu.get();
        return nullptr;
    }
};

TEST_F (FileMenu, HoldsItsItemsInOrderWithTheirStates)
{
    // The current skin belongs to the whole process, not to this editor, so leaving BONE set would
    // change what later tests see.
    const auto original = mirrow::skin::current().name;
    mirrow::skin::setCurrent ("BONE");
    processor.hintsOn = true;

    // Kept in a variable because skins, below, points into it.
    const auto menu = content.fileMenu();
    EXPECT_EQ (itemsOf (menu).joinIntoString ("|"),
               "0 Patch|1 Export this patch...|2 Import a patch or a pack...|0 |3 Export your patches as a pack... "
               "(off)|0 |21 Randomise this patch|0 |4 Show presets folder|0 |0 Skin|0 |20 Show hints (ticked)|0 |23 "
               "User guide...");
    const auto* skins = skinMenu (menu);
    ASSERT_NE (skins, nullptr);
    // A skin's id is 100 plus its place in the list, which is how handleFileMenu tells which one
    // was picked.
    EXPECT_EQ (itemsOf (*skins).joinIntoString ("|"), "100 GRAPHITE|101 BONE (ticked)");

    // A saved patch enables the pack export; hints off takes the tick away.
    content.finishSave (1, "Kept");
    processor.hintsOn = false;
    // The lines are copies of the text, so the temporary menu may go. contains compares whole
    // lines, so a leftover " (off)" or " (ticked)" would fail the checks.
    const auto later = itemsOf (content.fileMenu());
    EXPECT_TRUE (later.contains ("3 Export your patches as a pack..."));
    EXPECT_TRUE (later.contains ("20 Show hints"));
    mirrow::skin::setCurrent (original);
}

TEST_F (FileMenu, ExportThisPatchWritesTheSoundUnderItsNameWhateverTheFileIsCalled)
{
    // Patch ids count from 1 and factory names from 0, so patch 12 is factoryName (11).
    content.selectPatch (12);
    // Moves the sound away from the stored patch, so the 0.25 read back below shows that the
    // export takes the current values.
    setPlain ("tone", 0.25f);
    content.handleFileMenu (1);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Export patch");
    EXPECT_EQ (dialogs[0].pattern, "*.json");
    EXPECT_EQ (dialogs[0].flags, exportFlags);
    EXPECT_EQ (dialogs[0].start.getFileName(), SorvaneContent::suggestedFileName (UserPatches::factoryName (11), {}));

    const auto target = ScopedCleanPresets::scratch().getChildFile ("renamed.json");
    target.getParentDirectory().createDirectory();
    // Stands for the user accepting the dialog with this file. The file's own name differs from
    // the patch's on purpose: the "name" inside must come from the patch.
    chosen (target);
    const auto written = juce::JSON::parse (target.loadFileAsString());
    EXPECT_EQ (written["format"].toString(), "sorvane-patch");
    EXPECT_EQ (written["name"].toString(), UserPatches::factoryName (11));
    EXPECT_NEAR ((double)written["parameters"]["tone"], 0.25, 1.0e-4);
    // A doubled carriage return would mean that line endings already written as CR LF were
    // translated a second time.
    EXPECT_FALSE (target.loadFileAsString().contains ("\r\r\n"));
    EXPECT_TRUE (messages.empty());

    // An export that cannot be written says so; the name of the INIT-less nameless patch is "untitled". The system
    // lets only root try to make a folder in /proc, where it fails all the same; anyone else may not write there.
    chosen (juce::File ("/proc/no-such-folder/patch.json"));
    // The list was empty after the good export, so this one message belongs to the failed one. Its
    // reason depends on whether folder permissions bind the user running the tests.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Could not export that patch");
    EXPECT_EQ (messages[0].text, juce::String ("The patch could not be written to /proc/no-such-folder/patch.json: ")
                                     + (permissionsHold()
                                            ? "the folder may not be written to."
                                            : "the folder /proc/no-such-folder could not be made."));

    content.writePatchFile (target, {});
    EXPECT_EQ (juce::JSON::parse (target.loadFileAsString())["name"].toString(), "untitled");
}

TEST_F (FileMenu, SuggestedFileNamesAreCleanedAsTheLibraryCleansNames)
{
    // Separators, control characters and leading dots and tildes are dropped before ".json" is
    // added. "../../evil" keeps only "evil", while "  ..  " keeps nothing and so takes the
    // fallback given as the second argument, just as the empty name does.
    const std::pair<const char*, const char*> cases[]{
        {"Warm Pad", "Warm Pad.json"}, {"../../evil", "evil.json"},   {"~root", "root.json"},
        {".hidden", "hidden.json"},    {"a/b\\c", "abc.json"},        {"", "patch.json"},
        {"  ..  ", "patch.json"},      {"tab\there", "tabhere.json"},
    };
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (SorvaneContent::suggestedFileName (juce::String::fromUTF8 (name), "patch"), expected);
    }

    // A child path with ".." or a leading slash would resolve outside the folder it is joined to,
    // so a name used as it stands could open the dialog elsewhere. The parent must remain
    // documents for each of these names.
    const auto documents = home().getChildFile ("Documents");
    for (const auto* name : {"../../evil", "~", "/etc/passwd"})
    {
        EXPECT_EQ (SorvaneContent::exportPatchDialog (name, documents).start.getParentDirectory(), documents);
        EXPECT_EQ (SorvaneContent::exportPackDialog (name, documents).start.getParentDirectory(), documents);
    }
    EXPECT_EQ (SorvaneContent::exportPatchDialog ({}, documents).start.getFileName(), "patch.json");
}

TEST_F (FileMenu, ImportAPatchAppliesItAsOneUndoStep)
{
    setPlain ("tone", 0.7f);
    const auto patch = ScopedCleanPresets::scratch().getChildFile ("bright.json");
    patch.getParentDirectory().createDirectory();
    content.writePatchFile (patch, "Bright");
    // The file holds 0.7; moving the sound to 0.1 before the import makes its effect visible, and
    // the values recorded next are what one undo must bring back.
    setPlain ("tone", 0.1f);
    const auto before = values();
    const auto steps = undoSteps();

    content.handleFileMenu (2);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Import a patch or a pack");
    EXPECT_EQ (dialogs[0].pattern, "*.json;*.torvikpack;*.torvikpreset;*.haverinpreset");
    EXPECT_EQ (dialogs[0].flags, 5);
    chosen (patch);

    EXPECT_NEAR (plain ("tone"), 0.7f, 1.0e-4f);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_TRUE (messages.empty());
    // A single undo has to restore the whole set of values, not just the one checked above.
    processor.history.undo();
    EXPECT_EQ (values(), before);
}

TEST_F (FileMenu, ImportABankAddsAPackAndLeavesTheSound)
{
    // The var made from this pointer further down takes a counted reference and frees the object,
    // so it is not deleted here.
    auto* bank = new juce::DynamicObject();
    bank->setProperty ("format", "sorvane-bank");
    bank->setProperty ("patches", juce::Array<juce::var>{packEntry ("One"), packEntry ("Two")});
    const auto file = writePackFile ("bank.json", juce::var (bank));
    const auto before = values();
    const auto steps = undoSteps();

    content.importChosenFile (file);
    // The import is finished by fileWork. Waiting here also makes sure that the first pack is in
    // the library before the same file is imported again.
    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    content.importChosenFile (file);
    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    EXPECT_EQ (values(), before);
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_TRUE (messages.empty());
    // The same file twice gives two packs: the second does not replace the first. Ids run on from
    // 100001 across the packs, so with two patches in each, 100004 is the last patch of the
    // second. Its group is "bank 2" because "bank" is already taken.
    ASSERT_EQ (processor.library.packs.size(), 2u);
    EXPECT_NE (gridItem (100001), nullptr);
    EXPECT_NE (gridItem (100004), nullptr);
    EXPECT_EQ (gridItem (100004)->group, "bank 2"); // an unnamed bank takes its file's name
}

TEST_F (FileMenu, ExportedPatchesInstallAsAPackInAnotherHome)
{
    setPlain ("tone", 0.2f);
    content.finishSave (1, "Alpha");
    setPlain ("tone", 0.6f);
    content.finishSave (1, "Beta");

    content.handleFileMenu (3);
    ASSERT_EQ (manifestDefaults.size(), 1u);
    EXPECT_EQ (manifestDefaults[0].name, "My TORVIK patches");
    // The manifest is asked for first; the file dialog opens only once manifestNext has been given
    // the answer.
    EXPECT_TRUE (dialogs.empty());

    mirrow::presets::Manifest manifest;
    // The slash tests both uses of the name: it is dropped from the file and folder names,
    // "FieldNotes", but must survive in the label the user reads.
    manifest.name = "Field/Notes";
    manifest.author = "Ada";
    manifestNext (manifest);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Export your patches as a pack");
    EXPECT_EQ (dialogs[0].start.getFileName(), "FieldNotes.json");
    EXPECT_EQ (dialogs[0].flags, exportFlags);

    const auto packFile = removedWhenTheTestsEnd (juce::File::createTempFile (".json"));
    chosen (packFile);
    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    EXPECT_TRUE (messages.empty());
    ASSERT_TRUE (packFile.existsAsFile());

    {
        // While this scope lasts the home folder is another, empty one, so whatever the second
        // editor finds there can only have come from the pack file.
        torvik::testing::ScopedHome second (juce::File::createTempFile ("home"));
        EXPECT_FALSE (UserPatches::folder().exists());
        torvik::testing::EditorFixture other;
        auto& content2 = other.open (1.0);
        record (content2);
        content2.importChosenFile (packFile);
        ASSERT_TRUE (torvik::testing::finishFileWork (other.processor->fileWork));
        EXPECT_TRUE (messages.empty());
        ASSERT_EQ (other.processor->library.packs.size(), 1u);
        EXPECT_EQ (other.processor->library.packs[0].label(), "Field/Notes  -  by Ada");
        EXPECT_EQ (treeBelow (UserPatches::folder()),
                   sortedPaths ({"FieldNotes", "FieldNotes/Alpha.torvikpreset", "FieldNotes/Beta.torvikpreset",
                                 "FieldNotes/pack.json"}));

        // The second patch of the pack is Beta, saved at 0.6; Alpha's 0.2 would show that the
        // order or the contents had been mixed up.
        content2.selectPatch (100002);
        EXPECT_NEAR (other.processor->parameters.getRawParameterValue ("tone")->load(), 0.6f, 1.0e-4f);
    }
    packFile.deleteFile();

    // With the last patch gone behind the instrument's back, the export writes nothing and says why.
    ScopedCleanPresets::clear();
    const auto none = ScopedCleanPresets::scratch().getChildFile ("none.json");
    // Called directly, past both dialogs. The patches' absence is found while the work runs, so
    // the message is there only after the wait.
    content.writePackFile (none, manifest);
    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    EXPECT_FALSE (none.exists());
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Could not export your patches");
    EXPECT_EQ (messages[0].text, "There are no saved patches to put in a pack.");
}

TEST_F (FileMenu, RandomiseFolderSkinHintsAndGuide)
{
    // Randomise: one undo step.
    const auto steps = undoSteps();
    // Taken before the command, as the step count alone would not show that the sound changed.
    const auto before = values();
    content.handleFileMenu (21);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_NE (values(), before);

    // The presets folder is made and shown.
    content.handleFileMenu (4);
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (revealed[0], UserPatches::folder());
    EXPECT_TRUE (UserPatches::folder().isDirectory());

    // The skin: written to "skin.txt" and applied; the current one again writes nothing.
    const auto original = mirrow::skin::current().name;
    // Starting from GRAPHITE makes item 100 the skin already in use and item 101 a real change,
    // whatever skin was set before.
    mirrow::skin::setCurrent ("GRAPHITE");
    content.applySkin();
    const auto skinFile = platform::productFolder().getChildFile ("skin.txt");
    content.handleFileMenu (100);
    EXPECT_FALSE (skinFile.exists());
    content.handleFileMenu (101);
    EXPECT_EQ (mirrow::skin::current().name, "BONE");
    EXPECT_EQ (skinFile.loadFileAsString(), "BONE");
    // The list's colour is set when the skin is applied to the content, so this shows that the
    // open editor was updated as well as the setting.
    EXPECT_EQ (content.patchList.findColour (juce::ComboBox::textColourId), mirrow::skin::current().screenText);
    // 150 would be the skin at place 50. There is none, so the choice must be ignored and BONE
    // kept.
    content.handleFileMenu (150);
    EXPECT_EQ (mirrow::skin::current().name, "BONE");
    mirrow::skin::setCurrent (original);
    content.applySkin();

    // Hints off and on.
    processor.hintsOn = true;
    // Each call flips the hints. The processor's flag and the stored setting are both checked,
    // since they must change together.
    content.handleFileMenu (20);
    EXPECT_FALSE (processor.hintsOn);
    EXPECT_FALSE (settings::hintsOn());
    content.handleFileMenu (20);
    EXPECT_TRUE (processor.hintsOn);
    EXPECT_TRUE (settings::hintsOn() || processor.touredPages != 0);

    // The guide's address is an https one; dismissing the menu does nothing.
    content.handleFileMenu (23);
    ASSERT_EQ (addresses.size(), 1);
    EXPECT_TRUE (addresses[0].startsWith ("https://"));
    // A popup menu reports 0 when it is closed without a choice.
    content.handleFileMenu (0);
    EXPECT_TRUE (dialogs.empty());
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileMenu, CompletionsAfterTheEditorClosedDoNothing)
{
    content.handleFileMenu (1);
    // Copied now so that it can still be called after the editor is gone, as a dialog's late
    // answer would be.
    auto exportDone = chosen;
    content.handleFileMenu (3);
    auto manifestDone = manifestNext;

    // The processor has to drop its pointer to the active editor while that editor still exists,
    // so this comes before the reset.
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();

    const auto target = ScopedCleanPresets::scratch().getChildFile ("late.json");
    exportDone (target);
    mirrow::presets::Manifest manifest;
    manifest.name = "Late";
    manifestDone (manifest);
    EXPECT_FALSE (target.exists());
    // The one dialog is the export's from the start of the test. With the editor open, answering
    // the manifest would have opened a second.
    EXPECT_EQ (dialogs.size(), 1u);
}
} // namespace
} // namespace sorvane
