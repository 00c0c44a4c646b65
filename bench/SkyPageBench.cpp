#include "BenchFigures.h"
#include "BenchScenes.h"

#include "editor/SorvaneEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace torvik::bench
{
namespace
{
using sorvane::SorvaneContent;

/** The repaint the SKY page asks for most while notes play: the week ring's area (the playhead moves it), with the
    ORBIT knob and the globe cap inside it, at the editor's first size (scale 0.9), in ms per repaint. */
void paintWeekRingArea (benchmark::State& state)
{
    ScenePlayer player (Scene::eightNotes);
    for (int i = 0; i < (int)(sampleRate / blockSize); ++i)
        player.renderBlock();

    auto& processor = player.processor();
    processor.parameters.state.setProperty ("editorScaleDeck", 0.9, nullptr);
    processor.parameters.state.setProperty ("keyboard", false, nullptr);
    processor.hintsOn = false;
    std::unique_ptr<sorvane::SorvaneEditor> editor (
        static_cast<sorvane::SorvaneEditor*> (processor.createEditorIfNeeded()));
    auto& content = editor->getContent();
    content.showSection (SorvaneContent::sky);
    content.timerCallback();

    juce::Image frame (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
    }

    const auto area = editor->getLocalArea (&content, content.weekRing.getBounds());
    double total = 0.0;
    for (auto _ : state)
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        const auto start = std::chrono::steady_clock::now();
        editor->paintEntireComponent (g, true);
        total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }
    const auto ms = total / (double)state.iterations();
    state.counters["ms"] = ms;
    recordFigure ("SKY page: repaint of the week ring's area", ms, -1.0, "ms");

    processor.editorBeingDeleted (editor.get());
}
} // namespace

BENCHMARK (paintWeekRingArea)->Unit (benchmark::kMillisecond)->MinTime (0.5);
} // namespace torvik::bench
