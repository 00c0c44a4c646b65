#pragma once

#include <juce_events/juce_events.h>

namespace torvik::testing
{
/** Runs the message loop in short slices until `done` holds, for at most ten seconds: a loaded machine or an
    instrumented build gives timers fewer ticks, and one slow message can fill a whole slice. Returns whether it
    came true. */
template <typename Condition>
bool pumpUntil (Condition&& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000u;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}
} // namespace torvik::testing
