#pragma once

#include "boundary/GatedContextMenu.h"

#include <pluginterfaces/vst/ivstcontextmenu.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of the host's component handler (see GatedHostObject), with its second and third
    interfaces when the host's has them (asked once, at wrap). A context menu the host makes comes back wrapped too.
    Any thread. */
class GatedComponentHandler final : public GatedInterfaces<Steinberg::Vst::IComponentHandler,
                                                           Steinberg::Vst::IComponentHandler2,
                                                           Steinberg::Vst::IComponentHandler3>
{
public:
    using Handler = Steinberg::Vst::IComponentHandler;
    using Handler2 = Steinberg::Vst::IComponentHandler2;
    using Handler3 = Steinberg::Vst::IComponentHandler3;

    /** A proxy of `hostHandler`, which it counts once more; null for null. Called on a host's thread. */
    static Steinberg::IPtr<Handler> wrap (Handler* hostHandler)
    {
        auto proxy = make (hostHandler, &GatedComponentHandler::handler, HostCount::added);
        if (proxy == nullptr)
            return {};
        proxy->handler2.hold (queryHost<Handler2> (proxy->handler, Steinberg::Vst::IComponentHandler2_iid),
                              HostCount::handedOver);
        proxy->handler3.hold (queryHost<Handler3> (proxy->handler, Steinberg::Vst::IComponentHandler3_iid),
                              HostCount::handedOver);
        proxy->hasHandler2 = proxy->handler2.isHeld();
        proxy->hasHandler3 = proxy->handler3.isHeld();
        return proxy;
    }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override
    {
        return forward (handler, refused, [&] (Handler& h) { return h.beginEdit (id); });
    }

    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        return forward (handler, refused, [&] (Handler& h) { return h.performEdit (id, value); });
    }

    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override
    {
        return forward (handler, refused, [&] (Handler& h) { return h.endEdit (id); });
    }

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        return forward (handler, refused, [&] (Handler& h) { return h.restartComponent (flags); });
    }

    Steinberg::tresult PLUGIN_API setDirty (Steinberg::TBool state) override
    {
        return forward (handler2, refused, [&] (Handler2& h) { return h.setDirty (state); });
    }

    Steinberg::tresult PLUGIN_API requestOpenEditor (Steinberg::FIDString name) override
    {
        return forward (handler2, refused, [&] (Handler2& h) { return h.requestOpenEditor (name); });
    }

    Steinberg::tresult PLUGIN_API startGroupEdit() override
    {
        return forward (handler2, refused, [] (Handler2& h) { return h.startGroupEdit(); });
    }

    Steinberg::tresult PLUGIN_API finishGroupEdit() override
    {
        return forward (handler2, refused, [] (Handler2& h) { return h.finishGroupEdit(); });
    }

    /** The host's menu, wrapped; the caller owns the one count. The view is the plug-in's, passed as it is. */
    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu (Steinberg::IPlugView* view,
                                                                const Steinberg::Vst::ParamID* id) override
    {
        auto* hostMenu = forward (handler3, static_cast<Steinberg::Vst::IContextMenu*> (nullptr),
                                  [&] (Handler3& h) { return h.createContextMenu (view, id); });
        return GatedContextMenu::wrap (hostMenu).take();
    }

private:
    friend GatedInterfaces;
    explicit GatedComponentHandler (Handler* hostHandler) : GatedInterfaces (hostHandler) {}

    void* interfaceFor (const Steinberg::TUID wanted) override
    {
        if (auto* found = as<Handler> (wanted, Steinberg::Vst::IComponentHandler_iid))
            return found;
        if (auto* found = as<Handler2> (wanted, Steinberg::Vst::IComponentHandler2_iid, hasHandler2))
            return found;
        return as<Handler3> (wanted, Steinberg::Vst::IComponentHandler3_iid, hasHandler3);
    }

    void letGoOfHost() override
    {
        handler.letGo();
        handler2.letGo();
        handler3.letGo();
    }

    bool holdsHost() const override { return handler.isHeld(); }

    HostObject<Handler> handler;
    HostObject<Handler2> handler2;
    HostObject<Handler3> handler3;
    bool hasHandler2 = false, hasHandler3 = false; // set at wrap, before the proxy is handed out
};
} // namespace sorvane::boundary
