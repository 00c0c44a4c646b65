#pragma once

#include "look/Fonts.h"
#include "patches/UserPatches.h"
#include "support/ControlDriving.h"
#include "views/PatchGrid.h"

#include <gtest/gtest.h>

namespace torvik::testing
{
/** A patch list shaped like the editor's: three factory banks (bank 1: PD 1-6, KY 7-9, BS 10-12; bank 2: LD 13-20;
    bank 3: SO 21-23), three user patches and two pack patches. */
inline std::vector<sorvane::PatchItem> browserItems()
{
    std::vector<sorvane::PatchItem> items;
    auto factory = [&] (int id, const juce::String& name, const juce::String& code, int bank) {
        items.push_back ({ id, name, "f/" + name, "FACTORY " + juce::String (bank), code });
    };
    const char* pads[] = { "Glass Pad", "Warm Pad", "Dust Pad", "Low Pad", "Halo Pad", "Tide Pad" };
    for (int i = 0; i < 6; ++i)
        factory (i + 1, pads[i], "PD", 1);
    for (int i = 0; i < 3; ++i)
        factory (7 + i, "Keys " + juce::String (i + 1), "KY", 1);
    for (int i = 0; i < 3; ++i)
        factory (10 + i, "Bass " + juce::String (i + 1), "BS", 1);
    for (int i = 0; i < 8; ++i)
        factory (13 + i, "Lead " + juce::String (i + 1), "LD", 2);
    for (int i = 0; i < 3; ++i)
        factory (21 + i, "Scape " + juce::String (i + 1), "SO", 3);
    for (int i = 0; i < 3; ++i)
        items.push_back ({ 1001 + i, "Mine " + juce::String (i + 1), "u/Mine " + juce::String (i + 1), "YOUR PATCHES", {} });
    items.push_back ({ 100001, "Dusk Pad", "p/Dusk/Dusk Pad", "Dusk  -  by Ana", {} });
    items.push_back ({ 100002, "Dawn", "p/Dusk/Dawn", "Dusk  -  by Ana", {} });
    return items;
}

/** A grid of 700 x 109 (two rows, ten cells a page) over `browserItems`, with its callbacks recorded, the category
    kept here as the processor keeps it, and the favourites emptied around each test. */
class PatchGridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sorvane::UserPatches::favourites().clear();
        grid.items = browserItems();
        grid.onPick = [this] (int id) { picks.push_back (id); };
        grid.onStar = [this] (const juce::String& key) { stars.add (key); };
        grid.currentId = [this] { return current; };
        grid.getCategory = [this] { return filter; };
        grid.setCategory = [this] (const juce::String& code) { filter = code; };
        grid.setSize (700, 109);
    }

    void TearDown() override { sorvane::UserPatches::favourites().clear(); }

    /** The ids of the visible items, in order. */
    std::vector<int> visibleIds() const
    {
        std::vector<int> ids;
        for (const auto i : grid.visibleItems())
            ids.push_back (grid.items[(size_t) i].id);
        return ids;
    }

    /** The ids on the page shown. */
    std::vector<int> shownIds() const
    {
        const auto visible = grid.visibleItems();
        const auto page = grid.pages()[(size_t) grid.currentPageIndex()];
        std::vector<int> ids;
        for (int n = 0; n < page.count; ++n)
            ids.push_back (grid.items[(size_t) visible[(size_t) (page.start + n)]].id);
        return ids;
    }

    void click (juce::Point<float> at) { grid.mouseDown (torvik::testing::mouseAt (grid, at)); }
    void clickIn (juce::Rectangle<float> area) { click (area.getCentre().toInt().toFloat()); }

    /** Types text as the user would, then lets the editor's change message arrive. */
    void search (const juce::String& text)
    {
        grid.searchField.editor().setText (text, true);
        pump();
    }

    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    sorvane::PatchGrid grid;
    std::vector<int> picks;
    juce::StringArray stars;
    int current = 1;
    juce::String filter;
};
} // namespace torvik::testing
