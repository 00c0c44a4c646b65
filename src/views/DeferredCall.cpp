#include "views/DeferredCall.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{
void callAt (double dueMs, std::function<void()> callback)
{
    const auto left = dueMs - juce::Time::getMillisecondCounterHiRes();
    if (left <= 0.0)
    {
        callback();
        return;
    }
    juce::Timer::callAfterDelay (std::max (1, (int) std::ceil (left)),
                                 [dueMs, callback = std::move (callback)]() mutable
                                 { callAt (dueMs, std::move (callback)); });
}
} // namespace

void callAfterAtLeast (int milliseconds, std::function<void()> callback)
{
    const auto dueMs = juce::Time::getMillisecondCounterHiRes() + std::max (0, milliseconds);
    juce::Timer::callAfterDelay (std::max (1, milliseconds),
                                 [dueMs, callback = std::move (callback)]() mutable
                                 { callAt (dueMs, std::move (callback)); });
}
} // namespace sorvane
