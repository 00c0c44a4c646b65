#include "views/PatchGridFixture.h"

namespace sorvane
{
namespace
{
using torvik::testing::browserItems;
using torvik::testing::PatchGridFixture;
using Ids = std::vector<int>;

TEST_F (PatchGridFixture, StarredCategoryAndSearchFiltersCombine)
{
    for (const auto* key : { "f/Glass Pad", "f/Dust Pad", "f/Keys 2", "u/Mine 1", "p/Dusk/Dusk Pad" })
        UserPatches::favourites().insert (key);

    struct Case
    {
        bool starredOnly;
        const char* category;
        const char* search;
        Ids expected;
    };
    const Case cases[] = {
        { false, "", "", {} }, // everything: checked by count below
        { true, "", "", { 3, 1, 8, 1001, 100001 } },
        { false, "PD", "", { 1, 2, 3, 4, 5, 6 } },
        { true, "PD", "", { 1, 3 } },
        { false, "", "  pad ", { 1, 2, 3, 4, 5, 6, 100001 } }, // trimmed, ignoring case, across every group
        { false, "PD", "PAD", { 1, 2, 3, 4, 5, 6 } },
        { true, "", "pad", { 1, 3, 100001 } },
        { true, "PD", "dust", { 3 } },
        { false, "KY", "pad", {} },
        { false, "XX", "", {} }, // an unknown code matches nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.category) + "/" + c.search + "/" + (c.starredOnly ? "starred" : "all"));
        grid.starredOnly = c.starredOnly;
        filter = c.category;
        search (c.search);
        auto expected = c.expected;
        std::sort (expected.begin(), expected.end());
        auto ids = visibleIds();
        if (juce::String (c.category).isEmpty() && juce::String (c.search).isEmpty() && ! c.starredOnly)
            EXPECT_EQ (ids.size(), grid.items.size());
        else
        {
            EXPECT_TRUE (std::is_sorted (ids.begin(), ids.end())); // item order is kept
            EXPECT_EQ (ids, expected);
        }
    }

    // Without a category callback there is no category filter.
    grid.getCategory = nullptr;
    grid.starredOnly = false;
    search ("");
    EXPECT_EQ (grid.visibleItems().size(), grid.items.size());
}

TEST_F (PatchGridFixture, PagesFollowGroupsOrTheCommonTitle)
{
    EXPECT_EQ (grid.cellsPerPage(), 10);
    using Page = PatchGrid::Page;
    // Bank 1 holds 12 patches: two pages of its group; banks 2 and 3, the user's and the pack's one page each.
    const std::vector<Page> byGroup {
        { "FACTORY 1", 0, 10, 0, 2 }, { "FACTORY 1", 10, 2, 1, 2 }, { "FACTORY 2", 12, 8, 0, 1 },
        { "FACTORY 3", 20, 3, 0, 1 }, { "YOUR PATCHES", 23, 3, 0, 1 }, { "Dusk  -  by Ana", 26, 2, 0, 1 },
    };
    EXPECT_EQ (grid.pages(), byGroup);

    filter = "PD";
    EXPECT_EQ (grid.pages(), (std::vector<Page> { { "6 PADS", 0, 6, 0, 1 } }));
    search ("a");
    const auto found = (int) grid.visibleItems().size();
    EXPECT_EQ (grid.pages().front().title, juce::String (found) + " FOUND");

    search ("zzz");
    EXPECT_EQ (grid.pages(), (std::vector<Page> { { "NOTHING FOUND", 0, 0, 0, 1 } }));
    search ("");
    grid.starredOnly = true; // nothing starred, no search: one untitled empty page
    EXPECT_EQ (grid.pages(), (std::vector<Page> { { "", 0, 0, 0, 1 } }));
    EXPECT_EQ (grid.pageCount(), 1);

    // Heights: 108 gives one row, 109 two, anything below 55 still one.
    for (const auto [height, rows] : { std::pair { 108, 1 }, { 109, 2 }, { 40, 1 }, { 0, 1 }, { 325, 10 } })
    {
        grid.setSize (700, height);
        EXPECT_EQ (grid.rowCount(), rows) << height;
    }
}

TEST_F (PatchGridFixture, APageBeyondTheLastShowsTheLastAndStepsBackAtOnce)
{
    grid.page = 9;
    EXPECT_EQ (grid.currentPageIndex(), 5);
    EXPECT_EQ (shownIds(), (Ids { 100001, 100002 }));
    clickIn (grid.arrowBounds (false));
    EXPECT_EQ (grid.page, 4);
    grid.page = -3;
    EXPECT_EQ (grid.currentPageIndex(), 0);
}

TEST_F (PatchGridFixture, ShowItemTurnsToThePageOfThePatch)
{
    grid.showItem (11);
    EXPECT_EQ (grid.page, 1);
    grid.showItem (22);
    EXPECT_EQ (grid.page, 3);
    grid.showItem (100002);
    EXPECT_EQ (grid.page, 5);
    grid.showItem (777); // no such patch: the page stays
    EXPECT_EQ (grid.page, 5);
    filter = "PD";
    grid.showItem (13); // filtered out: the page stays
    EXPECT_EQ (grid.page, 5);
}

TEST_F (PatchGridFixture, ChipsPickTheCategoryAndShowTheLoadedPatch)
{
    EXPECT_EQ (grid.chipCodes(), juce::StringArray ({ "ALL", "PD", "KY", "LD", "BS", "SO" }));
    EXPECT_EQ (grid.chipLabel (0), "ALL");
    EXPECT_EQ (grid.chipLabel (3), "LEADS");
    EXPECT_EQ (grid.chipLabel (6), "");
    EXPECT_EQ (grid.chipBounds (0).getX(), 150.0f);
    EXPECT_FLOAT_EQ (grid.chipBounds (1).getX(), 150.0f + PatchGrid::chipWidth ("ALL") + 6.0f);
    EXPECT_FLOAT_EQ (grid.chipBounds (2).getWidth(), PatchGrid::chipWidth ("KEYS"));

    // A lead is loaded, the grid shows bank 1: picking LEADS shows the page with the loaded lead.
    grid.setSize (700, 82); // one row: five cells a page
    current = 19;
    clickIn (grid.chipBounds (3));
    EXPECT_EQ (filter, "LD");
    EXPECT_EQ (grid.page, 1);
    EXPECT_EQ (shownIds(), (Ids { 18, 19, 20 }));
    clickIn (grid.chipBounds (0));
    EXPECT_EQ (filter, "");
    EXPECT_EQ (grid.page, 4); // bank 1 takes three pages of five, bank 2 two
    EXPECT_EQ (shownIds(), (Ids { 18, 19, 20 }));
    EXPECT_TRUE (picks.empty());

    // Without any category there are no chips at all.
    for (auto& item : grid.items)
        item.category.clear();
    EXPECT_TRUE (grid.chipCodes().isEmpty());
    EXPECT_TRUE (grid.chipBounds (0).isEmpty());
}

TEST_F (PatchGridFixture, CellsPickOnceAndStarBoxesStar)
{
    const auto cell = grid.cellBounds (2); // "Dust Pad", id 3
    EXPECT_EQ (cell, juce::Rectangle<float> (283.0f, 23.0f, 134.0f, 23.0f));
    EXPECT_EQ (grid.starBounds (2), juce::Rectangle<float> (283.0f + 134.0f - 20.0f + 3.5f, 28.0f, 13.0f, 13.0f));

    click (juce::Point<float> { cell.getX() + 10.0f, cell.getCentreY() });
    EXPECT_EQ (picks, Ids { 3 });
    EXPECT_TRUE (stars.isEmpty());

    click (grid.starBounds (2).getCentre());
    EXPECT_EQ (picks, Ids { 3 }); // starring does not load
    EXPECT_EQ (stars, juce::StringArray ("f/Dust Pad"));

    // Without a star callback the star box loads like the rest of the cell.
    grid.onStar = nullptr;
    click (grid.starBounds (2).getCentre());
    EXPECT_EQ (picks, (Ids { 3, 3 }));

    // The gutter between cells and the header hit nothing.
    click (juce::Point<float> { 280.0f, 30.0f });
    click (juce::Point<float> { 300.0f, 10.0f });
    EXPECT_EQ (picks.size(), 2u);
    EXPECT_EQ (grid.itemAt (280, 30), -1);
    EXPECT_EQ (grid.itemAt (283, 23), 2);
    EXPECT_EQ (grid.itemAt (416, 45), 2);
    EXPECT_EQ (grid.itemAt (417, 45), -1);
}

TEST_F (PatchGridFixture, ArrowsStepThroughThePagesAndStopAtTheEnds)
{
    const auto next = grid.arrowBounds (true), previous = grid.arrowBounds (false);
    EXPECT_EQ (next, juce::Rectangle<float> (660.0f, 75.0f, 34.0f, 34.0f));
    EXPECT_EQ (previous, juce::Rectangle<float> (620.0f, 75.0f, 34.0f, 34.0f));

    clickIn (previous);
    EXPECT_EQ (grid.page, 0);
    for (int expected = 1; expected <= 5; ++expected)
    {
        clickIn (next);
        EXPECT_EQ (grid.page, expected);
    }
    clickIn (next);
    EXPECT_EQ (grid.page, 5);
    clickIn (previous);
    EXPECT_EQ (grid.page, 4);
    EXPECT_TRUE (picks.empty());

    // With one page the arrows are not there: a click in their place reaches whatever lies below.
    filter = "SO";
    grid.page = 0;
    clickIn (next);
    EXPECT_EQ (grid.page, 0);
}

TEST_F (PatchGridFixture, StarredToggleFlipsAndReturnsToTheFirstPage)
{
    grid.page = 3;
    click (juce::Point<float> { 2.0f, 109.0f - 30.0f });
    EXPECT_TRUE (grid.starredOnly);
    EXPECT_EQ (grid.page, 0);
    click (juce::Point<float> { 133.0f, 109.0f - 5.0f });
    EXPECT_FALSE (grid.starredOnly);
    click (juce::Point<float> { 133.0f, 109.0f - 4.0f }); // below the toggle
    EXPECT_FALSE (grid.starredOnly);
}

TEST_F (PatchGridFixture, BankTabsShowTheirBankOnlyWithoutACategory)
{
    EXPECT_EQ (grid.factoryBankCount(), 3);
    const auto f = mirrow::theme::monoTracked (9.0f, 0.18f).getStringWidthFloat ("FACTORY");
    EXPECT_EQ (grid.bankTabBounds (0), juce::Rectangle<float> (3.0f, 2.0f, f + 2.0f, 17.0f));
    EXPECT_EQ (grid.bankTabBounds (2), juce::Rectangle<float> (20.0f + f + 13.0f, 2.0f, 20.0f, 17.0f));
    EXPECT_TRUE (grid.bankTabBounds (4).isEmpty());
    EXPECT_TRUE (grid.bankTabBounds (-1).isEmpty());

    // A search is cleared and the first page of bank 2 shown, and stays shown once the editor's change arrives.
    search ("lead 7");
    clickIn (grid.bankTabBounds (2));
    pump();
    EXPECT_EQ (grid.searchText(), "");
    EXPECT_EQ (grid.page, 2);
    EXPECT_EQ (grid.pages()[2].title, "FACTORY 2");
    clickIn (grid.bankTabBounds (0)); // the label is not a tab
    EXPECT_EQ (grid.page, 2);
    clickIn (grid.bankTabBounds (3));
    EXPECT_EQ (grid.page, 3);

    filter = "PD";
    EXPECT_TRUE (grid.bankTabBounds (1).isEmpty());

    // One bank "FACTORY" counts none; a pack whose label reads like a bank does not count either.
    filter.clear();
    grid.items = { { 1, "A", "f/A", "FACTORY", "PD" }, { 100001, "B", "p/x/B", "FACTORY 90000", {} } };
    EXPECT_EQ (grid.factoryBankCount(), 0);
    EXPECT_TRUE (grid.bankTabBounds (1).isEmpty());
}

TEST_F (PatchGridFixture, SearchFieldKeysAndPlacement)
{
    auto& editor = grid.searchField.editor();
    grid.page = 2;
    grid.hover = 4;
    search ("dust");
    EXPECT_EQ (grid.page, 0);
    EXPECT_EQ (grid.hover, -1);

    // Return loads the first visible patch; with nothing visible it loads nothing.
    search ("pad");
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (picks, Ids { 1 });
    search ("nothing like it");
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (picks, Ids { 1 });

    // Escape empties the field and goes back to the first page.
    search ("lead");
    grid.page = 1;
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_TRUE (editor.isEmpty());
    EXPECT_EQ (grid.page, 0);

    // From 406 pixels on the field is 240 x 18 at W - 307; narrower it has no size.
    for (const auto [width, bounds] : { std::pair { 405, juce::Rectangle<int>() }, { 406, { 99, 1, 240, 18 } },
                                        { 700, { 393, 1, 240, 18 } } })
    {
        grid.setSize (width, 200);
        EXPECT_EQ (grid.searchField.getBounds(), bounds) << width;
    }
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (26, 1, 208, 16));
    EXPECT_FALSE (editor.isPopupMenuEnabled());
    EXPECT_FALSE (editor.isMultiLine());
    EXPECT_EQ (editor.getTitle(), "Search patches");
    EXPECT_FALSE (grid.getMouseClickGrabsKeyboardFocus());
}

TEST_F (PatchGridFixture, TheSearchEditorLivesWhileTheBrowserShowsAndItsTextAndKeysOutliveIt)
{
    // A framework text editor keeps the framework polling the pointer for as long as it lives, so it exists only
    // while the browser shows.
    grid.setSize (700, 200);
    grid.setVisible (true);
    ASSERT_TRUE (grid.searchField.hasEditor());
    search ("pad");
    const auto found = visibleIds();

    grid.setVisible (false);
    EXPECT_FALSE (grid.searchField.hasEditor());
    EXPECT_EQ (grid.searchText(), "pad");
    EXPECT_EQ (visibleIds(), found);

    // Shown again: the same text, in place, and Return and Escape still reach the browser.
    grid.setVisible (true);
    ASSERT_TRUE (grid.searchField.hasEditor());
    auto& editor = grid.searchField.editor();
    EXPECT_EQ (editor.getText(), "pad");
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (26, 1, 208, 16));
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (picks, Ids { found.front() });
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_EQ (grid.searchText(), "");

    // A bank chosen while hidden empties the kept text.
    search ("lead");
    grid.setVisible (false);
    grid.showBank (0);
    EXPECT_EQ (grid.searchText(), "");
    grid.setVisible (true);
    EXPECT_TRUE (grid.searchField.editor().isEmpty());
}
} // namespace
} // namespace sorvane
