/*
 * Turns the item list into titled pages of cells, and mouse and keyboard input into callbacks or
 * filter changes. Filtering yields indexes into `items`, paging cuts that index list into runs,
 * and the geometry methods say where each cell and control lies for hit testing. These lists are
 * worked out afresh on each query, so `page` may point past the end after the list shrinks, and
 * its readers clamp it. Changes to the search text, the starred-only toggle or the category put
 * `page` back to 0.
 */
#include "views/PatchGrid.h"

#include "look/Fonts.h"
#include "patches/UserPatches.h"

namespace sorvane
{
namespace
{
juce::String bankTitle (int bankNumber)
{
    // Must match the group text of the factory items, because `showBank` finds a bank by comparing
    // page titles with it. Bank numbers here count from 1.
    return "FACTORY " + juce::String (bankNumber);
}
} // namespace

PatchGrid::PatchGrid()
{
    setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (searchField);

    searchField.onTextChange = [this] { searchTextChanged(); };
    searchField.onEscapeKey = [this] {
        auto& editor = searchField.editor();
        editor.setText ({}, true);
        editor.giveAwayKeyboardFocus();
    };
    searchField.onReturnKey = [this] {
        // Return picks the first match of the whole filtered list, whichever page is current.
        const auto visible = visibleItems();
        if (! visible.empty() && onPick)
            onPick (items[(size_t) visible.front()].id);
    };
}

PatchGrid::~PatchGrid() = default;

void PatchGrid::visibilityChanged()
{
    // The search field's editor lives only while the browser shows.
    searchField.keepEditor (isVisible());
}

//======================================================================================================================
juce::String PatchGrid::chipLabelIn (const juce::StringArray& codes, int chip)
{
    if (chip < 0 || chip >= codes.size())
        return {};
    // Chip 0 is the "ALL" entry that `chipCodes` puts in front and is no real category code, so it
    // is not looked up by name.
    return chip == 0 ? juce::String ("ALL") : categoryName (codes[chip]);
}

juce::String PatchGrid::searchText() const
{
    return searchField.text().trim();
}

juce::String PatchGrid::category() const
{
    return getCategory ? getCategory() : juce::String();
}

std::vector<int> PatchGrid::visibleItems() const
{
    const auto search = searchText();
    const auto filter = category();
    std::vector<int> visible;
    visible.reserve (items.size());
    // An item must pass all three filters, and an empty category or search passes everything.
    // Indexes come out ascending, which keeps items of one group side by side for `pagesOf` when
    // they are so in `items`.
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (starredOnly && ! UserPatches::isStarred (item.starKey))
            continue;
        if (filter.isNotEmpty() && item.category != filter)
            continue;
        if (search.isNotEmpty() && ! item.name.containsIgnoreCase (search))
            continue;
        visible.push_back ((int) i);
    }
    return visible;
}

int PatchGrid::rowCount() const
{
    // Rows are 27 pixels apart, with 23 pixels above the first and the bottom controls below. A
    // height of 325 gives 270 / 27 = 10 rows, the last ending at 289, above the controls at 295.
    // The minimum of one keeps `pagesOf` from dividing by zero.
    return juce::jmax (1, (getHeight() - 55) / 27);
}

int PatchGrid::cellsPerPage() const
{
    return 5 * rowCount();
}

std::vector<PatchGrid::Page> PatchGrid::pages() const
{
    return pagesOf (visibleItems());
}

