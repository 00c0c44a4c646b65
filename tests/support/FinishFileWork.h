#pragma once

#include "platform/FileWorker.h"

#include <juce_events/juce_events.h>

namespace torvik::testing
{
/** Runs the message loop in short slices until the file worker has handed its job back on the message thread. The
    bound is wide, two minutes, for an instrumented build writing a thousand files on a loaded machine; it only stops
    a test whose job never ends. Returns whether the job ended. */
inline bool finishFileWork (sorvane::FileWorker& worker)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 120000u;
    while (worker.isBusy())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace torvik::testing
