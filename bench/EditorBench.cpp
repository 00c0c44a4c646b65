#include "BenchFigures.h"
#include "BenchScenes.h"

#include "editor/SorvaneEditor.h"
#include "platform/Skin.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

namespace juce
{
// The framework's own event loop step on Linux, as its Standalone's run loop calls it (not in a public header).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace torvik::bench
{
namespace
{
/** Runs the message loop for the given time as a host's or the Standalone's loop does: asleep until the next event
    (a timer, a repaint, input). The framework's runDispatchLoopUntil, made for tests, wakes every millisecond to look
    for messages instead, and those wake-ups would count as the editor's cost. */
void runEventLoopFor (double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Runs the message loop for ms milliseconds in each of the benchmark's iterations, as a host's loop runs, and
    gives the message thread's CPU time over the wall time of the last one: its share of a core. */
double messageThreadShare (benchmark::State& state, int ms)
{
    double share = 0.0;
    for (auto _ : state)
    {
        const auto cpu = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        runEventLoopFor (ms);
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        share = (threadCpuSeconds() - cpu) / wall;
    }
    return share;
}

using sorvane::SorvaneContent;

constexpr int editorWidth = 1260; ///< the first width on a 1920 by 1080 screen
constexpr int editorHeight = 774;

const char* pageName (int page)
{
    return page < 0 ? "no page" : SorvaneContent::sectionNames[(size_t) page];
}

/** An editor of a processor at 1260 by 774 (scale 0.9), closed as a host closes it. */
struct BenchEditor
{
    explicit BenchEditor (sorvane::SorvaneProcessor& processorToUse) : processor (processorToUse)
    {
        processor.parameters.state.setProperty ("editorScaleDeck", 0.9, nullptr);
        processor.parameters.state.setProperty ("keyboard", false, nullptr);
        // No glow tour: it would write "hints.txt" into the user's own settings.
        processor.hintsOn = false;
        editor.reset (static_cast<sorvane::SorvaneEditor*> (processor.createEditorIfNeeded()));
    }

    ~BenchEditor()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    sorvane::SorvaneProcessor& processor;
    std::unique_ptr<sorvane::SorvaneEditor> editor;
};

/** One full paint of the editor at 1260 by 774 on a page, in a skin, in ms of wall time per frame, after the first
    paint has drawn the static plate and screen (which is timed on its own). The page is
    range(0) (-1 for none), the skin range(1) (0 GRAPHITE, 1 BONE). The processor has rendered a second of 8 notes,
    so the readouts and meters hold values. */
void paintEditor (benchmark::State& state)
{
    const auto page = (int) state.range (0);
    const auto skinName = mirrow::skin::names()[(int) state.range (1)];

    ScenePlayer player (Scene::eightNotes);
    for (int i = 0; i < (int) (sampleRate / blockSize); ++i)
        player.renderBlock();

    const auto previousSkin = mirrow::skin::current().name;
    mirrow::skin::setCurrent (skinName);

    {
        BenchEditor open (player.processor());
        auto& content = open.editor->getContent();
        content.applySkin();
        content.showSection (page);
        content.timerCallback();

        juce::Image frame (juce::Image::RGB, editorWidth, editorHeight, true);

        // The first paint also draws the plate and screen that later paints copy.
        {
            juce::Graphics g (frame);
            const auto start = std::chrono::steady_clock::now();
            open.editor->paintEntireComponent (g, true);
            const auto first = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start);
            state.counters["first ms"] = first.count();
            if (page == SorvaneContent::noSection)
                recordFigure ("editor first paint (plate and screen drawn), " + skinName.toStdString(), first.count(),
                              -1.0, "ms");
        }

        double total = 0.0;
        for (auto _ : state)
        {
            juce::Graphics g (frame);
            const auto start = std::chrono::steady_clock::now();
            open.editor->paintEntireComponent (g, true);
            total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        }

        const auto ms = total / (double) state.iterations();
        state.counters["ms"] = ms;
        state.SetLabel (std::string (pageName (page)) + ", " + skinName.toStdString());
        recordFigure ("editor paint " + std::string (pageName (page)) + ", " + skinName.toStdString(), ms, 12.0,
                      "ms");
    }

    mirrow::skin::setCurrent (previousSkin);
}

/** One tick of the radial mixer's clock on the OSC MIXER page: the repaint of the area the tick asks for, in ms of
    wall time, painted into an image at 1260 by 774 (no window, so the figure is the drawing alone and moves far less
    between runs than editorOpen). The processor has rendered a second of 8 notes and a take, so the scope, the
    meters and the arms' halos hold values; the clock moves on by a tick before each paint. */
void paintMixerTick (benchmark::State& state)
{
    ScenePlayer player (Scene::eightNotes);
    juce::AudioBuffer<float> tone (1, (int) sampleRate * 4);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate)
                                  + 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * 661.0 * i / sampleRate));
    player.processor().takeFromSnapshot (tone, tone.getNumSamples(), 1, -1);
    if (auto* level = player.processor().parameters.getParameter ("sampleLevel"))
        level->setValueNotifyingHost (0.8f);
    for (int i = 0; i < (int) (sampleRate / blockSize); ++i)
        player.renderBlock();

