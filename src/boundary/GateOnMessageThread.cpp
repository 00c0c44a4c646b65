/*
 * Asks the framework which thread is calling and, on the message thread, builds the guard directly
 * inside the returned optional.
 */
#include "boundary/GateOnMessageThread.h"

#include <juce_events/juce_events.h>

namespace sorvane::boundary
{
std::optional<MessageGate::HostCall> gateOnMessageThread()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return std::make_optional<MessageGate::HostCall>();

    return std::nullopt;
}
} // namespace sorvane::boundary
