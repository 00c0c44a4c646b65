#include "plugin/SorvaneProcessor.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

namespace
{
/** Renders 512-sample blocks at 48 kHz with a chord of `voices` held notes; the "realtime" counter is how many
    seconds of audio one second of processing renders. */
void renderChord (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sorvane::SorvaneProcessor processor;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) state.range (0); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i * 3, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    midi.clear();

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (renderChord)->Arg (1)->Arg (8)->Arg (24)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
