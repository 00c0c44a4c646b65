#pragma once

// A message as the bare host makes it for the plug-in (IHostApplication::createInstance): an ID and a list of
// attributes, which the plug-in's component and controller send each other through the host's connection.

#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace torvikhost
{
/** IMessage, with its own IAttributeList (lent by getAttributes). Unlike the host's other objects it is counted for
    real: whoever holds it last, the plug-in or a connection's queue, frees it. Any thread. */
class BareHostMessage final : public Steinberg::Vst::IMessage, public Steinberg::Vst::IAttributeList
{
public:
    /** A new message, counted once for the caller. */
    static BareHostMessage* make() { return new BareHostMessage(); }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++count; }
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::FIDString PLUGIN_API getMessageID() override;
    void PLUGIN_API setMessageID (Steinberg::FIDString id) override;
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return this; }

    Steinberg::tresult PLUGIN_API setInt (AttrID id, Steinberg::int64 value) override;
    Steinberg::tresult PLUGIN_API getInt (AttrID id, Steinberg::int64& value) override;
    Steinberg::tresult PLUGIN_API setFloat (AttrID id, double value) override;
    Steinberg::tresult PLUGIN_API getFloat (AttrID id, double& value) override;
    Steinberg::tresult PLUGIN_API setString (AttrID id, const Steinberg::Vst::TChar* string) override;
    Steinberg::tresult PLUGIN_API getString (AttrID id, Steinberg::Vst::TChar* string,
                                             Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API setBinary (AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API getBinary (AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

private:
    BareHostMessage() = default;
    ~BareHostMessage() = default;

    std::atomic<int> count { 1 };
    std::mutex lock;
    std::string messageId;
    std::map<std::string, Steinberg::int64> ints;
    std::map<std::string, double> floats;
    std::map<std::string, std::u16string> strings;
    std::map<std::string, std::vector<char>> binaries;
};
} // namespace torvikhost
