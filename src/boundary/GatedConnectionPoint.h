#pragma once

#include "boundary/GatedMessage.h"

#include <cstring>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of the host's side of a connection (see GatedHostObject). It answers for itself, and
    for one interface of the plug-in's own objects, `passedThrough`, it asks the host's object and hands back what comes
    as it is. A message of ours reaches the host as the host's own message inside it. Any thread. */
class GatedConnectionPoint final : public GatedInterfaces<Steinberg::Vst::IConnectionPoint>
{
public:
    using Point = Steinberg::Vst::IConnectionPoint;

    /** A proxy of `peer`, which it counts once more; null for null. Called on a host's thread. */
    static Steinberg::IPtr<Point> wrap (Point* peer, const Steinberg::TUID passedThrough)
    {
        return make (peer, &GatedConnectionPoint::point, HostCount::added, passedThrough);
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** obj) override
    {
        const auto own = GatedInterfaces::queryInterface (wanted, obj);
        if (own == Steinberg::kResultOk || obj == nullptr || ! Steinberg::FUnknownPrivate::iidEqual (wanted, passedThrough))
            return own;
        return forward (point, own, [&] (Point& p) { return p.queryInterface (wanted, obj); });
    }

    Steinberg::tresult PLUGIN_API connect (Point* other) override
    {
        return forward (point, refused, [&] (Point& p) { return p.connect (other); });
    }

    Steinberg::tresult PLUGIN_API disconnect (Point* other) override
    {
        return forward (point, refused, [&] (Point& p) { return p.disconnect (other); });
    }

    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
    {
        auto* ours = GatedMessage::proxyOf (message);
        if (ours == nullptr)
            return forward (point, refused, [&] (Point& p) { return p.notify (message); });

        // The host's own message, kept alive by the proxy's hold for the length of the call.
        auto result = refused;
        ours->message.call ([&] (Steinberg::Vst::IMessage& hostMessage) {
            result = forward (point, refused, [&] (Point& p) { return p.notify (&hostMessage); });
        });
        return result;
    }

private:
    friend GatedInterfaces;
    GatedConnectionPoint (Point* peer, const Steinberg::TUID passedThroughIn) : GatedInterfaces (peer)
    {
        std::memcpy (passedThrough, passedThroughIn, sizeof (Steinberg::TUID));
    }

    void* interfaceFor (const Steinberg::TUID wanted) override
    {
        return as<Point> (wanted, Steinberg::Vst::IConnectionPoint_iid);
    }

    void letGoOfHost() override { point.letGo(); }
    bool holdsHost() const override { return point.isHeld(); }

    HostObject<Point> point;
    Steinberg::TUID passedThrough {};
};
} // namespace sorvane::boundary
