#include "BenchFigures.h"

#include "plugin/TakeFiles.h"
#include "plugin/TakeWav.h"

#include "../tests/support/CraftedFlac.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace torvik::bench
{
namespace
{
/** The shapes of audio that cost a take the most work, and a real one. */
struct TakeShape
{
    const char* name;
    juce::MemoryBlock bytes;
    const char* extension;
    bool saved; ///< read as a project's saved take rather than dropped as a file
};

/** Thirty seconds of a 220 Hz sine in stereo at 48 kHz, as a recorder writes a WAV file of it. */
juce::MemoryBlock realStereoTake()
{
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> audio (2, (int) (30 * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));
    juce::MemoryBlock bytes;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();
    return bytes;
}

TakeShape takeShape (int index)
{
    using torvik::testing::craftedFlac;
    auto slowest = craftedFlac (torvik::testing::slowestTakeFlac());
    torvik::testing::CraftedFlac wide;
    wide.sampleRate = 767000;
    wide.channels = 6;
    wide.declaredSamples = 4000000000u;
    wide.framesWritten = 65535 * 4;
    torvik::testing::CraftedFlac surround;
    surround.sampleRate = 96000;
    surround.channels = 8;
    surround.declaredSamples = surround.framesWritten = 40 * 96000;

    switch (index)
    {
        case 0: return { "slowest shape dropped (stereo 384 kHz FLAC)", slowest, ".flac", false };
        case 1: return { "slowest shape saved (stereo 384 kHz FLAC)", slowest, ".flac", true };
        case 2: return { "6 channels at 767 kHz FLAC dropped", craftedFlac (wide), ".flac", false };
        case 3: return { "8 channels at 96 kHz FLAC dropped", craftedFlac (surround), ".flac", false };
        default: return { "30 s stereo 48 kHz WAV dropped", realStereoTake(), ".wav", false };
    }
}

/** A take made from each shape, the whole way: decoded, mixed and analysed, as a drop or a project's restore. */
void takeRead (benchmark::State& state)
{
    const auto shape = takeShape ((int) state.range (0));
    const auto file = juce::File::createTempFile (shape.extension);
    file.replaceWithData (shape.bytes.getData(), shape.bytes.getSize());
    const auto text = shape.bytes.toBase64Encoding();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto take = shape.saved ? sorvane::take::decodeSavedTake (text, "saved", 0.0, -1, -1, -1, -1)
                                      : sorvane::take::readAudioFile (file, formats);
        total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        state.counters["frames"] = take != nullptr ? (double) take->audio.getNumSamples() : 0.0;
        benchmark::DoNotOptimize (take.get());
    }
    file.deleteFile();
    state.counters["bytes"] = (double) shape.bytes.getSize();
    recordFigure (std::string ("take read: ") + shape.name, total / (double) state.iterations(), 500.0, "ms");
}
} // namespace

BENCHMARK (takeRead)->DenseRange (0, 4)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace torvik::bench
