#include "BenchFigures.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

namespace torvik::bench
{
void measureInstances();
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;


    torvik::bench::measureInstances();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    return torvik::bench::printFigures() == 0 ? 0 : 2;
}
