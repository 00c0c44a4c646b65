#include "BenchFigures.h"

#include "patches/UserPatches.h"
#include "views/PatchGrid.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace torvik::bench
{
namespace
{
constexpr int userPresets = 1000;
constexpr int packs = 20;
constexpr int presetsPerPack = 25;

/** The patch list of a well-stocked library, as the editor fills it: the factory banks, 1,000 user presets and 20
    packs of 25 presets each. */
std::vector<sorvane::PatchItem> libraryItems()
{
    std::vector<sorvane::PatchItem> items;
    const auto& factory = sorvane::UserPatches::factoryPatches();
    for (int i = 0; i < factory.patches.size(); ++i)
    {
        int bank = 0;
        for (size_t b = 0; b < factory.bankStarts.size(); ++b)
            if (factory.bankStarts[b] <= i)
                bank = (int) b;
        items.push_back ({ i + 1, sorvane::UserPatches::factoryProgramName ((unsigned int) i),
                           "f/" + sorvane::UserPatches::factoryName ((unsigned int) i),
                           "FACTORY " + juce::String (bank + 1),
                           sorvane::UserPatches::factoryCategory ((unsigned int) i) });
    }
    for (int i = 0; i < userPresets; ++i)
    {
        const auto name = "Sketch " + juce::String (i + 1) + (i % 7 == 0 ? " pad" : "");
        items.push_back ({ 1001 + i, name, "u/" + name, "YOUR PATCHES", {} });
    }
    int id = 100001;
    for (int p = 0; p < packs; ++p)
    {
        const auto label = "Pack " + juce::String (p + 1) + "  -  by Someone";
        for (int i = 0; i < presetsPerPack; ++i)
        {
            const auto name = "Sound " + juce::String (i + 1);
            items.push_back ({ id++, name, "p/pack" + juce::String (p) + "/" + name, label, {} });
        }
    }
    return items;
}

/** A grid of the PATCHES page's size over the library, with every fortieth patch starred (in memory only). */
struct Browser
{
    Browser()
    {
        auto& starred = sorvane::UserPatches::favourites();
        saved = starred;
        starred.clear();
        grid.items = libraryItems();
        for (size_t i = 0; i < grid.items.size(); i += 40)
            starred.insert (grid.items[i].starKey);
        grid.currentId = [] { return 1500; };
        grid.getCategory = [this] { return category; };
        grid.setSize (1000, 330);
    }

    ~Browser() { sorvane::UserPatches::favourites() = saved; }

    sorvane::PatchGrid grid;
    juce::String category;
    std::set<juce::String> saved;
};

double microsecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
}

/** The editor's refill of the grid's items from the library, then the first query of the pages. */
void patchGridRefill (benchmark::State& state)
{
    Browser browser;
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        browser.grid.items = libraryItems();
        benchmark::DoNotOptimize (browser.grid.pages().size());
        total += microsecondsSince (start);
    }
    state.counters["items"] = (double) browser.grid.items.size();
    recordFigure ("patch grid refill", total / (double) state.iterations(), -1.0, "us");
}

/** The visible list and the pages under the starred-only filter, a category and a search text. */
void patchGridFilter (benchmark::State& state)
{
    Browser browser;
    browser.grid.searchField.editor().setText ("pad", false);
    browser.grid.starredOnly = state.range (0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (browser.grid.pages().size());
    state.counters["visible"] = (double) browser.grid.visibleItems().size();
}

/** One paint of a page, as a hover change repaints it (the proxies' state unchanged). */
void patchGridPaint (benchmark::State& state)
{
    Browser browser;
    juce::Image image (juce::Image::ARGB, 1000, 330, true);
    browser.grid.showItem (1500);
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::Graphics g (image);
        browser.grid.paint (g);
        total += microsecondsSince (start);
    }
    recordFigure ("patch grid paint", total / (double) state.iterations(), 8000.0, "us");
}

/** Rebuilding the accessibility proxies of a page, as after a page or filter change. */
void patchGridAccess (benchmark::State& state)
{
    Browser browser;
    browser.grid.showItem (1500);
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        browser.grid.refreshAccess();
        total += microsecondsSince (start);
    }
    state.counters["proxies"] = (double) (browser.grid.cellProxies.size() + browser.grid.controlProxies.size());
    recordFigure ("patch grid proxies", total / (double) state.iterations(), 8000.0, "us");
}
} // namespace

BENCHMARK (patchGridRefill)->Unit (benchmark::kMicrosecond);
BENCHMARK (patchGridFilter)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (patchGridPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (patchGridAccess)->Unit (benchmark::kMicrosecond);
} // namespace torvik::bench
