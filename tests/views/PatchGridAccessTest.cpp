#include "views/PatchGridFixture.h"

namespace sorvane
{
namespace
{
using torvik::testing::browserItems;
using torvik::testing::PatchGridFixture;
using torvik::testing::snapshot;

class PatchGridAccess : public PatchGridFixture
{
protected:
    /** Paints the grid and lets the rebuild it posts run. */
    void paintAndSettle()
    {
        snapshot (grid);
        pump();
    }

    static juce::StringArray titles (const std::vector<std::unique_ptr<access::Proxy>>& proxies)
    {
        juce::StringArray list;
        for (const auto& proxy : proxies)
            list.add (proxy->getTitle());
        return list;
    }

    access::Proxy* control (const juce::String& title)
    {
        for (const auto& proxy : grid.controlProxies)
            if (proxy->getTitle() == title)
                return proxy.get();
        return nullptr;
    }

    static bool press (access::Proxy& proxy)
    {
        const auto handler = proxy.createAccessibilityHandler();
        return handler->getActions().invoke (juce::AccessibilityActionType::press);
    }

    static bool checked (access::Proxy& proxy)
    {
        const auto handler = proxy.createAccessibilityHandler();
        return handler->getCurrentState().isCheckable() && handler->getCurrentState().isChecked();
    }

    int checkedChips()
    {
        int count = 0;
        for (const auto& proxy : grid.controlProxies)
            if ((proxy->getTitle() == "All categories" || proxy->getTitle().startsWith ("Category ")) && checked (*proxy))
                ++count;
        return count;
    }
};

TEST_F (PatchGridAccess, ProxiesStandOverEveryCellAndControl)
{
    EXPECT_TRUE (grid.cellProxies.empty());
    paintAndSettle();

    ASSERT_EQ (grid.cellProxies.size(), 10u);
    EXPECT_EQ (titles (grid.cellProxies)[2], "Dust Pad");
    EXPECT_EQ (titles (grid.controlProxies),
               juce::StringArray ({ "Starred only", "All categories", "Category PD", "Category KY", "Category LD",
                                    "Category BS", "Category SO", "Factory bank 1", "Factory bank 2",
                                    "Factory bank 3", "Previous page", "Next page" }));

    auto& dust = *grid.cellProxies[2];
    EXPECT_EQ (dust.getDescription(), "FACTORY 1, PD");
    EXPECT_EQ (dust.getBounds(), grid.cellBounds (2).getSmallestIntegerContainer());
    EXPECT_EQ (dust.getParentComponent(), &grid);
    EXPECT_EQ (dust.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (press (dust));
    EXPECT_EQ (picks, std::vector<int> { 3 });

    // The loaded patch reads as checked, and follows the loaded patch without a rebuild.
    EXPECT_TRUE (checked (*grid.cellProxies[0]));
    EXPECT_FALSE (checked (dust));
    current = 3;
    EXPECT_TRUE (checked (dust));
    EXPECT_EQ (checkedChips(), 1);
    EXPECT_TRUE (checked (*control ("All categories")));

    // Pressing "Next page" turns the page like the arrow; the next paint rebuilds the cells of that page.
    ASSERT_NE (control ("Next page"), nullptr);
    EXPECT_TRUE (press (*control ("Next page")));
    EXPECT_EQ (grid.page, 1);
    paintAndSettle();
    EXPECT_EQ (titles (grid.cellProxies), juce::StringArray ({ "Bass 2", "Bass 3" }));
    EXPECT_EQ (grid.cellProxies[0]->getDescription(), "FACTORY 1, BS");

    // Bank tab proxies show their bank; the starred-only proxy toggles the filter and reads checked while on.
    EXPECT_TRUE (press (*control ("Factory bank 3")));
    EXPECT_EQ (grid.page, 3);
    auto* starred = control ("Starred only");
    EXPECT_FALSE (checked (*starred));
    EXPECT_TRUE (press (*starred));
    EXPECT_TRUE (grid.starredOnly);
    EXPECT_EQ (grid.page, 0);
    EXPECT_TRUE (checked (*starred));

    // Nothing starred: an empty page without cells or arrows; the toggle and the chips stay.
    paintAndSettle();
    EXPECT_TRUE (grid.cellProxies.empty());
    EXPECT_NE (control ("Starred only"), nullptr);
    EXPECT_NE (control ("Category PD"), nullptr);
    EXPECT_EQ (control ("Next page"), nullptr);
    EXPECT_EQ (control ("Previous page"), nullptr);
}

TEST_F (PatchGridAccess, AChipProxyFiltersShowsTheLoadedPatchAndDropsTheBankTabs)
{
    grid.setSize (700, 82); // five cells a page
    current = 20;
    paintAndSettle();
    EXPECT_TRUE (press (*control ("Category LD")));
    EXPECT_EQ (filter, "LD");
    EXPECT_EQ (grid.page, 1); // the page of lead 8 among the eight leads

    paintAndSettle(); // the visible count and the filter changed: rebuilt
    EXPECT_EQ (titles (grid.cellProxies), juce::StringArray ({ "Lead 6", "Lead 7", "Lead 8" }));
    EXPECT_EQ (control ("Factory bank 1"), nullptr);
    EXPECT_EQ (checkedChips(), 1);
    EXPECT_TRUE (checked (*control ("Category LD")));
    EXPECT_TRUE (checked (*grid.cellProxies[2]));

    // No category on any item: no chip proxies at all.
    for (auto& item : grid.items)
        item.category.clear();
    filter.clear();
    paintAndSettle();
    EXPECT_EQ (control ("All categories"), nullptr);
    EXPECT_EQ (checkedChips(), 0);
}

TEST_F (PatchGridAccess, RebuildsOnlyWhenWhatTheProxiesShowChanges)
{
    paintAndSettle();
    grid.cellProxies[0]->getProperties().set ("seen", true);

    // Hover and the loaded patch repaint often; the proxies stay.
    grid.hover = 3;
    current = 5;
    paintAndSettle();
    EXPECT_TRUE (grid.cellProxies[0]->getProperties().contains ("seen"));

    // A refreshed list of the same length with a renamed patch retitles its cell.
    grid.items[0].name = "Glass Pad Two";
    paintAndSettle();
    ASSERT_FALSE (grid.cellProxies.empty());
    EXPECT_EQ (grid.cellProxies[0]->getTitle(), "Glass Pad Two");
    EXPECT_FALSE (grid.cellProxies[0]->getProperties().contains ("seen"));

    // Resizing empties the key, so the next paint rebuilds over the new cells.
    grid.setSize (900, 109);
    EXPECT_TRUE (grid.stateKey.isEmpty());
    paintAndSettle();
    EXPECT_EQ (grid.cellProxies[0]->getBounds(), grid.cellBounds (0).getSmallestIntegerContainer());
    EXPECT_EQ (grid.stateKey.upToLastOccurrenceOf ("|", false, false), "0||28|0||28|900x109");

    // A rebuild posted for a grid that is gone by the time it runs does nothing.
    auto doomed = std::make_unique<PatchGrid>();
    doomed->items = browserItems();
    doomed->setSize (700, 109);
    snapshot (*doomed);
    doomed.reset();
    pump();
}
} // namespace
} // namespace sorvane
