#pragma once

#include "boundary/GatedAttributeList.h"

#include <pluginterfaces/vst/ivstmessage.h>

namespace sorvane::boundary
{
class GatedConnectionPoint;

/** The plug-in's gated proxy of a message the host made (see GatedHostObject). Its attribute list is wrapped once, at
    wrap, and kept by the message, which lends it. Any thread. */
class GatedMessage final : public GatedInterfaces<Steinberg::Vst::IMessage>
{
public:
    using Message = Steinberg::Vst::IMessage;

    /** A proxy of `hostMessage`, which it counts once more, or takes over the count the caller holds (as
        createInstance hands it); null for null. */
    static Steinberg::IPtr<Message> wrap (Message* hostMessage, HostCount count = HostCount::added)
    {
        return withAttributes (make (hostMessage, &GatedMessage::message, count));
    }

    Steinberg::FIDString PLUGIN_API getMessageID() override
    {
        return forward (message, Steinberg::FIDString (nullptr), [] (Message& m) { return m.getMessageID(); });
    }

    void PLUGIN_API setMessageID (Steinberg::FIDString id) override
    {
        message.call ([&] (Message& m) { m.setMessageID (id); });
    }

    /** The proxy of the host's list, lent. */
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes.get(); }

private:
    friend class GatedConnectionPoint;
    friend GatedInterfaces;

    explicit GatedMessage (Message* hostMessageIn) : GatedInterfaces (hostMessageIn), hostMessage (hostMessageIn) {}

    static GatedMessage* proxyOf (Message* maybeProxy) { return dynamic_cast<GatedMessage*> (find (maybeProxy)); }

    static Steinberg::IPtr<GatedMessage> withAttributes (Steinberg::IPtr<GatedMessage> proxy)
    {
        if (proxy != nullptr)
        {
            auto* hostList = forward (proxy->message, static_cast<Steinberg::Vst::IAttributeList*> (nullptr),
                                      [] (Message& m) { return m.getAttributes(); });
            // Lent by the host's message, which the proxy holds.
            proxy->attributes = GatedAttributeList::wrap (hostList);
        }
        return proxy;
    }

    void* interfaceFor (const Steinberg::TUID wanted) override { return as<Message> (wanted, Steinberg::Vst::IMessage_iid); }

    void letGoOfHost() override
    {
        message.letGo();
        GatedHostObject::letGo (attributes.get());
    }

    bool holdsHost() const override { return message.isHeld(); }

    HostObject<Message> message;
    Message* const hostMessage; // compared and handed back to the host, never called but through `message`
    Steinberg::IPtr<Steinberg::Vst::IAttributeList> attributes; // set at wrap, before the proxy is handed out
};
} // namespace sorvane::boundary
