#pragma once

#include "boundary/GatedHostObject.h"

#include <pluginterfaces/vst/ivstcontextmenu.h>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of the target of an item of a host's context menu (see GatedHostObject). Any thread. */
class GatedContextMenuTarget final : public GatedInterfaces<Steinberg::Vst::IContextMenuTarget>
{
public:
    /** A proxy of `hostTarget`, counted once more; null for null. */
    static Steinberg::IPtr<GatedContextMenuTarget> wrap (Steinberg::Vst::IContextMenuTarget* hostTarget)
    {
        return make (hostTarget, &GatedContextMenuTarget::target, HostCount::added);
    }

    Steinberg::tresult PLUGIN_API executeMenuItem (Steinberg::int32 tag) override
    {
        return forward (target, refused,
                        [&] (Steinberg::Vst::IContextMenuTarget& t) { return t.executeMenuItem (tag); });
    }

private:
    friend GatedInterfaces;
    explicit GatedContextMenuTarget (Steinberg::Vst::IContextMenuTarget* hostTarget) : GatedInterfaces (hostTarget) {}

    void* interfaceFor (const Steinberg::TUID wanted) override
    {
        return as<Steinberg::Vst::IContextMenuTarget> (wanted, Steinberg::Vst::IContextMenuTarget_iid);
    }

    void letGoOfHost() override { target.letGo(); }
    bool holdsHost() const override { return target.isHeld(); }

    HostObject<Steinberg::Vst::IContextMenuTarget> target;
};
} // namespace sorvane::boundary
