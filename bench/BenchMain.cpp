#include "BenchFigures.h"
#include "SceneDump.h"

#include "editor/PluginEntry.h"
#include "engine/CpuPaths.h"
#include "engine/SilentPaths.h"
#include "plugin/SorvaneProcessor.h"

#include "../tests/support/WindowManagerAtoms.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

namespace torvik::bench
{
void measureInstances();
}

int main (int argc, char** argv)
{
    // The editor benchmark opens a window when there is a display, which may have no window manager.
    const torvik::testing::WindowManagerAtoms windowManagerAtoms;
    juce::ScopedJuceInitialiser_GUI juce;
    // Processors made here open the instrument's own editor, as the plug-in's entry arranges.
    sorvane::SorvaneProcessor::editorFactory.store (sorvane::makeSorvaneEditor);

    // torvik_bench --write-scenes <folder>: the scenes' audio instead of the figures (see SceneDump.h).
    if (argc == 3 && juce::String (argv[1]) == "--write-scenes")
        return torvik::bench::writeScenes (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), 10.0);

    // torvik_bench --baseline ...: the hot loops' baseline builds even where AVX2 is present, for the figures of a
    // processor without it.
    if (argc >= 2 && juce::String (argv[1]) == "--baseline")
    {
        sorvane::engine::allowAvx2Paths (false);
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }

    // torvik_bench --long-way ...: no silent shortcuts, every stage renders in full even while nothing sounds.
    if (argc >= 2 && juce::String (argv[1]) == "--long-way")
    {
        sorvane::engine::allowSilentPaths (false);
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    torvik::bench::measureInstances();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    return torvik::bench::printFigures() == 0 ? 0 : 2;
}
