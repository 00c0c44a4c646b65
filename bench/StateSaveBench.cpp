#include "BenchFigures.h"
#include "HomeOfPresets.h"

#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeWav.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>

// A host's save and reopen of a project, as it runs them: the processor's state written into a block again and again
// (each save, an autosave, an undo step), and a fresh instance given the block back. With no take, and with the
// largest take of a common and of the highest rate a take keeps.

namespace torvik::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

struct TakeCase
{
    const char* name;
    double rate; ///< 0 for no take
    double saveTarget, reopenTarget; ///< ms; reopening counts beyond a project without a take
};

const TakeCase takeCases[] = {
    { "no take", 0.0, 5.0, -1.0 },
    { "30 s stereo 48 kHz take", 48000.0, 50.0, 500.0 },
    { "30 s stereo 384 kHz take", 384000.0, 800.0, 3000.0 },
};

/** Thirty seconds of stereo sound at the rate: two tones a fifth apart with a little noise, so that no stretch of
    the saved text repeats, written as a recorder writes a 24-bit WAV file. */
juce::File writeTakeFile (const juce::File& folder, double rate)
{
    const int frames = (int) (30.0 * rate);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
    {
        auto* out = audio.getWritePointer (c);
        const double frequency = c == 0 ? 220.0 : 330.0;
        for (int i = 0; i < frames; ++i)
            out[i] = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)
                     + 0.01f * (random.nextFloat() - 0.5f);
    }

    const auto file = folder.getChildFile ("take-" + juce::String ((int) rate) + ".wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

/** The state of a processor holding the case's take, saved once. */
juce::MemoryBlock projectWith (const TakeCase& c, const juce::File& folder, sorvane::SorvaneProcessor& processor)
{
    if (c.rate > 0.0)
    {
        const auto file = writeTakeFile (folder, c.rate);
        if (! processor.loadTakeFile (file))
            std::fprintf (stderr, "statebench: the take at %g Hz could not be loaded\n", c.rate);
        file.deleteFile();
    }
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The mean time of a restore into a fresh instance of each case's project, kept to compare with no take's. */
std::map<int, double>& reopenTimes()
{
    static std::map<int, double> times;
    return times;
}

/** A save: the first after the take was loaded, then each after it, as an autosave repeats it. */
void stateSave (benchmark::State& state)
{
    const auto& c = takeCases[state.range (0)];
    const HomeOfPresets home (0);
    const auto folder = home.home.getChildFile ("takes");
    folder.createDirectory();

    sorvane::SorvaneProcessor processor;
    auto start = Clock::now();
    const auto first = projectWith (c, folder, processor);
    // Loading the take is not a save: time the first save on its own, after a fresh load.
    if (c.rate > 0.0)
    {
        sorvane::SorvaneProcessor again;
        const auto file = writeTakeFile (folder, c.rate);
        again.loadTakeFile (file);
        file.deleteFile();
        juce::MemoryBlock block;
        start = Clock::now();
        again.getStateInformation (block);
    }
    const auto firstSave = millisecondsSince (start);

    // What a take change now costs the thread that makes the take, once: its saved text.
    if (const auto take = processor.currentTake())
    {
        start = Clock::now();
        const auto text = sorvane::take::encodeWav (*take);
        recordFigure (std::string ("take text made, ") + c.name, millisecondsSince (start), -1.0, "ms");
        benchmark::DoNotOptimize (text.toRawUTF8());
    }

    double total = 0.0;
    for (auto _ : state)
    {
        juce::MemoryBlock block;
        start = Clock::now();
        processor.getStateInformation (block);
        total += millisecondsSince (start);
        benchmark::DoNotOptimize (block.getData());
    }

    state.counters["state MB"] = (double) first.getSize() / 1.0e6;
    const auto each = total / (double) state.iterations();
    recordFigure (std::string ("save, ") + c.name + ": first", firstSave, -1.0, "ms");
    recordFigure (std::string ("save, ") + c.name + ": each after", each, c.saveTarget, "ms");
}

/** A reopen: a fresh instance given the saved project, as a host opens it. */
void stateReopen (benchmark::State& state)
{
    const auto index = (int) state.range (0);
    const auto& c = takeCases[index];
    const HomeOfPresets home (0);
    const auto folder = home.home.getChildFile ("takes");
    folder.createDirectory();

    juce::MemoryBlock project;
    {
        sorvane::SorvaneProcessor source;
        project = projectWith (c, folder, source);
    }

    double total = 0.0;
    for (auto _ : state)
    {
        sorvane::SorvaneProcessor processor;
        const auto start = Clock::now();
        processor.setStateInformation (project.getData(), (int) project.getSize());
        total += millisecondsSince (start);
        if (c.rate > 0.0 && processor.currentTake() == nullptr)
            state.SkipWithError ("the take did not come back");
    }

    const auto mean = total / (double) state.iterations();
    reopenTimes()[index] = mean;
    recordFigure (std::string ("reopen, ") + c.name, mean, -1.0, "ms");
    if (index > 0 && reopenTimes().count (0) != 0)
        recordFigure (std::string ("reopen, ") + c.name + ": beyond no take", mean - reopenTimes()[0], c.reopenTarget,
                      "ms");
}
} // namespace

BENCHMARK (stateSave)->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (stateReopen)->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace torvik::bench
