#include "boundary/DeferredParameterNotifications.h"

#include "boundary/MessageGate.h"
#include "platform/FiniteHostValue.h"

#include <algorithm>

namespace sorvane::boundary
{
DeferredParameterNotifications::DeferredParameterNotifications (std::vector<juce::AudioProcessorParameter*> set,
                                                                Notify notifyIn, int pollsPerSecond)
    : parameters (std::move (set)),
      marked (std::make_unique<std::atomic<bool>[]> (parameters.size())),
      notify (std::move (notifyIn))
{
    if (notify == nullptr)
        notify = [] (juce::AudioProcessorParameter& p) { p.sendValueChangedMessageToListeners (p.getValue()); };

    byAddress.reserve (parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] != nullptr)
            byAddress.emplace_back (parameters[i], (int) i);
    std::sort (byAddress.begin(), byAddress.end());

    startTimerHz (pollsPerSecond);
}

DeferredParameterNotifications::~DeferredParameterNotifications()
{
    stopTimer();
}

int DeferredParameterNotifications::indexOf (const juce::AudioProcessorParameter& parameter) const noexcept
{
    const auto at = std::lower_bound (byAddress.begin(), byAddress.end(), &parameter,
                                      [] (const auto& entry, const auto* p) { return entry.first < p; });
    return at != byAddress.end() && at->first == &parameter ? at->second : -1;
}

bool DeferredParameterNotifications::setValue (juce::AudioProcessorParameter& parameter, float newValue) noexcept
{
    const auto index = indexOf (parameter);
    if (index < 0)
        return false;
    // A host's NaN leaves the value as it was; anything outside 0..1, infinities included, is limited to it.
    const auto previous = parameter.getValue();
    newValue = (float) platform::finiteNormalised ((double) newValue, (double) previous);
    if (previous == newValue)
        return true;

    // The value first, then its mark, then the one flag: a serve that sees the flag sees the mark and the value.
    parameter.setValue (newValue);
    marked[(size_t) index].store (true, std::memory_order_release);
    anyMarked.store (true, std::memory_order_release);
    return true;
}

bool DeferredParameterNotifications::serve()
{
    // The plain read first: a poll with nothing to do writes nothing. Each mark is lowered before its listeners are
    // told the value as it is then, so that a change made meanwhile is told again at the next poll.
    if (! anyMarked.load (std::memory_order_acquire) || ! anyMarked.exchange (false, std::memory_order_acq_rel))
        return false;

    auto told = false;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (! marked[i].load (std::memory_order_acquire) || ! marked[i].exchange (false, std::memory_order_acq_rel))
            continue;
        notify (*parameters[i]);
        told = true;
    }
    return told;
}

void DeferredParameterNotifications::stop()
{
    const MessageGate::HostCall gate;
    stopTimer();
}

void DeferredParameterNotifications::timerCallback()
{
    serve();
}
} // namespace sorvane::boundary
