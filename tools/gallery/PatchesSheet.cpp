// The patch browser's sheet of the gallery.

#include "PatchesSheet.h"

#include "look/Painters.h"
#include "platform/Skin.h"
#include "patches/UserPatches.h"
#include "views/PatchGrid.h"

namespace
{
/** The patch browser on its display window: bank 1 with a loaded, a hovered and two starred patches; the user's page
    with the bank tabs dim; a category with a search; STARRED ONLY; a category and a search that find nothing. */
struct PatchesSheet : juce::Component
{
    PatchesSheet()
    {
        // Favourites in memory only: the gallery never writes the user's files.
        auto& starred = sorvane::UserPatches::favourites();
        starred.clear();

        std::vector<sorvane::PatchItem> items;
        const auto& factory = sorvane::UserPatches::factoryPatches();
        const auto count = (int) factory.patches.size();
        for (int i = 0; i < count; ++i)
        {
            int bank = 0;
            for (size_t b = 0; b < factory.bankStarts.size(); ++b)
                if (factory.bankStarts[b] <= i)
                    bank = (int) b;
            const auto name = sorvane::UserPatches::factoryName ((unsigned int) i);
            items.push_back ({ i + 1, sorvane::UserPatches::factoryProgramName ((unsigned int) i), "f/" + name,
                               factory.bankStarts.size() == 1 ? juce::String ("FACTORY")
                                                              : "FACTORY " + juce::String (bank + 1),
                               sorvane::UserPatches::factoryCategory ((unsigned int) i) });
        }
        int id = 1001;
        for (const auto* name : { "Night Drive", "Pad 2", "pad 3", "Pad 10", "Slow Tide" })
            items.push_back ({ id++, name, juce::String ("u/") + name, "YOUR PATCHES", {} });
        id = 100001;
        for (const auto* name : { "Dusk Choir", "Low Sun", "Ember" })
            items.push_back ({ id++, name, juce::String ("p/Dusk/") + name, "Dusk  -  by Ana Brekke", {} });
        if (count > 4)
        {
            starred.insert (items[1].starKey);
            starred.insert (items[4].starKey);
        }

        for (auto* grid : { &bank, &user, &filtered, &starredOnly, &empty })
        {
            grid->items = items;
            grid->currentId = [] { return 3; };
            grid->getCategory = [] { return juce::String(); };
            addAndMakeVisible (grid);
        }
        bank.hover = 6;
        filtered.getCategory = [] { return juce::String ("PD"); };
        filtered.searchField.editor().setText ("a", false);
        starredOnly.starredOnly = true;
        empty.getCategory = [] { return juce::String ("BR"); };
        empty.searchField.editor().setText ("zz", false);
        setSize (940, 2 * 330 + 3 * 200 + 60);
        // Pages depend on the grid's height: turn to the user's patches once the grid has its size.
        user.showItem (items[(size_t) count].id);
    }

    void resized() override
    {
        int y = 10;
        for (auto* grid : { &bank, &user, &filtered, &starredOnly, &empty })
        {
            const auto h = grid == &bank || grid == &user ? 330 : 200;
            grid->setBounds (20, y + 10, 900, h - 20);
            y += h + 10;
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (mirrow::skin::current().backdrop);
        for (auto* grid : { &bank, &user, &filtered, &starredOnly, &empty })
            mirrow::skin::drawScreen (g, grid->getBounds().expanded (10).toFloat(), 6.0f);
    }

    sorvane::PatchGrid bank, user, filtered, starredOnly, empty;
};
} // namespace

std::unique_ptr<juce::Component> makePatchesSheet()
{
    return std::make_unique<PatchesSheet>();
}
