#include "editor/PatchesFixture.h"
#include "platform/Skin.h"
#include "support/ChildProcess.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

namespace torvik::testing
{
namespace
{
using sorvane::UserPatches;
namespace test = torvik::testing;

/** The editor's outcomes of writing files: what the status line keeps, what the dialogs propose, where they start. */
class FileOutcomes : public PatchesTest
{
protected:
    void TearDown() override
    {
        PatchesTest::TearDown();
        // The favourites are read once; a test that spoiled the file reads the clean folder again.
        UserPatches::reloadFavourites();
    }

    /** A press on the star box of the grid cell that holds key, heard by the grid and then, as in a window, by the
        watcher of the next action. */
    void pressGridStar (const juce::String& key)
    {
        auto& grid = content.patchGrid;
        for (const auto& item : grid.items)
            if (item.starKey == key)
                grid.showItem (item.id);
        const auto visible = grid.visibleItems();
        const auto page = grid.pages()[(size_t) grid.currentPageIndex()];
        for (int n = 0; n < page.count; ++n)
            if (grid.items[(size_t) visible[(size_t) (page.start + n)]].starKey == key)
            {
                const auto star = grid.starBounds (n).getCentre();
                const auto press = mouseAt (grid, star, star, false);
                grid.mouseDown (press);
                content.nextActionWatcher.mouseDown (press);
                return;
            }
        FAIL() << "no cell shows " << key;
    }