// Page starts are positions in the given `visible` list, so a caller must look cells up in that
// same list.
std::vector<PatchGrid::Page> PatchGrid::pagesOf (const std::vector<int>& visible) const
{
    const auto search = searchText();
    const auto filter = category();
    const auto found = (int) visible.size();

    // One page without cells stands for an empty result, so callers can clamp to size - 1 and
    // index the list without a check.
    if (visible.empty())
        return { Page { search.isNotEmpty() ? juce::String ("NOTHING FOUND") : juce::String(), 0, 0, 0, 1 } };

    juce::String common;
    if (search.isNotEmpty())
        common = juce::String (found) + " FOUND";
    else if (filter.isNotEmpty())
        common = juce::String (found) + " " + categoryName (filter);
    const auto hasCommon = search.isNotEmpty() || filter.isNotEmpty();

    const auto perPage = cellsPerPage();
    std::vector<Page> result;
    auto addRun = [&] (const juce::String& title, int start, int length) {
        // Division rounded up: 120 items at 50 per page give 169 / 50 = 3 pages, with 50, 50 and
        // 20 cells.
        const auto k = juce::jmax (1, (length + perPage - 1) / perPage);
        for (int j = 0; j < k; ++j)
            result.push_back ({ title, start + j * perPage, juce::jmin (length - j * perPage, perPage), j, k });
    };

    // A search or category result is one run under a common title, ignoring group borders. When
    // both are set, the title tells the search count.
    if (hasCommon)
    {
        addRun (common, 0, found);
        return result;
    }

    int runStart = 0;
    // Runs one step past the last item so that the final group is closed too; `i == found` must be
    // tested first, since `visible[found]` does not exist. Groups A, A, B give a run of 2 from 0
    // at i = 2 and a run of 1 from 2 at i = 3.
    for (int i = 1; i <= found; ++i)
    {
        const auto& group = items[(size_t) visible[(size_t) runStart]].group;
        if (i == found || items[(size_t) visible[(size_t) i]].group != group)
        {
            addRun (group, runStart, i - runStart);
            runStart = i;
        }
    }
    return result;
}

int PatchGrid::pageCount() const
{
    return (int) pages().size();
}

int PatchGrid::currentPageIndex() const
{
    return juce::jlimit (0, pageCount() - 1, page);
}

juce::StringArray PatchGrid::chipCodes() const
{
    const auto& order = categoryCodes();
    // Marking codes by their place in `categoryCodes` gives the chips that order, whatever the
    // item order. A code not in that list gets no chip.
    std::vector<bool> carried ((size_t) order.size(), false);
    for (const auto& item : items)
        if (item.category.isNotEmpty())
            if (const auto k = order.indexOf (item.category); k >= 0)
                carried[(size_t) k] = true;

    juce::StringArray codes;
    for (int k = 0; k < order.size(); ++k)
        if (carried[(size_t) k])
            codes.add (order[k]);
    if (! codes.isEmpty())
        codes.insert (0, "ALL");
    return codes;
}

juce::String PatchGrid::chipLabel (int chip) const
{
    return chipLabelIn (chipCodes(), chip);
}

int PatchGrid::factoryBankCount() const
{
    // Only factory patches (ids 1 to 1000) name banks: a pack whose label happens to read "FACTORY 90000" must not
    // conjure up tens of thousands of bank tabs.
    int banks = 0;
    // Takes the highest number, not a count of distinct banks: groups "FACTORY 1" and "FACTORY 3"
    // alone give 3.
    for (const auto& item : items)
        if (item.id >= 1 && item.id <= 1000 && item.group.startsWith ("FACTORY "))
            banks = juce::jmax (banks, item.group.fromLastOccurrenceOf (" ", false, false).getIntValue());
    return banks;
}

void PatchGrid::showItem (int id)
{
    const auto visible = visibleItems();
    for (size_t k = 0; k < visible.size(); ++k)
    {
        // `k` is a position in the visible list, which is what page starts refer to; the item's
        // index in `items` would find the wrong page under a filter.
        if (items[(size_t) visible[k]].id != id)
            continue;
        const auto list = pagesOf (visible);
        for (size_t p = 0; p < list.size(); ++p)
            if ((int) k >= list[p].start && (int) k < list[p].start + list[p].count)
            {
                page = (int) p;
                return;
            }
        return;
    }
}

void PatchGrid::showBank (int bank)
{
    if (searchText().isNotEmpty())
    {
        // The editor reports a text change only later, from the message queue, and the page reset it brings would
        // undo the bank chosen here: the reset happens now instead.
        searchField.setText ({});
        searchTextChanged();
    }

    // Read after the search is cleared, since search results carry no bank titles. The same holds
    // under a category filter, where no title matches and the page stays as it was.
    const auto list = pages();
    const auto title = bankTitle (bank + 1);
    for (size_t p = 0; p < list.size(); ++p)
        if (list[p].title == title)
        {
            page = (int) p;
            repaint();
            return;
        }
}

