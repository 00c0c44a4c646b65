#include "BenchFigures.h"

#include "editor/SorvaneEditor.h"
#include "patches/PackInstall.h"
#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace torvik::bench
{
namespace
{
constexpr int userPresets = 1000;
constexpr int packs = 20;
constexpr int presetsPerPack = 25;

/** A home folder of its own holding a well-stocked presets folder: 1,000 user presets and 20 packs of 25, each with
    its "pack.json"; HOME points at it while the object lives. */
struct StockedHome
{
    StockedHome()
    {
        previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        home = juce::File::createTempFile ("torvik-bench-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        sorvane::SorvaneProcessor processor;
        const auto folder = sorvane::UserPatches::folder();
        sorvane::UserPatches::savePreset ("Sketch 1", processor.parameters);
        const auto first = sorvane::UserPatches::presetFile ("Sketch 1");
        for (int i = 2; i <= userPresets; ++i)
            first.copyFileTo (folder.getChildFile ("Sketch " + juce::String (i) + ".torvikpreset"));
        for (int p = 0; p < packs; ++p)
        {
            const auto pack = folder.getChildFile ("Pack " + juce::String (p + 1));
            pack.createDirectory();
            for (int i = 1; i <= presetsPerPack; ++i)
                first.copyFileTo (pack.getChildFile ("Sound " + juce::String (i) + ".torvikpreset"));
            mirrow::presets::Manifest manifest;
            manifest.name = "Pack " + juce::String (p + 1);
            manifest.author = "Someone";
            manifest.version = "1.0";
            mirrow::presets::writeFolderManifest (pack, manifest);
        }
    }

    ~StockedHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File home;
    juce::String previous;
};

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** Opening the PATCHES page on a well-stocked library: the scan of the presets folder, a new editor (which builds the
    patch list and the grid's items), the page shown and the first paint at 1260 by 774. */
void patchLibraryOpen (benchmark::State& state)
{
    const StockedHome stocked;
    sorvane::SorvaneProcessor processor;
    processor.parameters.state.setProperty ("editorScaleDeck", 0.9, nullptr);
    juce::Image frame (juce::Image::RGB, 1260, 774, true);

    double total = 0.0;
    std::size_t items = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        processor.refreshLibrary();
        std::unique_ptr<sorvane::SorvaneEditor> editor (
            static_cast<sorvane::SorvaneEditor*> (processor.createEditorIfNeeded()));
        auto& content = editor->getContent();
        content.showSection (sorvane::SorvaneContent::patches);
        {
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
        }
        total += millisecondsSince (start);
        items = content.patchGrid.items.size();

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    state.counters["items"] = (double)items;
    recordFigure ("patch library scan and PATCHES page open (1,000 presets, 20 packs)",
                  total / (double)state.iterations(), 200.0, "ms");
}

/** With the editor open: the scan, the lists rebuilt and the PATCHES page shown again, as after an import. */
void patchLibraryRefresh (benchmark::State& state)
{
    const StockedHome stocked;
    sorvane::SorvaneProcessor processor;
    std::unique_ptr<sorvane::SorvaneEditor> editor (
        static_cast<sorvane::SorvaneEditor*> (processor.createEditorIfNeeded()));
    auto& content = editor->getContent();

    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        processor.refreshLibrary();
        content.builtLibraryKey = {};
        content.refreshPatchLists();
        content.showSection (sorvane::SorvaneContent::patches);
        total += millisecondsSince (start);
    }
    recordFigure ("patch library rescan and lists rebuilt (1,000 presets, 20 packs)",
                  total / (double)state.iterations(), 200.0, "ms");
    processor.editorBeingDeleted (editor.get());
}
} // namespace

BENCHMARK (patchLibraryOpen)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (patchLibraryRefresh)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace torvik::bench
