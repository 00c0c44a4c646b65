/*
 * Turns "week" parameter changes into a raised hand-over, and uses a one-shot timer to trigger the
 * async update later.
 */
#include "plugin/WeekWatch.h"

namespace sorvane
{
WeekWatch::WeekWatch (juce::AudioProcessorValueTreeState& s, juce::AsyncUpdater& u, boundary::HandOverPoll& h)
    : state (s),
      update (u),
      handOver (h)
{
    state.addParameterListener ("week", this);
}

WeekWatch::~WeekWatch()
{
    state.removeParameterListener ("week", this);
}

void WeekWatch::lookAgainAfter (int milliseconds)
{
    startTimer (juce::jmax (1, milliseconds));
}

void WeekWatch::parameterChanged (const juce::String&, float)
{
    handOver.raise();
}

void WeekWatch::timerCallback()
{
    // A JUCE timer repeats until stopped, so this makes it fire once per request.
    stopTimer();
    update.triggerAsyncUpdate();
}
} // namespace sorvane
