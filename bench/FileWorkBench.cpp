#include "BenchFigures.h"
#include "HomeOfPresets.h"

#include "editor/SorvaneEditor.h"
#include "patches/PackFile.h"
#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace torvik::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

/** A timer of the message thread that notes the longest time between two of its callbacks. */
struct HoldWatch final : juce::Timer
{
    static constexpr int intervalMs = 5;

    HoldWatch() : last (Clock::now()) { startTimer (intervalMs); }
    ~HoldWatch() override { stopTimer(); }

    void timerCallback() override
    {
        const auto now = Clock::now();
        longest = std::max (longest, millisecondsBetween (last, now));
        last = now;
    }

    Clock::time_point last;
    double longest = 0.0;
};

/** Runs the message loop, as a host's loop runs it, from a job's start until the job has been handed back (the
    library rescanned, the editor told); returns the longest the message thread went without serving its 5 ms timer,
    in ms, and the job's whole time in totalMs. */
double longestHoldUntilDone (sorvane::SorvaneProcessor& processor, const HoldWatch& watch, Clock::time_point start,
                             double& totalMs)
{
    while (processor.fileWork.isBusy())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (HoldWatch::intervalMs);
    const auto end = Clock::now();
    totalMs = millisecondsBetween (start, end);
    // The hand-back ran inside the last slice: the time from the last tick to its end counts as held.
    return std::max (watch.longest, millisecondsBetween (watch.last, end));
}

/** An editor open on a processor of a home with count user presets, as the musician has it while a job runs: the
    job's end rebuilds its patch list and grid. */
struct OpenLibrary
{
    explicit OpenLibrary (int count) : stocked (count)
    {
        processor.parameters.state.setProperty ("editorScaleDeck", 0.9, nullptr);
        editor.reset (static_cast<sorvane::SorvaneEditor*> (processor.createEditorIfNeeded()));
        // A refusal would open a message box over nothing: the figure would mean nothing either.
        editor->getContent().desktop.showMessage = [this] (const juce::String&, const juce::String& text)
        { refusal = text; };
    }

    ~OpenLibrary()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    HomeOfPresets stocked;
    sorvane::SorvaneProcessor processor;
    std::unique_ptr<sorvane::SorvaneEditor> editor;
    juce::String refusal;
};

/** Exporting 1,000 user patches as a pack from the editor, as the file menu does: the message thread runs its loop
    meanwhile, and the figure is the longest it was held (target 50 ms); the export's whole time is a counter. */
void packExportHold (benchmark::State& state)
{
    constexpr int patches = 1000;
    OpenLibrary open (patches);
    const auto pack = open.stocked.home.getChildFile ("Everything.json");

    double longest = 0.0, total = 0.0;
    for (auto _ : state)
    {
        const HoldWatch watch;
        const auto start = Clock::now();
        open.editor->getContent().writePackFile (pack, {"Everything", "Someone", "1.0", ""});
        double ms = 0.0;
        longest = std::max (longest, longestHoldUntilDone (open.processor, watch, start, ms));
        total += ms;
        if (open.refusal.isNotEmpty())
            state.SkipWithError (open.refusal.toRawUTF8());
    }
    state.counters["longest hold ms"] = longest;
    state.counters["export ms"] = total / (double)state.iterations();
    recordFigure ("message thread held while 1,000 patches export", longest, 50.0, "ms");
}

/** Installing a pack of 1,000 patches from the editor, as "Import a patch or a pack..." does, into a library that
    already holds 1,000: the longest the message thread was held (target 50 ms); the install's whole time, with its
    one sync, is a counter. */
void packInstallHold (benchmark::State& state)
{
    constexpr int patches = 1000;
    OpenLibrary open (patches);
    const auto pack = open.stocked.home.getChildFile ("Everything.json");
    int count = 0;
    if (!sorvane::UserPatches::exportPack (pack, {"Everything", "Someone", "1.0", ""}, open.processor.parameters,
                                           count))
        state.SkipWithError ("the pack to install could not be written");

    double longest = 0.0, total = 0.0;
    for (auto _ : state)
    {
        const HoldWatch watch;
        const auto start = Clock::now();
        open.editor->getContent().importChosenFile (pack);
        double ms = 0.0;
        longest = std::max (longest, longestHoldUntilDone (open.processor, watch, start, ms));
        total += ms;
        if (open.refusal.isNotEmpty())
            state.SkipWithError (open.refusal.toRawUTF8());

        state.PauseTiming();
        for (const auto& installed : open.processor.library.packs)
            installed.folder.deleteRecursively();
        open.processor.refreshLibrary();
        open.editor->getContent().followFileWork();
        state.ResumeTiming();
    }
    state.counters["longest hold ms"] = longest;
    state.counters["install ms"] = total / (double)state.iterations();
    recordFigure ("message thread held while a 1,000-patch pack installs", longest, 50.0, "ms");
}
} // namespace

BENCHMARK (packExportHold)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (packInstallHold)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace torvik::bench
