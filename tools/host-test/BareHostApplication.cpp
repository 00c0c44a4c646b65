/*
 * Answers the plug-in's requests for the host's name and for message objects; both methods begin
 * by entering the shared call record and keep that entry until they return.
 */
#include "BareHostApplication.h"

#include "BareHostMessage.h"

#include <algorithm>
#include <string>

namespace torvikhost
{
BareHostApplication::BareHostApplication (BareHostCalls& callsToUse)
    : BareHostUnknown (Steinberg::Vst::IHostApplication_iid), calls (callsToUse)
{
}

Steinberg::tresult PLUGIN_API BareHostApplication::getName (Steinberg::Vst::String128 name)
{
    const auto held = calls.enter ("getName");
    const std::u16string text = u"TORVIK bare host";
    std::copy (text.begin(), text.end(), name);
    name[text.size()] = 0;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostApplication::createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj)
{
    const auto held = calls.enter ("createInstance");
    *obj = nullptr;
    using Steinberg::FUnknownPrivate::iidEqual;
    // Class and interface must name the same kind, so a message class asked for as an attribute
    // list is refused.
    const auto wanted = [&] (const Steinberg::TUID kind) { return iidEqual (cid, kind) && iidEqual (iid, kind); };
    if (! wanted (Steinberg::Vst::IMessage_iid) && ! wanted (Steinberg::Vst::IAttributeList_iid))
        return Steinberg::kNotImplemented;
    auto* message = BareHostMessage::make();
    const auto result = message->queryInterface (iid, obj);
    // Drops this function's own reference; the caller keeps the one queryInterface added.
    message->release();
    return result;
}
} // namespace torvikhost