    /** A hover over a control and its end, as the pointer's way back from a dialog gives. */
    void hoverOverKill()
    {
        content.mouseEnter (mouseAt (content.killButton, {}, {}, false, false));
        EXPECT_EQ (content.statusLine.getText(), "Silence the patch");
        content.mouseExit (mouseAt (content.killButton, {}, {}, false, false));
    }
};

TEST_F (FileOutcomes, TheSavesOutcomesOutlastAHover)
{
    test::writeFile (UserPatches::folder().getChildFile ("My Pad.torvikpreset"), R"(<SORVANE name="Someone Else"/>)");
    rescan();

    // Why the name changed: another patch holds it, it is longer than a file name may be, it holds characters a file
    // name cannot hold, or both of the last.
    const auto aurora = juce::String::repeatedString ("Aurora", 24); // 144 characters
    const juce::String cut ("the name is cut to the 128 characters a file name can hold");
    const std::pair<juce::String, juce::String> cases[] {
        { "My Pad", "Saved as My Pad 2: another of your patches is already called My Pad." },
        { aurora, "Saved as " + aurora.substring (0, 128) + ": " + cut + "." },
        { "Dawn/Noon " + aurora, "Saved as " + ("DawnNoon " + aurora).substring (0, 128) + ": " + cut
                                      + ", and the characters a file name cannot hold are left out." },
        { "Dawn/Noon", "Saved as DawnNoon: a file name cannot hold some of the characters in Dawn/Noon." },
    };
    for (const auto& [name, said] : cases)
    {
        SCOPED_TRACE (name);
        content.finishSave (1, name);
        EXPECT_EQ (content.statusLine.getText(), said);
        EXPECT_FALSE (content.fileMessageFailed);
        hoverOverKill();
        EXPECT_EQ (content.statusLine.getText(), said);
    }
    EXPECT_EQ (processor.patchFile, UserPatches::folder().getChildFile ("DawnNoon.torvikpreset"));
}

TEST_F (FileOutcomes, AFailedSaveSaysWhyInTheFailureInkAndKeepsTheNameItHad)
{
    // A file where the presets folder should be: nothing can be written into it.
    UserPatches::folder().deleteRecursively();
    test::writeFile (UserPatches::folder(), "not a folder");
    const auto nameBefore = processor.getUserPatchName();

    content.finishSave (1, "My Pad");
    const juce::String said ("The patch could not be saved: something that is not an ordinary file is in the way.");
    EXPECT_EQ (content.statusLine.getText(), said);
    EXPECT_TRUE (content.fileMessageFailed);
    EXPECT_EQ (processor.getUserPatchName(), nameBefore);
    hoverOverKill();
    EXPECT_EQ (content.statusLine.getText(), said);
    EXPECT_EQ (test::fileBytes (UserPatches::folder()), "not a folder");
}

TEST_F (FileOutcomes, AStarThatCannotBeSavedIsTakenBackAndSaysWhy)
{
    // A favourites file that is not a file cannot be read: its stars are unknown, so it is never written over.
    ASSERT_TRUE (UserPatches::favouritesFile().createDirectory());
    UserPatches::reloadFavourites();
    content.selectPatch (3);
    const auto key = content.currentFavouriteKey();
    ASSERT_TRUE (key.isNotEmpty());

    content.toggleCurrentStar();
    const juce::String said ("Your stars were not saved: favourites.txt could not be read, so it was left as it was.");
    EXPECT_EQ (content.statusLine.getText(), said);
    EXPECT_TRUE (content.fileMessageFailed);
    EXPECT_FALSE (UserPatches::isStarred (key));
    EXPECT_FALSE (content.starButton.getToggleState());
    EXPECT_TRUE (UserPatches::favouritesFile().isDirectory());

    // The grid's star says the same, pressed in the grid: the press goes on to the watcher that ends kept messages
    // after the grid, and what the star said outlasts it.
    content.showFileMessage ({});
    content.showSection (sorvane::SorvaneContent::patches);
    pressGridStar (key);
    ASSERT_TRUE (pumpUntil ([this] { return content.fileMessage.isNotEmpty(); }));
    EXPECT_EQ (content.statusLine.getText(), said);
    EXPECT_TRUE (content.fileMessageFailed);
    EXPECT_FALSE (UserPatches::isStarred (key));
}

// A favourites file that could not be read is not held against the stars for the life of the process: once it is
// mended or removed, the next star reads it again and is kept.
TEST_F (FileOutcomes, AFavouritesFileMendedSinceIsReadAgainAtTheNextStar)
{
    ASSERT_TRUE (UserPatches::favouritesFile().createDirectory());
    UserPatches::reloadFavourites();
    content.showSection (sorvane::SorvaneContent::patches);
    pumpMessages (5);
    content.dropFileMessage();
    content.selectPatch (3);
    const auto key = content.currentFavouriteKey();
    content.toggleCurrentStar();
    EXPECT_FALSE (UserPatches::isStarred (key));
    content.dropFileMessage();

    // Mended: a file again, with a star of its own.
    ASSERT_TRUE (UserPatches::favouritesFile().deleteRecursively());
    test::writeFile (UserPatches::favouritesFile(), "f/Elsewhere");
    pressGridStar (key);
    pumpMessages (5);
    EXPECT_TRUE (content.fileMessage.isEmpty()) << content.fileMessage;
    EXPECT_TRUE (UserPatches::isStarred (key));
    EXPECT_TRUE (UserPatches::isStarred ("f/Elsewhere"));
    EXPECT_EQ (sorvane::readFavouritesFile (UserPatches::favouritesFile()),
               (std::set<juce::String> { key, "f/Elsewhere" }));

    // Removed: the next star starts a new file.
    ASSERT_TRUE (UserPatches::favouritesFile().deleteFile());
    ASSERT_TRUE (UserPatches::favouritesFile().createDirectory());
    UserPatches::reloadFavourites();
    ASSERT_TRUE (UserPatches::favouritesFile().deleteRecursively());
    content.toggleCurrentStar();
    EXPECT_TRUE (content.fileMessage.isEmpty()) << content.fileMessage;
    EXPECT_EQ (sorvane::readFavouritesFile (UserPatches::favouritesFile()), (std::set<juce::String> { key }));
}

// Stars that could not be read vanish from the grid: the PATCHES page says so, and why, once.
TEST_F (FileOutcomes, UnreadableFavouritesAreSaidOnceOnThePatchesPage)
{
    ASSERT_TRUE (UserPatches::favouritesFile().createDirectory());
    UserPatches::reloadFavourites();

    content.showSection (sorvane::SorvaneContent::sky);
    pumpMessages (5);
    EXPECT_TRUE (content.fileMessage.isEmpty()) << content.fileMessage;

    content.showSection (sorvane::SorvaneContent::patches);
    ASSERT_TRUE (pumpUntil ([this] { return content.fileMessage.isNotEmpty(); }));
    EXPECT_EQ (content.statusLine.getText(), "Your stars could not be read from favourites.txt, so none are shown. "
                                             "It is not an ordinary file: it is a folder, a named pipe or a device.");
    EXPECT_TRUE (content.fileMessageFailed);

    // Once: neither showing the page again nor another editor says it again.
    content.dropFileMessage();
    content.showSection (sorvane::SorvaneContent::sky);
    content.showSection (sorvane::SorvaneContent::patches);
    pumpMessages (5);
    EXPECT_TRUE (content.fileMessage.isEmpty()) << content.fileMessage;
    {
        EditorFixture other;
        auto& second = other.open (1.0);
        second.showSection (sorvane::SorvaneContent::patches);
        pumpMessages (5);
        EXPECT_TRUE (second.fileMessage.isEmpty()) << second.fileMessage;
    }
}

TEST_F (FileOutcomes, ANameWithALineBreakIsNotStarredAndSaysSo)
{
    content.patchGrid.onStar ("u/Two\nLines");
    ASSERT_TRUE (pumpUntil ([this] { return content.fileMessage.isNotEmpty(); }));
    EXPECT_EQ (content.statusLine.getText(), "This patch cannot be starred: its name holds a line break.");
    EXPECT_TRUE (UserPatches::favourites().empty());
    EXPECT_FALSE (UserPatches::favouritesFile().exists());
}

TEST_F (FileOutcomes, AfterInitTheSaveDialogAndTheExportProposeInit)
{
    content.selectPatch (12);
    content.initPatch();
    ASSERT_EQ (content.patchList.getText(), "INIT");

    content.saveCurrentSlot();
    ASSERT_NE (content.saveDialog, nullptr);
    EXPECT_EQ (content.saveDialog->getTextEditorContents ("name"), "INIT");
    content.saveDialog->exitModalState (0);
    pumpMessages (50);

    content.handleFileMenu (1);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].start.getFileName(), "INIT.json");
    const auto target = test::ScopedCleanPresets::scratch().getChildFile ("init.json");
    chosen (target);
    EXPECT_EQ (juce::JSON::parse (target.loadFileAsString())["name"].toString(), "INIT");
}

