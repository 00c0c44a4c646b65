/*
 * Relays messages one way, from `source` to `destination`. connect() sets the destination,
 * notify() either calls it directly or leaves the message for deliver(), and disconnect() clears
 * it. The mutex covers only the shared pointer and queue: it is let go before either end's
 * connect, disconnect or notify runs, so those may call back into the proxy without deadlock.
 */
#include "BareHostConnection.h"

#include <utility>

namespace torvikhost
{
namespace vst = Steinberg::Vst;

BareHostConnection::BareHostConnection (BareHostCalls& callsToUse, vst::IConnectionPoint* sourceIn, Delivery deliveryIn)
    : BareHostUnknown (vst::IConnectionPoint_iid), calls (callsToUse), source (sourceIn), delivery (deliveryIn)
{
}

BareHostConnection::~BareHostConnection()
{
    for (auto* message : queue)
        message->release();
    if (destination != nullptr)
        destination->release();
}

Steinberg::tresult PLUGIN_API BareHostConnection::connect (vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return Steinberg::kInvalidArgument;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (destination != nullptr)
            return Steinberg::kResultFalse;
        other->addRef();
        destination = other;
    }
    return source->connect (this);
}

Steinberg::tresult PLUGIN_API BareHostConnection::disconnect (vst::IConnectionPoint* other)
{
    vst::IConnectionPoint* parted = nullptr;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (other == nullptr || other != destination)
            return Steinberg::kResultFalse;
        // Cleared before `source` is told, so a nested or second disconnect gets kResultFalse and
        // the reference is released once.
        parted = std::exchange (destination, nullptr);
    }
    source->disconnect (this);
    parted->release();
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostConnection::notify (vst::IMessage* message)
{
    if (message == nullptr)
        return Steinberg::kInvalidArgument;
    vst::IConnectionPoint* to = nullptr;
    {
        const auto entered = calls.enter ("notify");
        const std::lock_guard<std::mutex> held (lock);
        if (destination == nullptr)
            return Steinberg::kResultFalse;
        if (delivery == Delivery::queued)
        {
            // The queue's own reference, as the sender may release the message once notify
            // returns.
            message->addRef();
            queue.push_back (message);
            return Steinberg::kResultOk;
        }
        to = destination;
        // Keeps the destination alive through the unlocked call below, even if another thread
        // disconnects meanwhile.
        to->addRef();
    }
    // Handed on inside the sender's call, as the SDK's proxy does.
    const auto result = to->notify (message);
    to->release();
    return result;
}

int BareHostConnection::deliver()
{
    std::vector<vst::IMessage*> taken;
    vst::IConnectionPoint* to = nullptr;
    {
        const std::lock_guard<std::mutex> held (lock);
        // A message queued during the deliveries below lands in the emptied queue and waits for
        // the next deliver().
        taken.swap (queue);
        to = destination;
        if (to != nullptr)
            to->addRef();
    }
    for (auto* message : taken)
    {
        if (to != nullptr)
            to->notify (message);
        // With no destination the message is dropped, yet still counted: three queued before a
        // disconnect return 3.
        message->release();
    }
    if (to != nullptr)
        to->release();
    return (int) taken.size();
}
} // namespace torvikhost
