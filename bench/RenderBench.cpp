/*
 * Measures which share of one CPU core four fixed scenes need while they render. Each benchmark
 * passes its scene, figure name and target to one shared function, which warms up a player, times
 * the rendering loop and records the load.
 */
#include "BenchFigures.h"
#include "BenchScenes.h"

#include <benchmark/benchmark.h>

namespace torvik::bench
{
namespace
{
/** Renders 512-sample blocks of a scene after one settling second; the "load" counter is CPU time over audio time,
    the share of one core the scene takes. */
void renderScene (benchmark::State& state, Scene scene, const char* figure, double target)
{
    ScenePlayer player (scene);
    // 48,000 / 512 is 93.75, cut to 93 blocks, so the warm-up lasts just under a second.
    for (int i = 0; i < (int) (sampleRate / blockSize); ++i)
        player.renderBlock();

    const auto cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        player.renderBlock();
        benchmark::DoNotOptimize (player.output().getReadPointer (0));
    }
    const auto cpu = threadCpuSeconds() - cpuStart;
    // 1,000 iterations stand for about 10.67 s of audio, so 0.32 s of CPU time gives a load of
    // 0.03.
    const auto audio = (double) state.iterations() * blockSize / sampleRate;

    const auto load = audio > 0.0 ? cpu / audio : 0.0;
    state.counters["load"] = load;
    state.counters["target"] = target;
    // Read after the loop, so it counts the voices still active at the end.
    state.counters["voices"] = player.processor().synth.activeVoices();
    recordFigure (figure, load, target, "core");
}

void idle (benchmark::State& state) { renderScene (state, Scene::idle, "render idle", 0.03); }
void eightNotes (benchmark::State& state) { renderScene (state, Scene::eightNotes, "render 8 notes", 0.06); }
void eightVoices (benchmark::State& state) { renderScene (state, Scene::eightVoices, "render 8 voices", 0.06); }
void fullLoad (benchmark::State& state) { renderScene (state, Scene::fullLoad, "render full load", 0.20); }
} // namespace

BENCHMARK (idle)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (eightNotes)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (eightVoices)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (fullLoad)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
} // namespace torvik::bench