//======================================================================================================================
juce::Rectangle<float> PatchGrid::titleBounds() const
{
    return { 3.0f, 2.0f, (float) getWidth() - 6.0f, 17.0f };
}

juce::Rectangle<float> PatchGrid::cellBounds (int n) const
{
    // Five equal columns with a 3 pixel margin on each side of a cell. At width 500, cell 7 is in
    // column 2 of row 1, so it starts at x = 203, y = 50 and is 94 wide.
    const auto w = (float) getWidth() / 5.0f;
    return { (float) (n % 5) * w + 3.0f, (float) (n / 5) * 27.0f + 23.0f, juce::jmax (w - 6.0f, 0.0f), 23.0f };
}

juce::Rectangle<float> PatchGrid::starBounds (int n) const
{
    const auto cell = cellBounds (n);
    const auto s = juce::jmin (cell.getWidth(), 20.0f);
    // Centres the star in a 20 pixel strip at the cell's right end: a cell ending at 297 has its
    // star at 297 - 20 + 3.5 = 280.5.
    return { cell.getRight() - s + (s - 13.0f) / 2.0f, cell.getY() + 5.0f, 13.0f, 13.0f };
}

juce::Rectangle<float> PatchGrid::starredOnlyBounds() const
{
    return { 2.0f, (float) getHeight() - 30.0f, 132.0f, 26.0f };
}

float PatchGrid::chipWidth (const juce::String& label)
{
    return mirrow::theme::monoTracked (11.0f, 0.12f).getStringWidthFloat (label) + 22.0f;
}

juce::Rectangle<float> PatchGrid::chipBoundsIn (const juce::StringArray& codes, int chip) const
{
    if (chip < 0 || chip >= codes.size())
        return {};
    // Chips start to the right of the starred-only toggle, which ends at 134, and each follows the
    // measured widths before it plus gaps of 6. After chips 50 and 70 wide, the third starts at
    // 150 + 56 + 76 = 282.
    auto x = 150.0f;
    for (int k = 0; k < chip; ++k)
        x += chipWidth (chipLabelIn (codes, k)) + 6.0f;
    return { x, (float) getHeight() - 30.0f, chipWidth (chipLabelIn (codes, chip)), 26.0f };
}

juce::Rectangle<float> PatchGrid::chipBounds (int chip) const
{
    return chipBoundsIn (chipCodes(), chip);
}

juce::Rectangle<float> PatchGrid::arrowBounds (bool next) const
{
    const auto h = (float) getHeight();
    const auto s = juce::jmin (h, 34.0f);
    return { (float) getWidth() - (next ? 40.0f : 80.0f), h - s, 34.0f, s };
}

juce::Rectangle<float> PatchGrid::bankTabBoundsFor (int tab, int bankCount) const
{
    // `tab` may equal `bankCount` because tab 0 is the label. The empty rectangle contains no
    // point, so hidden tabs take no clicks.
    if (bankCount < 2 || tab < 0 || tab > bankCount || category().isNotEmpty())
        return {};
    const auto f = mirrow::theme::monoTracked (9.0f, 0.18f).getStringWidthFloat ("FACTORY");
    if (tab == 0)
        return { 3.0f, 2.0f, f + 2.0f, 17.0f };
    return { (float) (tab - 1) * 20.0f + f + 13.0f, 2.0f, 20.0f, 17.0f };
}

juce::Rectangle<float> PatchGrid::bankTabBounds (int tab) const
{
    return bankTabBoundsFor (tab, factoryBankCount());
}

int PatchGrid::itemAt (int x, int y) const
{
    const auto visible = visibleItems();
    const auto list = pagesOf (visible);
    const auto& p = list[(size_t) juce::jlimit (0, (int) list.size() - 1, page)];
    const juce::Point<float> point ((float) x, (float) y);
    // Cells are numbered from 0 on each page, so the page's start is added to reach the visible
    // list, whose entry is the index into `items`.
    for (int n = 0; n < p.count; ++n)
        if (cellBounds (n).contains (point))
            return visible[(size_t) (p.start + n)];
    return -1;
}

