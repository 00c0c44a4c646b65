#include "views/DeferredCall.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{
/** Asks the framework for a call when `dueMs` comes, and asks again if its call comes early. */
void callAt (double dueMs, std::function<void()> callback)
{
    const auto left = dueMs - juce::Time::getMillisecondCounterHiRes();
    juce::Timer::callAfterDelay (std::max (1, (int) std::ceil (left)),
                                 [dueMs, callback = std::move (callback)]() mutable
                                 {
                                     if (juce::Time::getMillisecondCounterHiRes() < dueMs)
                                         callAt (dueMs, std::move (callback));
                                     else
                                         callback();
                                 });
}
} // namespace

void callAfterAtLeast (int milliseconds, std::function<void()> callback)
{
    callAt (juce::Time::getMillisecondCounterHiRes() + std::max (0, milliseconds), std::move (callback));
}
} // namespace sorvane
