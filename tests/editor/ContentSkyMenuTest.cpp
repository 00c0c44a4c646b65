/*
 * Drives the sky menu without showing it: the tests build the menu, flatten it into plain items,
 * and pass item ids to skyMenuResult as if they had been picked. Built-in weeks have the ids 1 to
 * 30 and set the "week" parameter, while installed weeks start at 1000 and play from files in the
 * datasets folder. That folder lies on disk and is shared between tests, so the fixture empties it
 * before and after each one. Refusals are caught through a replaced message callback, and their
 * title and text are compared with the status line and the processor's state.
 */
#include "EditorFixture.h"

#include "sky/BuiltInWeeks.h"
#include "sky/Dataset.h"
#include "views/PassingApproach.h"
#include "support/TestChild.h"
#include "support/WeekFixtures.h"

#include <functional>

#include <map>

using namespace torvik::testing;

namespace
{
/** One item of a menu as shown: its id, text, ticked and enabled flags, and the submenu it sits in. */
struct Item
{
    int id = 0;
    juce::String text, group;
    bool ticked = false, enabled = false, header = false;
};

// Flattens a menu and its submenus into one list, in menu order. Section headers are kept and
// flagged, because hasHeader looks for them.
std::vector<Item> shownItemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // An entry that opens a submenu is dropped, but its contents still arrive, since the
        // iterator was told to go into submenus.
        if (item.isSeparator || item.subMenu != nullptr)
            continue;
        Item i;
        i.id = item.itemID;
        i.text = item.text;
        i.ticked = item.isTicked;
        i.enabled = item.isEnabled;
        i.header = item.isSectionHeader;
        items.push_back (i);
    }
    return items;
}

// Gives the first non-header item with this id, or nullptr. The pointer leads into the caller's
// vector, so it dies when that vector is reassigned or goes away; passing a temporary vector would
// leave it dangling.
const Item* find (const std::vector<Item>& items, int id)
{
    for (const auto& i : items)
        if (i.id == id && !i.header)
            return &i;
    return nullptr;
}

bool hasHeader (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.header && i.text == text)
            return true;
    return false;
}

/** The content of an editor on a real processor, with an empty Datasets folder and the refusal boxes caught. */
class SkyMenuTest : public ContentTest
{
protected:
    // An earlier run that broke off may have left weeks behind, and they would change the menu,
    // the ids from 1000 up and the status text.
    SkyMenuTest()
    {
        sorvane::datasetsFolder().deleteRecursively();
        // Each message overwrites the title and text of the one before, so these fields tell about
        // the latest refusal. The counter keeps growing until a test sets it back to 0.
        content.desktop.showMessage = [this] (const juce::String& title, const juce::String& message)
        {
            ++refusals;
            refusalTitle = title;
            refusalText = message;
        };
    }

    ~SkyMenuTest() override { sorvane::datasetsFolder().deleteRecursively(); }

    // Files go into the scratch folder and not the datasets folder, so installing them really has
    // to copy them across.
    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        auto file = scratch.folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    // The live week is read under its lock because the processor shares it between threads.
    bool isLive()
    {
        const juce::ScopedLock lock (processor.liveWeekLock);
        return processor.liveWeek;
    }

    juce::String status() { return content.weekStatus.getText(); }

    // Folders are counted along with files, so a leftover of either kind shows up. A path that is
    // missing, or is a file, counts as 0.
    int installedFileCount() const
    {
        return sorvane::datasetsFolder().isDirectory()
                   ? sorvane::datasetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories)
                   : 0;
    }

    testing_sky::ScratchFolder scratch;
    int refusals = 0;
    juce::String refusalTitle, refusalText;
};
} // namespace

