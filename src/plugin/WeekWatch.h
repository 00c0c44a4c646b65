#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "boundary/HandOverPoll.h"

namespace sorvane
{
/** Wakes the processor's update whenever the "week" parameter changes, and once more after a pause on request, so
    that a week chosen while no audio runs is still served by the message thread: normally the audio thread notices
    the new value and asks for its week. The parameter callback may come on any thread, the audio thread when a host
    automates the week: it only raises the hand-over that the message thread polls, and posts nothing. Everything else
    runs on the message thread. */
class WeekWatch : private juce::AudioProcessorValueTreeState::Listener, private juce::Timer
{
public:
    WeekWatch (juce::AudioProcessorValueTreeState& state, juce::AsyncUpdater& update, boundary::HandOverPoll& handOver);
    ~WeekWatch() override;

    /** Triggers the update once, after `milliseconds`. A later call replaces the earlier one. Message thread. */
    void lookAgainAfter (int milliseconds);

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    juce::AudioProcessorValueTreeState& state;
    juce::AsyncUpdater& update;
    boundary::HandOverPoll& handOver;

    JUCE_DECLARE_NON_COPYABLE (WeekWatch)
};
} // namespace sorvane