    BenchEditor open (player.processor());
    auto& content = open.editor->getContent();
    content.applySkin();
    content.showSection (SorvaneContent::oscMixer);
    content.timerCallback();
    auto& mixer = content.radialMixer;
    const auto area = open.editor->getLocalArea (&mixer, mixer.tickArea().getBounds().toFloat())
                          .getSmallestIntegerContainer();

    juce::Image frame (juce::Image::RGB, editorWidth, editorHeight, true);
    {
        juce::Graphics g (frame);
        open.editor->paintEntireComponent (g, true);
    }

    double total = 0.0;
    for (auto _ : state)
    {
        mixer.phase += 1.0f / 30.0f;
        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        const auto start = std::chrono::steady_clock::now();
        open.editor->paintEntireComponent (g, true);
        total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    const auto ms = total / (double) state.iterations();
    state.counters["ms"] = ms;
    recordFigure ("mixer tick repaint (OSC MIXER, 8 notes and a take)", ms, -1.0, "ms");
}

/** One frame of the anchor view's waveforms on the TEXTURE page at rest: what the window does for the area a tick
    asks for (clears it in its ARGB image, then paints the editor there), in ms of wall time, at 1260 by 774 with
    no window. The processor has rendered a block of the idle scene, so the weights are the sky's. */
void paintAnchorTick (benchmark::State& state)
{
    ScenePlayer player (Scene::idle);
    player.renderBlock();

    BenchEditor open (player.processor());
    auto& content = open.editor->getContent();
    content.applySkin();
    content.showSection (SorvaneContent::texture);
    auto& view = content.anchorView;
    for (int i = 0; i < 60; ++i)
        view.timerCallback();

    juce::Image frame (juce::Image::ARGB, editorWidth, editorHeight, true);
    {
        juce::Graphics g (frame);
        open.editor->paintEntireComponent (g, true);
    }

    double total = 0.0;
    for (auto _ : state)
    {
        view.timerCallback();
        view.timerCallback();
        juce::RectangleList<int> area;
        for (const auto& box : view.tickArea())
            area.add (open.editor->getLocalArea (&view, box.toFloat()).getSmallestIntegerContainer());

        const auto start = std::chrono::steady_clock::now();
        for (const auto& box : area)
            frame.clear (box);
        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        open.editor->paintEntireComponent (g, true);
        total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    const auto ms = total / (double) state.iterations();
    state.counters["ms"] = ms;
    recordFigure ("anchor view tick repaint (TEXTURE at rest)", ms, -1.0, "ms");
}

/** The message thread's CPU time per second of wall time while the editor is open on a page (range(0): SKY, OSC
    MIXER with a take playing under the notes, PATCHES, TEXTURE or MIDI) in a skin (range(1): 0 GRAPHITE, 1 BONE) and
    an audio thread renders 8 held notes in real time: the 8 Hz timer, the knobs' and views' own timers and, when
    there is a display to put the window on, the repaints they cause. */
void editorOpen (benchmark::State& state)
{
    const auto page = (int) state.range (0);
    const auto skinName = mirrow::skin::names()[(int) state.range (1)];
    const auto previousSkin = mirrow::skin::current().name;
    mirrow::skin::setCurrent (skinName);
    ScenePlayer player (Scene::eightNotes);

    // On OSC MIXER a take of four seconds of a rich tone sounds with the oscillators.
    if (page == SorvaneContent::oscMixer)
    {
        juce::AudioBuffer<float> tone (1, (int) sampleRate * 4);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i
                                                           / sampleRate)
                                      + 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 661.0 * i
                                                                 / sampleRate));
        player.processor().takeFromSnapshot (tone, tone.getNumSamples(), 1, -1);
        if (auto* level = player.processor().parameters.getParameter ("sampleLevel"))
            level->setValueNotifyingHost (0.8f);
    }
    player.renderBlock(); // strikes the notes

    auto open = std::make_unique<BenchEditor> (player.processor());
    open->editor->getContent().applySkin();
    const auto onDesktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (onDesktop)
    {
        open->editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        open->editor->setVisible (true);
    }
    open->editor->getContent().showSection (page);

    // The audio thread: a block every 512 / 48000 s, as a host's callback would call it.
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            player.renderBlock();
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    });

    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle: first paints, meters switched on

    const auto share = messageThreadShare (state, 3000);

    running.store (false);
    audio.join();
    open.reset();
    mirrow::skin::setCurrent (previousSkin);

    state.counters["core share"] = share;
    state.SetLabel (skinName.toStdString() + (onDesktop ? ", on the desktop" : ", no display: timers only"));
    const auto what = page == SorvaneContent::oscMixer ? std::string ("OSC MIXER, 8 notes and a take")
                                                       : std::string (pageName (page)) + ", 8 notes";
    const auto where = what + ", " + skinName.toStdString();
    recordFigure ("editor open on " + where + " (share of a core" + (onDesktop ? ")" : ", no display)"), share, 0.05,
                  "");
}

