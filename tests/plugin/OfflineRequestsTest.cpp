// label: threads (what a block asks of the message thread, applied by the audio thread when rendering offline)

#include "plugin/SorvaneProcessor.h"

#include "support/ProcessorHarness.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvane
{
namespace
{
/** A block's request: what goes into the block (its MIDI, or a parameter set before it), and whether it has been
    applied. */
struct Request
{
    const char* name;
    std::function<void (SorvaneProcessor&, juce::MidiBuffer&)> ask;
    std::function<bool (SorvaneProcessor&)> applied;
};

const Request requests[] = {
    { "a MIDI program change in the middle of the block",
      [] (SorvaneProcessor&, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::programChange (1, 40), 200); },
      [] (SorvaneProcessor& p) { return p.getCurrentProgram() == 40 && p.pendingProgram.load() < 0; } },
    { "controller 11 (bound to the Space) in the middle of the block",
      [] (SorvaneProcessor&, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, 127), 200); },
      [] (SorvaneProcessor& p) { return p.parameters.getParameter ("space")->getValue() == 1.0f; } },
    { "the week chosen for the block",
      [] (SorvaneProcessor& p, juce::MidiBuffer&) { torvik::testing::setParameter (p, "week", 17.0f); },
      [] (SorvaneProcessor& p) { return p.loadedWeekIndex.load() == 17 && p.pendingWeekIndex.load() < 0; } },
};

/** Plays one block with the request, offline or in real time, and says whether the request was applied when the
    block returned. The message loop does not run meanwhile, so only the audio thread can have applied it. */
bool appliedByTheBlock (const Request& request, bool offline)
{
    torvik::testing::ScopedCleanSettings clean;
    SorvaneProcessor processor;
    processor.setNonRealtime (offline);
    torvik::testing::preparePlainSine (processor, 48000.0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    midi.clear();
    request.ask (processor, midi);
    EXPECT_FALSE (request.applied (processor)) << request.name << ": applied before its block";
    processor.processBlock (buffer, midi);
    return request.applied (processor);
}
} // namespace

TEST (OfflineRequests, OfflineTheBlockAppliesWhatItAsksForItselfInRealTimeTheMessageThreadDoes)
{
    for (const auto& request : requests)
    {
        EXPECT_TRUE (appliedByTheBlock (request, true)) << request.name << ": not applied by the offline block";
        EXPECT_FALSE (appliedByTheBlock (request, false)) << request.name << ": applied by the block in real time";
    }
}
} // namespace sorvane
