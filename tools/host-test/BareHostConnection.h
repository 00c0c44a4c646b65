#pragma once

// The bare host's side of the connection between the plug-in's component and its controller, as the SDK's own hosting
// makes it: each of the two is connected to a proxy of the host's, not to the other, and a message one sends reaches
// the other through the host.

#include "BareHostCalls.h"
#include "BareHostUnknown.h"

#include <pluginterfaces/vst/ivstmessage.h>

#include <mutex>
#include <vector>

namespace torvikhost
{
/** IConnectionPoint: the proxy that `source` is connected to, which hands what `source` sends to the point the host
    connected the proxy to. A message is handed on at once, inside the sender's notify, or queued to the host's
    user-interface thread and handed on by deliver(), a turn of the host's loop later, as a host may. The plug-in's
    calls go through the host's calls (BareHostCalls). */
class BareHostConnection : public BareHostUnknown<Steinberg::Vst::IConnectionPoint>
{
public:
    enum class Delivery { atOnce, queued };

    BareHostConnection (BareHostCalls& callsToUse, Steinberg::Vst::IConnectionPoint* sourceIn, Delivery deliveryIn);
    /** Lets go of what is still queued and of the point it was connected to. */
    ~BareHostConnection() override;

    /** The host connects `source` to `other` through this proxy: `source` is connected to the proxy. */
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    /** The host (or the plug-in, at termination) parts the two: `source` is disconnected from the proxy. */
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    /** `source` sends a message: handed on at once, or queued. */
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    /** Hands every queued message on, in order, on the calling thread (the host's user-interface thread), with no
        lock of the host's held; returns how many. */
    int deliver();

private:
    BareHostCalls& calls;
    Steinberg::Vst::IConnectionPoint* const source;
    const Delivery delivery;
    std::mutex lock; // guards the two below
    Steinberg::Vst::IConnectionPoint* destination = nullptr; // counted while connected
    std::vector<Steinberg::Vst::IMessage*> queue;            // each counted
};
} // namespace torvikhost