/** The message thread's CPU time per second of wall time while the editor is open on a page (range(0): SKY, OSC
    MIXER, PATCHES, TEXTURE or MIDI) in a skin (range(1): 0 GRAPHITE, 1 BONE) and nothing plays: no audio runs (a
    Standalone without an output device, a host that has stopped calling the plug-in), every page has been shown once
    before, and the message loop runs as a host's does. What is left is the 8 Hz timer, the views' own clocks and
    what the pages animate while nothing sounds (the mixer's stars, the anchor view's waveforms). */
void editorAtRest (benchmark::State& state)
{
    const auto page = (int) state.range (0);
    const auto skinName = mirrow::skin::names()[(int) state.range (1)];
    const auto previousSkin = mirrow::skin::current().name;
    mirrow::skin::setCurrent (skinName);
    ScenePlayer player (Scene::idle);
    player.renderBlock();

    auto open = std::make_unique<BenchEditor> (player.processor());
    auto& content = open->editor->getContent();
    content.applySkin();
    const auto onDesktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (onDesktop)
    {
        open->editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        open->editor->setVisible (true);
    }
    for (const auto shown : { SorvaneContent::oscMixer, SorvaneContent::sky, SorvaneContent::texture,
                              SorvaneContent::patches, SorvaneContent::midi })
    {
        content.showSection (shown);
        runEventLoopFor (200);
    }
    content.showSection (page);
    // Settle: the page's first paints, and the window's repaint clock, which runs on for a while after a repaint.
    runEventLoopFor (3500);

    const auto share = messageThreadShare (state, 4000);

    open.reset();
    mirrow::skin::setCurrent (previousSkin);

    state.counters["core share"] = share;
    state.SetLabel (skinName.toStdString() + (onDesktop ? ", on the desktop" : ", no display: timers only"));
    // The mixer's stars and the anchor view's waveforms move while nothing plays; the other pages hold still.
    const auto moving = page == SorvaneContent::oscMixer || page == SorvaneContent::texture;
    recordFigure ("editor at rest on " + std::string (pageName (page)) + ", " + skinName.toStdString()
                      + " (share of a core" + (onDesktop ? ")" : ", no display)"),
                  share, moving ? 0.01 : 0.005, "");
}

/** What an empty window of the editor's size costs the message thread while nothing happens: the framework's own
    clocks (on Linux, the window's 100 Hz display-refresh timer), the floor under every editorAtRest figure. */
void emptyWindowAtRest (benchmark::State& state)
{
    juce::Component window;
    window.setSize (editorWidth, editorHeight);
    const auto onDesktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (onDesktop)
    {
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }
    runEventLoopFor (3500);

    const auto share = messageThreadShare (state, 4000);
    state.counters["core share"] = share;
    recordFigure (std::string ("empty window at rest (share of a core") + (onDesktop ? ")" : ", no display)"), share,
                  -1.0, "");
}
} // namespace

BENCHMARK (paintEditor)
    ->ArgsProduct ({ { -1, 0, 1, 3, 4, 5 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.5);
BENCHMARK (paintMixerTick)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (paintAnchorTick)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (editorOpen)
    ->ArgsProduct ({ { SorvaneContent::sky, SorvaneContent::oscMixer, SorvaneContent::patches, SorvaneContent::texture,
                       SorvaneContent::midi },
                     { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (emptyWindowAtRest)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (editorAtRest)
    ->ArgsProduct ({ { SorvaneContent::sky, SorvaneContent::oscMixer, SorvaneContent::patches, SorvaneContent::texture,
                       SorvaneContent::midi },
                     { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
} // namespace torvik::bench
