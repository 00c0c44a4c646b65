#include "views/PostedCall.h"

#include <juce_events/juce_events.h>

#include <utility>

namespace sorvane
{
PostedCall::PostedCall (std::function<void()> callToUse) : call (std::move (callToUse)) {}

bool PostedCall::post()
{
    if (waiting())
        return false;

    auto ticket = std::make_shared<Ticket>();
    posted = ticket;
    // A message that cannot be posted is deleted at once, its ticket with it; one dropped with its queue takes its
    // ticket along when it goes. The call may ask for itself again while it runs: its ticket is handed in first.
    return juce::MessageManager::callAsync (
        [ticket = std::move (ticket), toCall = call]() mutable
        {
            ticket.reset();
            toCall();
        });
}
} // namespace sorvane
