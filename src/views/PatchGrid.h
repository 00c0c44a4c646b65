#pragma once

#include "views/AccessProxy.h"
#include "views/PatchItem.h"
#include "views/PatchSearchField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sorvane
{
/** The patch browser of the PATCHES page: every patch the editor lists, as cells five to a row on titled pages,
    filtered by the starred-only toggle, a category chip and the search text. It knows nothing of patch files: it
    works on the `items` the editor gives it and on the starred keys of the favourites, and calls back to load or
    star a patch. Every query recomputes from the current items, filters and size; the accessibility proxies are
    rebuilt only when what they depend on changes. Message thread only. */
class PatchGrid : public juce::Component
{
public:
    using SearchField = PatchSearchField;

    /** One page of the current view. */
    struct Page
    {
        juce::String title; ///< the title shown in the header
        int start = 0;      ///< index into the visible items of the page's first cell
        int count = 0;      ///< number of cells on the page
        int index = 0;      ///< the page's position within its group, from 0
        int groupPages = 1; ///< number of pages of its group

        bool operator== (const Page&) const = default;
    };

    PatchGrid();
    ~PatchGrid() override;

    /** Load the patch of this id. */
    std::function<void (int)> onPick;
    /** The id of the patch now loaded. */
    std::function<int()> currentId;
    /** Toggle the star of this favourites key. */
    std::function<void (const juce::String&)> onStar;
    /** The category filter: a code, empty for all categories (kept by the processor). */
    std::function<juce::String()> getCategory;
    /** Sets the category filter. */
    std::function<void (const juce::String&)> setCategory;

    /** All patches in the editor's order (factory banks, user patches, packs); written directly by the editor. */
    std::vector<PatchItem> items;
    SearchField searchField;
    std::vector<std::unique_ptr<access::Proxy>> cellProxies;
    std::vector<std::unique_ptr<access::Proxy>> controlProxies;
    /** The view's state at the last paint; a change posts a rebuild of the proxies. */
    juce::String stateKey;
    bool starredOnly = false;
    /** Index into `items` of the cell under the mouse, -1 for none. */
    int hover = -1;
    /** The current page; read clamped to the page list. */
    int page = 0;

    //==================================================================================================================
    // Filtering and paging

    /** The search field's text, trimmed at both ends. */
    juce::String searchText() const;
    /** The category filter, empty when `getCategory` is not set. */
    juce::String category() const;
    /** Indexes into `items` of the items that pass the starred-only, category and search filters, in item order. */
    std::vector<int> visibleItems() const;
    /** max(1, (height - 55) / 27). */
    int rowCount() const;
    /** 5 x `rowCount`. */
    int cellsPerPage() const;
    /** The pages of the visible items; never empty. */
    std::vector<Page> pages() const;
    int pageCount() const;
    /** `page` clamped to 0 .. `pageCount` - 1. */
    int currentPageIndex() const;
    /** "ALL", then each category code some item carries, in category order; empty when no item has a category. */
    juce::StringArray chipCodes() const;
    /** "ALL" for chip 0, the category's name for the others, empty out of range. */
    juce::String chipLabel (int chip) const;
    /** The number of factory banks: the largest number after "FACTORY " in a factory patch's group, 0 for none. */
    int factoryBankCount() const;

    /** Makes current the page that holds the visible patch of that id; nothing when it is not visible. */
    void showItem (int id);
    /** Clears the search text, then shows the first page of factory bank n (from 0) and repaints; nothing when the
        bank has no page. */
    void showBank (int bank);

    //==================================================================================================================
    // Geometry, in the grid's coordinates

    juce::Rectangle<float> titleBounds() const;
    /** Cell n of the current page. */
    juce::Rectangle<float> cellBounds (int n) const;
    /** The 13 px star box at the right end of cell n. */
    juce::Rectangle<float> starBounds (int n) const;
    juce::Rectangle<float> starredOnlyBounds() const;
    /** Category chip n of `chipCodes`. */
    juce::Rectangle<float> chipBounds (int chip) const;
    /** The width of a chip: its label in the tracked mono 11 plus 22. */
    static float chipWidth (const juce::String& label);
    /** The previous-page arrow, or the next-page arrow when next is set. */
    juce::Rectangle<float> arrowBounds (bool next) const;
    /** Tab 0 is the "FACTORY" label, tabs 1 .. `factoryBankCount` the bank numbers; empty with fewer than two
        banks, out of range, or while a category filter is set. */
    juce::Rectangle<float> bankTabBounds (int tab) const;
    /** Index into `items` of the cell under the point on the current page, or -1. */
    int itemAt (int x, int y) const;

    //==================================================================================================================
    // Accessibility

    /** Makes a proxy titled title over bounds (taken out to whole pixels) whose press calls press, adds it as the
        topmost child and appends it to list. */
    access::Proxy& addProxy (std::vector<std::unique_ptr<access::Proxy>>& list, const juce::String& title,
                             juce::Rectangle<float> bounds, std::function<void()> press);
    /** Rebuilds the proxies of the cells of the current page and of the filters, bank tabs and page arrows. Runs
        from the message posted by `paint`. */
    void refreshAccess();
    /** The text that changes whenever the proxies must be rebuilt: page, search, visible count, filters, items, size. */
    juce::String viewStateKey (int visibleCount) const;

    //==================================================================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    std::vector<Page> pagesOf (const std::vector<int>& visible) const;
    static juce::String chipLabelIn (const juce::StringArray& codes, int chip);
    juce::Rectangle<float> chipBoundsIn (const juce::StringArray& codes, int chip) const;
    juce::Rectangle<float> bankTabBoundsFor (int tab, int bankCount) const;
    void pickCategory (const juce::String& code);
    void stepPage (int delta);
    void toggleStarredOnly();
    void searchTextChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGrid)
};
} // namespace sorvane
