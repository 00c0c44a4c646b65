/*
 * Measures how long a processor takes to construct and to prepare, and how much memory a further
 * one adds. Two registered benchmarks repeat the timings, while measureInstances takes its
 * readings once. Its first figure includes building the shared tables only if no earlier processor
 * has built them, so it has to run before the benchmarks.
 */
#include "BenchFigures.h"
#include "BenchScenes.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace torvik::bench
{
namespace
{
double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** Creating one more processor while another lives (the shared tables already built), in ms of wall time. */
void createProcessor (benchmark::State& state)
{
    sorvane::SorvaneProcessor first;
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto p = std::make_unique<sorvane::SorvaneProcessor>();
        total += millisecondsSince (start);
        // Destruction is kept out of the library's own timing; the total above has already been
        // taken.
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    state.counters["ms"] = total / (double) state.iterations();
    state.counters["target"] = 100.0;
}

/** prepareToPlay at 48 kHz and 512 samples, in ms of wall time. */
void prepareProcessor (benchmark::State& state)
{
    sorvane::SorvaneProcessor p;
    // One instance serves all iterations, so each pass after the first prepares it again.
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        p.prepareToPlay (sampleRate, blockSize);
        total += millisecondsSince (start);
    }
    const auto ms = total / (double) state.iterations();
    state.counters["ms"] = ms;
    recordFigure ("prepareToPlay", ms, -1.0, "ms");
}
} // namespace

void measureInstances()
{
    // The first instance builds the module's shared tables; the second finds them built.
    auto start = std::chrono::steady_clock::now();
    auto first = std::make_unique<sorvane::SorvaneProcessor>();
    const auto firstMs = millisecondsSince (start);

    start = std::chrono::steady_clock::now();
    auto second = std::make_unique<sorvane::SorvaneProcessor>();
    const auto secondMs = millisecondsSince (start);

    // Both are prepared before the baseline is read, so memory they allocate is not charged to the
    // added instances.
    first->setRateAndBufferSizeDetails (sampleRate, blockSize);
    first->prepareToPlay (sampleRate, blockSize);
    second->setRateAndBufferSizeDetails (sampleRate, blockSize);
    second->prepareToPlay (sampleRate, blockSize);

    // Memory: what a further created and prepared instance adds, averaged over four.
    constexpr int extra = 4;
    const auto before = allocatedBytes();
    // Holds the added instances until the second reading; freed ones would not show in the
    // difference.
    std::vector<std::unique_ptr<sorvane::SorvaneProcessor>> more;
    for (int i = 0; i < extra; ++i)
    {
        more.push_back (std::make_unique<sorvane::SorvaneProcessor>());
        more.back()->setRateAndBufferSizeDetails (sampleRate, blockSize);
        more.back()->prepareToPlay (sampleRate, blockSize);
    }
    // Growth of 100,663,296 bytes over four instances is 25,165,824 each, which gives 24.
    const auto perInstance = (allocatedBytes() - before) / extra / (1024.0 * 1024.0);

    // Recorded last, so that recording cannot allocate between the two memory readings.
    recordFigure ("create first instance", firstMs, -1.0, "ms");
    recordFigure ("create second instance", secondMs, 100.0, "ms");
    recordFigure ("memory per added instance", perInstance, 30.0, "MB");
}

BENCHMARK (createProcessor)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (prepareProcessor)->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace torvik::bench
