#include "editor/PatchesFixture.h"

#include "support/TestChild.h"
#include "support/TypeKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sorvane
{
namespace
{
using torvik::testing::pumpMessages;
using namespace torvik::testing;

int factoryCount()
{
    return UserPatches::factoryPatches().patches.size();
}

/** A user with three loose presets (Pad 2, pad 3, Pad 10) and one pack "Night" of two (Glow, Pad 2). */
class PatchesPage : public torvik::testing::PatchesTest
{
protected:
    void SetUp() override
    {
        PatchesTest::SetUp();
        // Each its own sound, so that loading one is a change the history records.
        auto tone = 0.1f;
        for (const auto* name : {"Pad 10", "pad 3", "Pad 2"})
        {
            setPlain ("tone", tone += 0.2f);
            savePreset (name);
        }
        int count = 0;
        juce::String error;
        const auto packFile = writePackFile (
            "night.json", packObject ("TORVIK", namedPack ("Night"), {packEntry ("Pad 2"), packEntry ("Glow")}));
        ASSERT_NE (UserPatches::installPack (packFile, processor.parameters, count, error), juce::File()) << error;
        rescan();
    }

    /** Clicks the centre of the grid cell that shows id on the grid's current page. */
    void clickCell (int id)
    {
        auto& grid = content.patchGrid;
        grid.showItem (id);
        const auto visible = grid.visibleItems();
        const auto page = grid.pages()[(size_t)grid.currentPageIndex()];
        for (int n = 0; n < page.count; ++n)
            if (grid.items[(size_t)visible[(size_t)(page.start + n)]].id == id)
            {
                const auto centre = grid.cellBounds (n).getCentre();
                grid.mouseDown (torvik::testing::mouseAt (grid, centre, centre, false));
                return;
            }
        FAIL() << "no cell shows patch " << id;
    }
};

TEST_F (PatchesPage, EveryPatchHasItsIdKeyGroupAndCategory)
{
    struct Case
    {
        int id;
        juce::String name, key, group;
    };
    const auto factoryKey = [] (int index) { return "f/" + UserPatches::factoryName ((unsigned int)index); };
    const Case cases[]{
        {1, UserPatches::factoryProgramName (0), factoryKey (0), "FACTORY 1"},
        {65, UserPatches::factoryProgramName (64), factoryKey (64), "FACTORY 2"},
        {factoryCount(), UserPatches::factoryProgramName ((unsigned int)factoryCount() - 1),
         factoryKey (factoryCount() - 1), "FACTORY 3"},
        {factoryCount() + 1, {}, {}, {}},
        {1000, {}, {}, {}},
        {1001, "Pad 2", "u/Pad 2", "YOUR PATCHES"},
        {1002, "pad 3", "u/pad 3", "YOUR PATCHES"},
        {1003, "Pad 10", "u/Pad 10", "YOUR PATCHES"},
        {1004, {}, {}, {}},
        {100001, "Glow", "p/Night/Glow", "Night"},
        {100002, "Pad 2", "p/Night/Pad 2", "Night"},
        {100003, {}, {}, {}},
        {0, {}, {}, {}},
        {-5, {}, {}, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (content.favouriteKey (c.id), c.key);
        const auto* item = gridItem (c.id);
        if (c.name.isEmpty())
        {
            EXPECT_EQ (item, nullptr);
            continue;
        }
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->name, c.name);
        EXPECT_EQ (item->starKey, c.key);
        EXPECT_EQ (item->group, c.group);
        EXPECT_EQ (item->category, c.id <= 1000 ? UserPatches::factoryCategory ((unsigned int)c.id - 1) : "");
        EXPECT_EQ (content.patchList.getItemText (content.patchList.indexOfItemId (c.id)), c.name);
    }
    EXPECT_EQ ((int)content.patchGrid.items.size(), factoryCount() + 5);

    // Each loaded preset is found again by its file, and an unknown file falls back to the factory program.
    for (const auto id : {1002, 100002, 17})
    {
        content.selectPatch (id);
        EXPECT_EQ (content.currentPatchId(), id);
        EXPECT_EQ (content.patchList.getSelectedId(), id);
    }
}

TEST_F (PatchesPage, AUserWithoutPatchesGetsTheDisabledRowAndNoCell)
{
    ScopedCleanPresets::clear();
    rescan();
    const auto index = content.patchList.indexOfItemId (1000);
    ASSERT_GE (index, 0);
    EXPECT_EQ (content.patchList.getItemText (index), "None saved yet");
    EXPECT_FALSE (content.patchList.isItemEnabled (1000));
    EXPECT_EQ (gridItem (1000), nullptr);
    EXPECT_EQ ((int)content.patchGrid.items.size(), factoryCount());

    // A user id with nothing behind it loads nothing and leaves no undo step.
    const auto steps = undoSteps();
    content.selectPatch (1001);
    content.selectPatch (1002);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (PatchesPage, PickingACellLoadsThePatchAsOneUndoStep)
{
    content.showSection (SorvaneContent::patches);
    EXPECT_TRUE (content.patchGrid.isVisible());
    EXPECT_EQ (content.patchGrid.getBounds(), juce::Rectangle<int> (92, 146, 1216, 366));

    const auto before = values();
    const auto steps = undoSteps();
    clickCell (1003);
    EXPECT_EQ (processor.getUserPatchName(), "Pad 10");
    EXPECT_EQ (content.currentPatchId(), 1003);
    EXPECT_EQ (content.patchList.getSelectedId(), 1003);
    EXPECT_EQ (undoSteps(), steps + 1);

    clickCell (5);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (content.patchList.getSelectedId(), 5);
    EXPECT_EQ (undoSteps(), steps + 2);

    processor.history.undo();
    processor.history.undo();
    EXPECT_EQ (values(), before);
}

TEST_F (PatchesPage, SteppingStaysWithinTheGridsFilters)
{
    // A category lets through only the factory patches that carry it, and wraps.
    const auto code = UserPatches::factoryCategory (0);
    ASSERT_TRUE (code.isNotEmpty());
    processor.browserCategory = code;
    std::vector<int> members;
    for (int i = 0; i < factoryCount(); ++i)
        if (UserPatches::factoryCategory ((unsigned int)i) == code)
            members.push_back (i + 1);
    ASSERT_GT (members.size(), 2u);

    content.selectPatch (members.front());
    for (size_t k = 1; k <= members.size(); ++k)
    {
        content.patchNext.triggerClick();
        pumpMessages (5);
        ASSERT_EQ (content.currentPatchId(), members[k % members.size()]);
    }
    content.stepPatch (-1);
    EXPECT_EQ (content.currentPatchId(), members.back());

    // STARRED with nothing starred: nothing moves and no undo step is left.
    processor.browserCategory = {};
    content.patchGrid.starredOnly = true;
    const auto steps = undoSteps();
    content.stepPatch (1);
    EXPECT_EQ (content.currentPatchId(), members.back());
    EXPECT_EQ (undoSteps(), steps);

    // With two starred, the steps visit those two only, both ways, across kinds.
    UserPatches::toggleStar (content.favouriteKey (6));
    UserPatches::toggleStar ("p/Night/Pad 2");
    content.selectPatch (1);
    content.stepPatch (1);
    EXPECT_EQ (content.currentPatchId(), 6);
    content.stepPatch (1);
    EXPECT_EQ (content.currentPatchId(), 100002);
    content.stepPatch (1);
    EXPECT_EQ (content.currentPatchId(), 6);
    content.stepPatch (-1);
    EXPECT_EQ (content.currentPatchId(), 100002);

    // Without filters, 0 steps forward and the user's presets follow the factory ones.
    content.patchGrid.starredOnly = false;
    content.selectPatch (factoryCount());
    content.stepPatch (0);
    EXPECT_EQ (content.currentPatchId(), 1001);
    content.stepPatch (-1);
    EXPECT_EQ (content.currentPatchId(), factoryCount());
}

TEST_F (PatchesPage, StarsAreWrittenToTheFavouritesFileAndReadByANewInstance)
{
    content.selectPatch (1001);
    content.updateStarButton();
    EXPECT_TRUE (content.starButton.isEnabled());
    EXPECT_FALSE (content.starButton.getToggleState());

    content.starButton.triggerClick();
    pumpMessages (5);
    EXPECT_TRUE (content.starButton.getToggleState());
    EXPECT_EQ (content.starButton.getTitle(), "Starred patch");
    EXPECT_EQ (content.statusLine.getText(), "Starred. STARRED on the PATCHES page shows only your starred patches.");

    // The grid's star of the pack preset of the same name is a patch of its own.
    content.patchGrid.onStar ("p/Night/Glow");
    EXPECT_TRUE (UserPatches::isStarred ("p/Night/Glow"));
    EXPECT_FALSE (UserPatches::isStarred ("p/Night/Pad 2"));
    EXPECT_EQ (readFavouritesFile (UserPatches::favouritesFile()), (std::set<juce::String>{"u/Pad 2", "p/Night/Glow"}));

    // A new instance reads the file as the module would on its first use.
    UserPatches::favourites() = readFavouritesFile (UserPatches::favouritesFile());
    {
        torvik::testing::EditorFixture other;
        auto& second = other.open (1.0);
        second.selectPatch (1001);
        second.timerCallback();
        EXPECT_TRUE (second.starButton.getToggleState());
        second.selectPatch (100001);
        second.timerCallback();
        EXPECT_TRUE (second.starButton.getToggleState());
        second.selectPatch (100002);
        second.timerCallback();
        EXPECT_FALSE (second.starButton.getToggleState());
    }

    content.starButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (content.statusLine.getText(), "Star taken off.");
    EXPECT_EQ (readFavouritesFile (UserPatches::favouritesFile()), (std::set<juce::String>{"p/Night/Glow"}));

    // The INIT sound cannot be starred.
    content.initPatch();
    content.updateStarButton();
    EXPECT_FALSE (content.starButton.isEnabled());
    content.toggleCurrentStar();
    EXPECT_EQ (readFavouritesFile (UserPatches::favouritesFile()), (std::set<juce::String>{"p/Night/Glow"}));
}

TEST_F (PatchesPage, SaveWritesAUserPresetThatTheListsShowAtOnce)
{
    const auto steps = undoSteps();
    content.finishSave (1, "  Evening  ");
    const auto file = UserPatches::folder().getChildFile ("Evening.torvikpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.getUserPatchName(), "Evening");
    const auto id = content.currentPatchId();
    EXPECT_GE (id, 1001);
    EXPECT_EQ (content.patchList.getSelectedId(), id);
    EXPECT_EQ (content.patchList.getText(), "Evening");
    ASSERT_NE (gridItem (id), nullptr);
    EXPECT_EQ (gridItem (id)->name, "Evening");
    EXPECT_EQ (undoSteps(), steps);

    // The same name again replaces its own file.
    setPlain ("tone", 0.3f);
    content.finishSave (1, "Evening");
    EXPECT_FALSE (UserPatches::folder().getChildFile ("Evening 2.torvikpreset").exists());
    EXPECT_EQ (content.currentPatchId(), id);

    // Cancel, escape and a blank name write nothing.
    const auto before = treeBelow (UserPatches::folder());
    content.finishSave (0, "Other");
    content.finishSave (1, "   ");
    EXPECT_EQ (treeBelow (UserPatches::folder()), before);
}

TEST_F (PatchesPage, SaveNeverReplacesADifferentPatchAndSaysUnderWhichNameItSaved)
{
    const auto dusk = savePreset ("Dusk");
    rescan();
    const auto duskText = dusk.loadFileAsString();
    setPlain ("tone", 0.8f);

    // "Dusk?" cleans to the file of another patch: it is numbered, and the status line says so.
    content.finishSave (1, "Dusk?");
    EXPECT_EQ (dusk.loadFileAsString(), duskText);
    EXPECT_EQ (processor.patchFile.getFileName(), "Dusk 2.torvikpreset");
    EXPECT_EQ (content.patchList.getText(), "Dusk 2");
    EXPECT_EQ (content.statusLine.getText(), "Saved as Dusk 2: another of your patches is already called Dusk.");

    content.finishSave (1, "Dawn/Noon");
    EXPECT_EQ (processor.patchFile.getFileName(), "DawnNoon.torvikpreset");
    EXPECT_EQ (content.statusLine.getText(), "Saved as DawnNoon: a file name cannot hold some of the characters in "
                                             "Dawn/Noon.");
}

TEST_F (PatchesPage, TheSaveDialogOffersTheCurrentNameAndSavesOnReturn)
{
    content.selectPatch (1002);
    content.saveCurrentSlot();
    ASSERT_NE (content.saveDialog, nullptr);
    EXPECT_EQ (content.saveDialog->getTextEditorContents ("name"), "pad 3");
    content.saveDialog->getTextEditor ("name")->setText ("Morning");
    content.saveDialog->exitModalState (1);
    pumpMessages (50);
    EXPECT_EQ (content.saveDialog, nullptr);
    EXPECT_TRUE (UserPatches::folder().getChildFile ("Morning.torvikpreset").existsAsFile());
    EXPECT_EQ (content.patchList.getText(), "Morning");

    // Closing the editor with the dialog open takes the dialog away and saves nothing.
    content.saveCurrentSlot();
    content.saveDialog->getTextEditor ("name")->setText ("Never");
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    pumpMessages (50);
    EXPECT_FALSE (UserPatches::folder().getChildFile ("Never.torvikpreset").exists());
}

// The musician clicks SAVE and types the new name at once, then Return, without clicking the field: the dialog opens
// with the keyboard in its field and the old name selected, so the name typed replaces it. The keys come either
// once the dialog's window holds the keyboard, or at once, still into the editor's window (a window manager that
// leaves the keyboard under the pointer, or a dialog not yet on screen): neither loses a key.
TEST_F (PatchesPage, ANameTypedAsTheSaveDialogOpensIsTheNameSaved)
{
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    const struct
    {
        const char* what;
        bool intoTheDialog;
        const char* typed;
    } cases[]{
        { "typed once the dialog holds the keyboard", true, "My Pad" },
        { "typed at once, into the editor's window", false, "Night Pad" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        content.selectPatch (1002);
        const auto oldName = content.currentPatchName();
        content.saveCurrentSlot();
        ASSERT_NE (content.saveDialog, nullptr);
        auto* field = content.saveDialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), oldName);
        // Selected as the dialog opens, before any key.
        const juce::Range<int> all (0, oldName.length());
        EXPECT_EQ (field->getHighlightedRegion(), all);

        auto* window = f.editor->getPeer();
        if (c.intoTheDialog)
        {
            ASSERT_TRUE (pumpUntil ([field] { return field->hasKeyboardFocus (false); }));
            EXPECT_EQ (field->getHighlightedRegion(), all);
            window = content.saveDialog->getPeer();
        }
        ASSERT_NE (window, nullptr);
        typeThrough (*window, c.typed);
        ASSERT_TRUE (pumpUntil ([this] { return content.saveDialog == nullptr; }));
        EXPECT_EQ (processor.getUserPatchName(), c.typed);
        EXPECT_TRUE (UserPatches::folder().getChildFile (juce::String (c.typed) + ".torvikpreset").existsAsFile());
        EXPECT_NE (oldName, c.typed);
    }
}

TEST_F (PatchesPage, UndoRedoAndInitFollowThroughTheLists)
{
    content.selectPatch (1003);
    content.selectPatch (3);

    content.undoButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (content.currentPatchId(), 1003);
    EXPECT_EQ (content.patchList.getSelectedId(), 1003);

    content.redoButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (content.currentPatchId(), 3);
    EXPECT_EQ (content.patchList.getSelectedId(), 3);

    const auto before = values();
    setPlain ("tone", 0.9f);
    const auto changed = values();
    content.initButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (content.patchList.getText(), "INIT");
    content.timerCallback();
    EXPECT_FALSE (content.starButton.isEnabled());

    // "<" and ">" step from the patch that was current before INIT.
    content.patchNext.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (content.currentPatchId(), 4);
    EXPECT_FALSE (processor.initPatch);

    content.undoButton.triggerClick();
    pumpMessages (5);
    EXPECT_TRUE (processor.initPatch);
    EXPECT_EQ (content.patchList.getText(), "INIT");
    content.undoButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (values(), changed);
    EXPECT_FALSE (processor.initPatch);
    EXPECT_EQ (content.patchList.getSelectedId(), 3);
    juce::ignoreUnused (before);
}

TEST_F (PatchesPage, TheListsAreRebuiltOnlyWhenTheLibraryChanges)
{
    auto* firstItem = content.patchGrid.items.data();
    const auto key = content.builtLibraryKey;
    content.refreshPatchLists();
    content.initPatch();
    processor.history.undo();
    content.refreshPatchLists();
    EXPECT_EQ (content.patchGrid.items.data(), firstItem);
    EXPECT_EQ (content.builtLibraryKey, key);

    savePreset ("Zenith");
    rescan();
    EXPECT_NE (content.builtLibraryKey, key);
    EXPECT_NE (gridItem (1004), nullptr);
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST_F (PatchesPage, TheTimerFollowsAPatchChosenElsewhere)
{
    content.showSection (SorvaneContent::patches);
    content.timerCallback();
    const auto firstPage = content.patchGrid.currentPageIndex();

    // The host (or a preset loaded behind the editor's back) changes the patch: the list and the grid follow.
    processor.loadUserPatch (processor.library.packs[0].presets[1]);
    content.timerCallback();
    EXPECT_EQ (content.patchList.getSelectedId(), 100002);
    EXPECT_NE (content.patchGrid.currentPageIndex(), firstPage);
    const auto page = content.patchGrid.pages()[(size_t) content.patchGrid.currentPageIndex()];
    EXPECT_EQ (page.title, "Night");

    processor.setCurrentProgram (70);
    content.timerCallback();
    EXPECT_EQ (content.patchList.getSelectedId(), 71);
    EXPECT_EQ (content.patchGrid.pages()[(size_t) content.patchGrid.currentPageIndex()].title, "FACTORY 2");
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
// A user or pack patch that cannot be read loads nothing, and the status line says so and why, kept as a file's
// outcome is: also when the press that chose it in the grid goes on to the watcher that ends kept messages.
TEST_F (PatchesPage, APatchThatCannotBeReadSaysWhyItWasNotLoaded)
{
    const auto loose = UserPatches::folder();
    const auto pack = processor.library.packs[0].folder;
    const auto whole = UserPatches::presetFile ("Pad 2").loadFileAsString();
    ASSERT_TRUE (whole.contains ("</SORVANE>"));
    const auto write = [] (const juce::File& file, const juce::String& text) { return file.replaceWithText (text); };

    struct Case
    {
        const char* what;
        juce::File file;
        std::function<bool (const juce::File&)> make;
        juce::String why;
        enum { asMade, deletedAfterScan, lockedOut } state = asMade;
    };
    const std::vector<Case> cases {
        { "cut off", loose.getChildFile ("Cut Short.torvikpreset"),
          [&] (const juce::File& f) { return write (f, whole.substring (0, whole.length() / 2)); },
          "The file is not a patch. It is not well-formed XML: unclosed token on line " },
        { "cut off, in a pack", pack.getChildFile ("Cut Glow.torvikpreset"),
          [&] (const juce::File& f) { return write (f, whole.substring (0, whole.length() - 20)); },
          "The file is not a patch. It is not well-formed XML: unclosed token on line " },
        { "nested too deeply", loose.getChildFile ("Deep.torvikpreset"),
          [&] (const juce::File& f)
          { return write (f, "<SORVANE>" + juce::String::repeatedString ("<a>", 200)
                                 + juce::String::repeatedString ("</a>", 200) + "</SORVANE>"); },
          "The file is not a patch. It nests more deeply than any file of its kind." },
        { "not XML", loose.getChildFile ("Words.torvikpreset"),
          [&] (const juce::File& f) { return write (f, "a few words, not a patch"); },
          "The file is not a patch. It is not well-formed XML: syntax error on line 1." },
        { "another kind of XML", loose.getChildFile ("Other.torvikpreset"),
          [&] (const juce::File& f) { return write (f, "<OTHER><PARAM id=\"tone\" value=\"0.1\"/></OTHER>"); },
          "The file is not a TORVIK patch." },
        { "too large", loose.getChildFile ("Huge.torvikpreset"),
          [&] (const juce::File& f) { return write (f, juce::String::repeatedString (" ", 2 << 20)); },
          "The file is too large." },
        { "a named pipe", loose.getChildFile ("Pipe.torvikpreset"),
          [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; },
          "It is not an ordinary file: it is a folder, a named pipe or a device." },
        { "deleted since the scan", loose.getChildFile ("Gone.torvikpreset"),
          [&] (const juce::File& f) { return write (f, whole); }, "The file could not be found.",
          Case::deletedAfterScan },
        { "unreadable", loose.getChildFile ("Locked.torvikpreset"),
          [&] (const juce::File& f) { return write (f, whole) && ::chmod (f.getFullPathName().toRawUTF8(), 0) == 0; },
          "The file could not be read.", Case::lockedOut },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.make (c.file));
        rescan();
        if (c.state == Case::lockedOut && ! permissionsHold())
        {
            c.file.deleteFile(); // the super-user reads every file: this row runs in the unprivileged child below
            continue;
        }

        int id = 0;
        for (const auto& item : content.patchGrid.items)
            if (item.name == c.file.getFileNameWithoutExtension())
                id = item.id;
        ASSERT_GT (id, 0) << "the library lists the file";
        if (c.state == Case::deletedAfterScan)
            ASSERT_TRUE (c.file.deleteFile());

        content.selectPatch (3);
        const auto before = values();
        content.selectPatch (id);
        EXPECT_EQ (values(), before);
        EXPECT_EQ (processor.getCurrentProgram(), 2);
        EXPECT_EQ (processor.getUserPatchName(), "");

        ASSERT_TRUE (torvik::testing::pumpUntil ([this] { return content.fileMessage.isNotEmpty(); }));
        // The reader's sentence follows; where it names a line, only its start is fixed here.
        EXPECT_TRUE (content.statusLine.getText().startsWith ("The patch " + c.file.getFileNameWithoutExtension()
                                                              + " could not be loaded. " + c.why))
            << content.statusLine.getText();
        EXPECT_TRUE (content.fileMessageFailed);

        content.dropFileMessage();
        ::chmod (c.file.getFullPathName().toRawUTF8(), 0600);
        c.file.deleteFile();
    }

    // Chosen by a press on its cell, which the watcher of the next action hears after the grid.
    ASSERT_TRUE (write (loose.getChildFile ("Cut Short.torvikpreset"), whole.dropLastCharacters (30)));
    rescan();
    content.showSection (SorvaneContent::patches);
    int id = 0;
    for (const auto& item : content.patchGrid.items)
        if (item.name == "Cut Short")
            id = item.id;
    ASSERT_GT (id, 0);
    clickCell (id);
    const auto centre = content.patchGrid.getLocalBounds().getCentre().toFloat();
    content.nextActionWatcher.mouseDown (torvik::testing::mouseAt (content.patchGrid, centre, centre, false));
    ASSERT_TRUE (torvik::testing::pumpUntil ([this] { return content.fileMessage.isNotEmpty(); }));
    EXPECT_TRUE (content.statusLine.getText().startsWith (
        "The patch Cut Short could not be loaded. The file is not a patch. It is not well-formed XML: "))
        << content.statusLine.getText();

    // The next press ends it.
    content.nextActionWatcher.mouseDown (torvik::testing::mouseAt (content.patchGrid, centre, centre, false));
    EXPECT_EQ (content.statusLine.getText(), "");

    // Run as root (as CI runs), the whole test runs again as a musician would, where the locked file is unreadable.
    if (! permissionsHold())
    {
        const auto child = runThisTestUnprivileged();
        EXPECT_TRUE (child.passed) << child.failure;
    }
}
} // namespace
} // namespace sorvane
