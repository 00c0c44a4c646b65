#pragma once

#include "plugin/SorvaneProcessor.h"
#include "support/RealtimeWatch.h"

#include <cmath>

namespace torvik::testing
{
/** Renders blocks as an audio thread does and keeps account of them: every block after the first runs under a
    realtime watch whose allocations and frees add up here (the first may set up what it uses once), and whether
    every sample came out finite. */
struct WatchedBlocks
{
    long allocations = 0;
    long frees = 0;
    bool finite = true;
    int rendered = 0;

    void render (sorvane::SorvaneProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        if (rendered++ == 0)
        {
            processor.processBlock (buffer, midi);
        }
        else
        {
            ScopedRealtimeWatch watch;
            processor.processBlock (buffer, midi);
            allocations += watch.allocations();
            frees += watch.frees();
        }
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
    }
};
} // namespace torvik::testing
