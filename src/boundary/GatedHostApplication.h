#pragma once

#include "boundary/GatedMessage.h"
#include "boundary/OwnLoopThread.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of the host's application (see GatedHostObject). Of what createInstance makes only
    messages and attribute lists pass, wrapped; any other class is refused before the host is asked. Any thread. */
class GatedHostApplication final : public GatedInterfaces<Steinberg::Vst::IHostApplication>
{
public:
    using Application = Steinberg::Vst::IHostApplication;

    /** A proxy of the host's application, asked of `context` (the gate open); null when it has none, or on the
        plug-in's own thread. Called on a host's thread. */
    static Steinberg::IPtr<Application> wrap (Steinberg::FUnknown* context)
    {
        if (context == nullptr || OwnLoopThread::isThisThread())
            return {};
        HostObject<Steinberg::FUnknown> asked;
        asked.hold (context);
        auto* hostApplication = queryHost<Application> (asked, Steinberg::Vst::IHostApplication_iid);
        return make (hostApplication, &GatedHostApplication::application, HostCount::handedOver);
    }

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
    {
        return forward (application, refused, [&] (Application& a) { return a.getName (name); });
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID wanted, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;
        *obj = nullptr;

        const bool isMessage = iidEqual (wanted, Steinberg::Vst::IMessage_iid);
        if (! isMessage && ! iidEqual (wanted, Steinberg::Vst::IAttributeList_iid))
            return Steinberg::kNotImplemented;

        void* made = nullptr;
        const auto result = forward (application, refused, [&] (Application& a) {
            return a.createInstance (cid, wanted, &made);
        });
        if (result != Steinberg::kResultOk || made == nullptr)
            return result == Steinberg::kResultOk ? refused : result;

        constexpr auto handedOver = HostCount::handedOver;
        if (isMessage)
            *obj = GatedMessage::wrap (static_cast<Steinberg::Vst::IMessage*> (made), handedOver).take();
        else
            *obj = GatedAttributeList::wrap (static_cast<Steinberg::Vst::IAttributeList*> (made), handedOver).take();
        return Steinberg::kResultOk;
    }

private:
    friend GatedInterfaces;
    explicit GatedHostApplication (Application* hostApplication) : GatedInterfaces (hostApplication) {}

    void* interfaceFor (const Steinberg::TUID wanted) override
    {
        return as<Application> (wanted, Steinberg::Vst::IHostApplication_iid);
    }

    void letGoOfHost() override { application.letGo(); }
    bool holdsHost() const override { return application.isHeld(); }

    HostObject<Application> application;
};
} // namespace sorvane::boundary