TEST_F (FileOutcomes, ExportsStartInAFolderThatExistsAndMakeTheFolderChosen)
{
    // A fresh account: no documents folder.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    documents.deleteRecursively();
    ASSERT_FALSE (documents.exists());

    content.handleFileMenu (1);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_TRUE (dialogs[0].start.getParentDirectory().isDirectory());
    EXPECT_EQ (dialogs[0].start.getParentDirectory(), home());

    // A file chosen inside a folder that is not there yet is written after the folder is made.
    const auto target = test::ScopedCleanPresets::scratch().getChildFile ("new folder/patch.json");
    chosen (target);
    EXPECT_TRUE (messages.empty());
    EXPECT_EQ (juce::JSON::parse (target.loadFileAsString())["format"].toString(), "sorvane-patch");

    // With a documents folder, the dialog starts there.
    ASSERT_TRUE (documents.createDirectory());
    content.handleFileMenu (1);
    ASSERT_EQ (dialogs.size(), 2u);
    EXPECT_EQ (dialogs[1].start.getParentDirectory(), documents);
    documents.deleteRecursively();
}
TEST_F (FileOutcomes, AChoiceThatCannotBeRememberedStillAppliesAndSaysSo)
{
    test::ScopedCleanSettings settingsFiles;
    const auto originalSkin = mirrow::skin::current().name;
    const juce::String inTheWay ("something that is not an ordinary file is in the way.");

    struct Case
    {
        const char* file;
        std::function<void()> choose;
        std::function<bool()> applied;
        juce::String said;
    };
    const Case cases[] {
        { "hints.txt",
          [this]
          {
              processor.hintsOn = true;
              content.toggleHints();
          },
          [this] { return ! processor.hintsOn; },
          "Hints are off here, but the choice could not be remembered: " + inTheWay },
        { "skin.txt", [this, originalSkin] { content.chooseSkin (originalSkin == "BONE" ? "GRAPHITE" : "BONE"); },
          [originalSkin] { return mirrow::skin::current().name != originalSkin; },
          "The skin changed, but the choice could not be remembered: " + inTheWay },
        { "controller.txt",
          [this]
          {
              processor.selectControllerProfile (2);
              content.rememberControllerClicked();
          },
          [this] { return processor.getControllerProfile() == 2 && ! content.rememberButton.getToggleState(); },
          "The keyboard could not be remembered: " + inTheWay },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // A folder where the setting file should be: it cannot be replaced.
        const auto file = sorvane::platform::productFolder().getChildFile (c.file);
        ASSERT_TRUE (file.createDirectory());
        content.showFileMessage ({});

        c.choose();
        EXPECT_TRUE (c.applied());
        EXPECT_EQ (content.statusLine.getText(), c.said);
        EXPECT_TRUE (content.fileMessageFailed);
        EXPECT_TRUE (file.isDirectory());
        file.deleteRecursively();
    }
    mirrow::skin::setCurrent (originalSkin);
    content.applySkin();
}
} // namespace
} // namespace torvik::testing