TEST_F (SkyMenuTest, BuiltInWeeksInTheirGroupsWithoutInstalledWeeks)
{
    const auto menu = content.skyMenu();

    // Five groups holding 9, 5, 4, 5 and 7 weeks, in this order.
    std::vector<std::pair<juce::String, int>> groups;
    // This iterator stays on the top level, so it meets the group entries themselves; shownItemsOf
    // then counts the weeks inside each. The five sizes add up to 30, the range the loop below
    // walks.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            groups.emplace_back (it.getItem().text, shownItemsOf (*it.getItem().subMenu).size());
    const std::vector<std::pair<juce::String, int>> expected{
        {"Famous Flybys", 9}, {"Record Grazers", 5}, {"Missions & Moons", 4}, {"History", 5}, {"Skies & Seasons", 7}};
    EXPECT_EQ (groups, expected);

    const auto items = shownItemsOf (menu);
    for (int i = 0; i < 30; ++i)
    {
        SCOPED_TRACE (i);
        // Ids are one more than the week index, so week 0 has id 1. Id 0 cannot be used for an
        // item, because JUCE reports it when a menu is dismissed without a choice.
        const auto* item = find (items, i + 1);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->text, sorvane::weekTitle (i));
        EXPECT_EQ (item->ticked, i == 0);
    }

    EXPECT_FALSE (hasHeader (items, "INSTALLED"));
    ASSERT_NE (find (items, sorvane::SorvaneContent::installWeekId), nullptr);
    EXPECT_EQ (find (items, sorvane::SorvaneContent::installWeekId)->text, "Install a week from a file...");
    EXPECT_EQ (find (items, sorvane::SorvaneContent::backToBuiltInId), nullptr);
    ASSERT_NE (find (items, sorvane::SorvaneContent::showDatasetsId), nullptr);
    // The folder item is listed but disabled while nothing is installed; the install test below
    // finds it enabled.
    EXPECT_FALSE (find (items, sorvane::SorvaneContent::showDatasetsId)->enabled);
    EXPECT_EQ (status(), "30 real weeks are built in. Install more from a file.");
}

