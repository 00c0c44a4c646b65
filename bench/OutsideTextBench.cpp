#include "BenchFigures.h"
#include "HomeOfPresets.h"

#include "patches/Manifest.h"
#include "patches/UserPatches.h"
#include "platform/XmlReader.h"
#include "plugin/SorvaneProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace torvik::bench
{
namespace
{
double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** Exporting 1,000 user patches as one pack file, as the PATCHES page's export does: every preset read, the pack's
    text made and written safely with its line ends. */
void packExport (benchmark::State& state)
{
    constexpr int patches = 1000;
    const HomeOfPresets stocked (patches);
    sorvane::SorvaneProcessor processor;
    mirrow::presets::Manifest manifest;
    manifest.name = "Everything";
    manifest.author = "Someone";
    manifest.description = "Every patch I kept.\nAll of them.";
    const auto pack = stocked.home.getChildFile ("Everything.json");

    double total = 0.0;
    int count = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto written = sorvane::UserPatches::exportPack (pack, manifest, processor.parameters, count);
        total += millisecondsSince (start);
        if (! written)
            state.SkipWithError (written.error.toRawUTF8());
    }
    state.counters["patches"] = (double) count;
    state.counters["bytes"] = (double) pack.getSize();
    recordFigure ("pack export of 1,000 user patches", total / (double) state.iterations(), 2000.0, "ms");
}

/** A 16 MiB text made of references to a control character, the framework's way of writing one, read by the reader of
    outside XML: in one attribute value (a name of nothing else), or as an element's text. */
void controlReferencesRead (benchmark::State& state)
{
    const bool inText = state.range (0) != 0;
    constexpr int references = (16 << 20) / 4;
    const auto run = juce::String::repeatedString ("&#1;", references);
    const auto text = inText ? "<SORVANE>" + run + "</SORVANE>" : "<SORVANE name=\"" + run + "\"/>";

    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto read = sorvane::readXml (text, 8);
        total += millisecondsSince (start);
        if (read.root == nullptr)
            state.SkipWithError (read.error.toRawUTF8());
        benchmark::DoNotOptimize (read.root.get());
    }
    recordFigure (inText ? "16 MiB of control references as text read" : "16 MiB of control references in a value read",
                  total / (double) state.iterations(), 1000.0, "ms");
}
} // namespace

BENCHMARK (packExport)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (controlReferencesRead)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace torvik::bench