//======================================================================================================================
void PatchGrid::resized()
{
    // From a width of 406 the field fits in the title row; at 500 it spans x = 193 to 433. Below
    // that, empty bounds hide it.
    const auto a = getWidth() - 6;
    if (a >= 400)
        searchField.setBounds (a - 301, 1, 240, 18);
    else
        searchField.setBounds (0, 0, 0, 0);
    stateKey.clear();
    repaint();
}

void PatchGrid::mouseMove (const juce::MouseEvent& e)
{
    const auto over = itemAt (e.x, e.y);
    if (over != hover)
    {
        hover = over;
        repaint();
    }
}

void PatchGrid::mouseExit (const juce::MouseEvent&)
{
    if (hover >= 0)
    {
        hover = -1;
        repaint();
    }
}

void PatchGrid::searchTextChanged()
{
    page = 0;
    hover = -1;
    repaint();
}

void PatchGrid::toggleStarredOnly()
{
    starredOnly = ! starredOnly;
    page = 0;
    repaint();
}

void PatchGrid::pickCategory (const juce::String& code)
{
    if (setCategory)
        setCategory (code);
    // Page 0 is the fallback when the loaded patch is not in the new category. `setCategory` has
    // to run first, because `showItem` filters through `getCategory`.
    page = 0;
    if (currentId)
        showItem (currentId());
    repaint();
}

void PatchGrid::stepPage (int delta)
{
    // Stepping starts from the page shown, so a page left beyond the end by a smaller list steps back at once.
    const auto count = pageCount();
    const auto shown = juce::jlimit (0, count - 1, page);
    if (delta < 0 && shown >= 1)
        page = shown - 1;
    else if (delta > 0 && shown + 1 < count)
        page = shown + 1;
    else
        return;
    repaint();
}

void PatchGrid::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the grid do not take the keyboard focus, so the field would keep it unless it is
    // given away here.
    if (searchField.isFocused())
        searchField.editor().giveAwayKeyboardFocus();

    const auto x = e.x, y = e.y;
    const juce::Point<float> point ((float) x, (float) y);
    const auto h = getHeight();

    // The whole-pixel form of `starredOnlyBounds`; the two must change together.
    if (x >= 2 && x < 134 && y >= h - 30 && y < h - 4)
    {
        toggleStarredOnly();
        return;
    }

    const auto codes = chipCodes();
    for (int n = 0; n < codes.size(); ++n)
        if (chipBoundsIn (codes, n).contains (point))
        {
            // "ALL" is passed on as an empty code, which `visibleItems` treats as no filter.
            pickCategory (n == 0 ? juce::String() : codes[n]);
            return;
        }

    const auto banks = factoryBankCount();
    // Starts at 1 because tab 0 is only the "FACTORY" label.
    for (int tab = 1; tab <= banks; ++tab)
        if (bankTabBoundsFor (tab, banks).contains (point))
        {
            showBank (tab - 1);
            return;
        }

    const auto visible = visibleItems();
    const auto list = pagesOf (visible);
    // With a single page the arrow areas are not tested, so a click there can still reach a cell.
    if (list.size() > 1)
    {
        if (arrowBounds (false).contains (point))
        {
            stepPage (-1);
            return;
        }
        if (arrowBounds (true).contains (point))
        {
            stepPage (1);
            return;
        }
    }

    const auto& p = list[(size_t) juce::jlimit (0, (int) list.size() - 1, page)];
    for (int n = 0; n < p.count; ++n)
    {
        if (! cellBounds (n).contains (point))
            continue;
        const auto& item = items[(size_t) visible[(size_t) (p.start + n)]];
        // The star lies inside its cell, so it is tested first. Without an `onStar` callback, a
        // click on it picks the patch like the rest of the cell.
        if (onStar && starBounds (n).contains (point))
            onStar (item.starKey);
        else if (onPick)
            onPick (item.id);
        return;
    }
}
} // namespace sorvane