TEST_F (SkyMenuTest, EachBuiltInItemChoosesItsWeekAsOneUndoStep)
{
    struct Case
    {
        int id;
        int week; ///< the "week" index chosen, -1 when the id chooses nothing
        bool step;
    };
    // The cases build on each other. Id 12 chooses index 11, and the second id 1 finds week 0
    // already chosen and so adds no undo step. The ids 31, 999, 0 and -4 lie outside 1 to 30 and
    // leave week 0 as it was, which is why their expected week is 0.
    const Case cases[] = {
        {12, 11, true}, {30, 29, true},  {1, 0, true},  {1, 0, false} /* already chosen */,
        {31, 0, false}, {999, 0, false}, {0, 0, false}, {-4, 0, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto before = undoSteps();
        content.skyMenuResult (c.id);
        EXPECT_EQ ((int)plain ("week"), c.week);
        EXPECT_EQ (undoSteps(), before + (c.step ? 1u : 0u));

        // The menu is built afresh after each choice, as its ticks are fixed when it is made.
        // Exactly one of the 30 weeks must be ticked.
        const auto items = shownItemsOf (content.skyMenu());
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ (find (items, i + 1)->ticked, i == c.week);
    }

    // The week chosen last is undone in one step.
    content.skyMenuResult (7);
    // Id 7 had moved the week from 0 to 6, so a single undo has to land on 0 again.
    processor.history.undo();
    EXPECT_EQ ((int)plain ("week"), 0);
}

TEST_F (SkyMenuTest, InstallingAWeekPlaysItAndTheBuiltInWeekComesBack)
{
    // Id 5 puts the parameter on week index 4. It is chosen first so that the way back can be told
    // from a plain reset to week 0.
    content.skyMenuResult (5);
    const auto file = writeFile ("Quiet Week.json", testing_sky::smallWeek());

    content.installWeekFiles ({file});

    EXPECT_EQ (refusals, 0);
    // An ASSERT, because front() on an empty vector is undefined behaviour.
    ASSERT_EQ (content.installedWeeks.size(), 1u);
    const auto installed = content.installedWeeks.front();
    EXPECT_EQ (installed.getParentDirectory(), sorvane::datasetsFolder());
    EXPECT_EQ (installed.loadFileAsString(), file.loadFileAsString());
    EXPECT_TRUE (isLive());
    EXPECT_EQ (processor.liveWeekFile(), installed.getFullPathName());
    EXPECT_EQ (status(), processor.weekStatus());
    EXPECT_TRUE (status().contains ("3 close approaches")) << status();

    // The menu ticks the installed week, no built-in one, and offers the way back.
    auto items = shownItemsOf (content.skyMenu());
    EXPECT_TRUE (hasHeader (items, "INSTALLED"));
    // Installed weeks take 1000 plus their index in installedWeeks, so the single one here is
    // 1000.
    ASSERT_NE (find (items, 1000), nullptr);
    EXPECT_EQ (find (items, 1000)->text, installed.getFileNameWithoutExtension());
    EXPECT_TRUE (find (items, 1000)->ticked);
    for (int i = 1; i <= 30; ++i)
        EXPECT_FALSE (find (items, i)->ticked);
    ASSERT_NE (find (items, sorvane::SorvaneContent::backToBuiltInId), nullptr);
    EXPECT_TRUE (find (items, sorvane::SorvaneContent::showDatasetsId)->enabled);

    // Back to the built-in week: the parameter's week is ticked again and the count shows.
    content.skyMenuResult (sorvane::SorvaneContent::backToBuiltInId);
    EXPECT_FALSE (isLive());
    EXPECT_EQ (status(), "30 weeks built in, 1 installed.");
    items = shownItemsOf (content.skyMenu());
    EXPECT_TRUE (find (items, 5)->ticked);
    EXPECT_FALSE (find (items, 1000)->ticked);
    EXPECT_EQ (find (items, sorvane::SorvaneContent::backToBuiltInId), nullptr);

    // The installed item plays it again; an index the list no longer holds does nothing.
    content.skyMenuResult (1000);
    EXPECT_TRUE (isLive());
    // The installed week is left first, so that the check after 1001 proves an id past the end of
    // the list started nothing.
    content.skyMenuResult (sorvane::SorvaneContent::backToBuiltInId);
    content.skyMenuResult (1001);
    EXPECT_FALSE (isLive());

    // A built-in item while an installed week plays leaves it for that built-in week.
    content.skyMenuResult (1000);
    // Id 9 must do two things in one step: end the installed week and set the parameter to index
    // 8.
    content.skyMenuResult (9);
    EXPECT_FALSE (isLive());
    EXPECT_EQ ((int)plain ("week"), 8);
}

TEST_F (SkyMenuTest, InstalledWeeksAreListedInNaturalOrder)
{
    // The files are put straight into the folder and no rescan is asked for, so building the menu
    // has to find them by itself.
    sorvane::datasetsFolder().createDirectory();
    // Case is ignored and numbers compare by value, so "Week 2" comes before "week 10". Plain
    // character order would give "Week 2", "alpha", "week 10". The hidden file and the text file
    // are left out, so three ids are used and 1003 finds nothing.
    for (auto* name : {"week 10.json", "Week 2.json", "alpha.json", ".hidden.json", "notes.txt"})
        sorvane::datasetsFolder().getChildFile (name).replaceWithText (testing_sky::smallWeek());

    const auto items = shownItemsOf (content.skyMenu());
    EXPECT_EQ (find (items, 1000)->text, "alpha");
    EXPECT_EQ (find (items, 1001)->text, "Week 2");
    EXPECT_EQ (find (items, 1002)->text, "week 10");
    EXPECT_EQ (find (items, 1003), nullptr);
}

TEST_F (SkyMenuTest, BadWeekFilesInstallNothingAndSayWhy)
{
    struct Case
    {
        const char* name;
        juce::String text;
        juce::String error;
    };
    // The cases reach further into the check one by one: no text, JSON without the expected key,
    // and the key present but with no days under it.
    const Case cases[] = {
        {"week.json", "", "That file is empty."},
        {"list.json", "[]", "That file has no near_earth_objects in it, so it is not a NASA close-approach feed."},
        {"days.json", "{\"near_earth_objects\": {}}", "That file covers no days at all."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        refusals = 0;
        const auto before = undoSteps();
        content.installWeekFiles ({writeFile (c.name, c.text)});

        // The box and the status line must carry the same text, made of the file name, a dash and
        // the reason.
        const auto line = juce::String (c.name) + " - " + c.error;
        EXPECT_EQ (refusals, 1);
        EXPECT_EQ (refusalTitle, "That file is not a week");
        EXPECT_EQ (refusalText, line);
        EXPECT_EQ (status(), line);
        EXPECT_EQ (installedFileCount(), 0);
        EXPECT_TRUE (content.installedWeeks.empty());
        EXPECT_FALSE (isLive());
        EXPECT_EQ (undoSteps(), before);
    }

    // A file over the size limit is refused unread.
    const auto big = scratch.folder.getChildFile ("big.json");
    // One byte over the limit is the smallest size that must be refused. The block of zeros is a
    // temporary, which lives until the write in this same statement has finished.
    big.replaceWithData (juce::MemoryBlock ((size_t)ostvel::maximumDatasetBytes + 1, true).getData(),
                         (size_t)ostvel::maximumDatasetBytes + 1);
    content.installWeekFiles ({big});
    EXPECT_TRUE (refusalText.startsWith ("big.json - That file is ")) << refusalText;
    EXPECT_EQ (installedFileCount(), 0);
}

// A good week that the disk will not take is no fault of the file: the box says the save failed, the line says why.
TEST_F (SkyMenuTest, AGoodWeekThatCannotBeSavedIsNotCalledNotAWeek)
{
    const auto week = writeFile ("Good.json", testing_sky::smallWeek ("\"mirrow\":{\"schema\":1,\"title\":\"Good\"}"));
    const auto folder = sorvane::datasetsFolder();

    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        juce::String why;
        bool needsPermissions = false;
    };
    const Case cases[]{
        {"a file where the folder should be",
         [&]
         {
             // The parent folder has to exist before a file can be written at the folder's own
             // path. With a file sitting there, the folder cannot be made.
             folder.getParentDirectory().createDirectory();
             folder.replaceWithText ("not a folder");
         },
         "Good.json - Could not make the datasets folder at " + folder.getFullPathName() + "."},
        {"a read-only folder",
         [&]
         {
             // Mode 0555 lets the folder be listed and entered but not written to.
             folder.createDirectory();
             ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
         },
         "Good.json - Could not write Good.json into the datasets folder: the folder may not be written to.", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Root ignores permission bits, so the read-only folder would accept the file. The case is
        // skipped before anything is spoiled, which leaves nothing to clean up.
        if (c.needsPermissions && !torvik::testing::permissionsHold())
            continue;
        c.spoil();
        refusals = 0;
        content.installWeekFiles ({week});

        EXPECT_EQ (refusals, 1);
        EXPECT_EQ (refusalTitle, "The week could not be saved.");
        EXPECT_EQ (refusalText, c.why);
        EXPECT_FALSE (isLive());

        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        // The path is a file after the first case and a folder after the second. Both kinds are
        // cleared, with write permission given back beforehand, so the next case starts from an
        // empty path.
        folder.deleteRecursively();
        folder.deleteFile();
    }

    // Run as root (as CI runs), the whole test runs again as a musician would, where the read-only folder holds.
    if (!torvik::testing::permissionsHold())
    {
        // The child process comes to this same condition, and it starts no further child as long
        // as permissions hold there.
        const auto child = torvik::testing::runThisTestUnprivileged();
        EXPECT_TRUE (child.passed) << child.failure;
    }
}

TEST_F (SkyMenuTest, SeveralFilesInstallTheGoodOnesAndPlayTheLast)
{
    // The titles written into the files let the test tell through processor.weekTitle() which of
    // the two good weeks is playing.
    const auto first =
        writeFile ("First.json", testing_sky::smallWeek ("\"mirrow\":{\"schema\":1,\"title\":\"First\"}"));
    const auto bad = writeFile ("Bad.json", "{ oops");
    const auto second =
        writeFile ("Second.json", testing_sky::smallWeek ("\"mirrow\":{\"schema\":1,\"title\":\"Second\"}"));

    // The bad file stands in the middle, so the install has to carry on past a failure. The last
    // good file is the one that plays, and the single box reports two of three.
    content.installWeekFiles ({first, bad, second});

    EXPECT_EQ (refusals, 1);
    EXPECT_EQ (refusalTitle, "2 of 3 installed");
    EXPECT_TRUE (refusalText.startsWith ("Bad.json - That is not a readable JSON file. ")) << refusalText;
    EXPECT_FALSE (refusalText.contains ("\n"));
    EXPECT_EQ (content.installedWeeks.size(), 2u);
    EXPECT_TRUE (isLive());
    EXPECT_EQ (processor.weekTitle(), "Second");

    // Two failures: "0 of 2 installed", nothing plays.
    content.skyMenuResult (sorvane::SorvaneContent::backToBuiltInId);
    // The installed week was left just before, so isLive() being false at the end shows that a
    // batch without a good file starts nothing.
    content.installWeekFiles ({bad, writeFile ("Empty.json", "")});
    EXPECT_EQ (refusalTitle, "0 of 2 installed");
    // The reasons are separated by a blank line. Cutting at the first blank line and then at " - "
    // leaves the name of the first file refused.
    EXPECT_EQ (refusalText.upToFirstOccurrenceOf ("\n\n", false, false).upToFirstOccurrenceOf (" - ", false, false),
               "Bad.json");
    EXPECT_TRUE (refusalText.endsWith ("\n\nEmpty.json - That file is empty."));
    EXPECT_FALSE (isLive());
}

TEST_F (SkyMenuTest, AnInstalledWeekThatNoLongerPassesKeepsThePlayingWeek)
{
    content.installWeekFiles ({writeFile ("Gone.json", testing_sky::smallWeek())});
    content.skyMenuResult (sorvane::SorvaneContent::backToBuiltInId);
    const auto installed = content.installedWeeks.front();
    // The copy in the datasets folder is emptied after it was accepted. It keeps its place in the
    // list, so id 1000 still leads to it and the contents must be checked again when it is played.
    installed.replaceWithText ("");
    const auto title = processor.weekTitle();

    content.skyMenuResult (1000);

    EXPECT_EQ (refusalTitle, "Could not play that week");
    // Here the reason stands without the file name in front, unlike a refused install.
    EXPECT_EQ (refusalText, "That file is empty.");
    EXPECT_EQ (status(), "That file is empty.");
    EXPECT_FALSE (isLive());
    EXPECT_EQ (processor.weekTitle(), title);
}

TEST_F (SkyMenuTest, ACancelledDialogChangesNothing)
{
    const auto statusBefore = status();
    const auto before = undoSteps();

    // An empty list is what a cancelled dialog hands over. It must not even create the datasets
    // folder, as the check on exists() shows.
    content.installWeekFiles ({});

    EXPECT_EQ (refusals, 0);
    EXPECT_EQ (status(), statusBefore);
    EXPECT_EQ (undoSteps(), before);
    EXPECT_FALSE (sorvane::datasetsFolder().exists());
    EXPECT_FALSE (isLive());
}

TEST_F (SkyMenuTest, TheWeekStatusFollowsTheInstalledCount)
{
    sorvane::datasetsFolder().createDirectory();
    sorvane::datasetsFolder().getChildFile ("One.json").replaceWithText (testing_sky::smallWeek());
    sorvane::datasetsFolder().getChildFile ("Two.json").replaceWithText (testing_sky::smallWeek());
    // The files were added behind the content's back, so the list is rescanned before the status
    // line counts it.
    content.rescanDatasets();
    content.updateWeekStatus();
    EXPECT_EQ (status(), "30 weeks built in, 2 installed.");
}

TEST_F (SkyMenuTest, AWeekChosenWhileNoAudioRunsIsTheWeekShown)
{
    // No block has run on this processor (a Standalone without an output device). Row 4 has 77 approaches, row 0 43.
    content.skyMenuResult (5);
    // The chosen week arrives with messages handled after the choice, so the test keeps pumping
    // until it is there. The ASSERT below repeats the condition because an approach as far in as
    // index 75 is read later.
    pumpUntil ([&] { return processor.currentWeek()->approaches.size() == 77u; });

    // The ring's dots, the object count and the provenance card's approach are the new week's.
    const auto week = processor.currentWeek();
    ASSERT_EQ (week->approaches.size(), 77u);
    EXPECT_EQ (processor.approachCount.load(), 77);
    const auto passing = sorvane::passingApproach (processor);
    EXPECT_EQ (passing.week, week);
    EXPECT_EQ (passing.index,
               sorvane::engine::measureDisplay (week.get(), processor.readout.shownPosition.load()).passingIndex);

    // REVERSE mirrors the new week.
    content.skyOrder.onOrderChanged (true, false);
    const auto reversed = processor.currentWeek();
    ASSERT_EQ (reversed->approaches.size(), 77u);
    EXPECT_DOUBLE_EQ (reversed->approaches[1].time,
                      week->approaches.front().time + week->approaches.back().time - week->approaches[75].time);
    content.skyOrder.onOrderChanged (false, false);
}

// Uses a plain TEST with its own EditorFixture, since it has to destroy the editor half way
// through.
TEST (SkyMenuClosing, ClosingTheEditorWithTheMenuOrTheDialogOpenIsSafe)
{
    EditorFixture f;
    auto& content = f.open (1.0);
    content.showSkyMenu (&content.skyChooser.titleButton);
    content.importDataset();
    ASSERT_NE (content.fileChooser, nullptr);
    pumpMessages (50);

    // The editor goes while both are open; their completions find nothing to call.
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    // Dismissing the menu after the editor is gone makes its completion run late, and the pumping
    // gives it time to arrive. Reaching SUCCEED without a crash is the result being tested.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    SUCCEED();
}
