#pragma once

#include "boundary/GatedConnectionPoint.h"

namespace sorvane::boundary
{
/** The peer a component or an edit controller is connected to, as it enters: wrapped in a GatedConnectionPoint that
    lets through the one interface of the plug-in's own objects the framework asks its peer for (PeerObject's, a type
    with a static `iid`), and known again when the host names its own object in disconnect, which the base compares
    with the proxy it holds. Nothing is held here (the base holds the proxy, and lets it go), so no peer outlives its
    disconnection; the proxy is recognised by address alone (GatedHostObject::isProxyOf), never read. Used inside the
    host's gated calls, one at a time. */
template <typename PeerObject>
class GatedPeer
{
public:
    /** Hands `connectBase` the proxy of `other`, and knows it again once the base took it. */
    template <typename ConnectBase>
    Steinberg::tresult connect (Steinberg::Vst::IConnectionPoint* other, ConnectBase&& connectBase)
    {
        const auto gated = GatedConnectionPoint::wrap (other, PeerObject::iid);
        const auto result = connectBase (gated.get());
        if (result != Steinberg::kResultFalse && result != Steinberg::kInvalidArgument) // not refused
            last = gated.get();
        return result;
    }

    /** The proxy the base holds for `other`, when it is still alive; else `other` itself. */
    Steinberg::Vst::IConnectionPoint* find (Steinberg::Vst::IConnectionPoint* other) const
    {
        return other != nullptr && GatedHostObject::isProxyOf (last, other) ? last : other;
    }

private:
    Steinberg::Vst::IConnectionPoint* last = nullptr;
};
} // namespace sorvane::boundary
