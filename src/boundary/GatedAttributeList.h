/*
 * Stands in for an attribute list of the host's: each attribute call goes through forward() with
 * the held list, `refused` and a lambda that makes the same call on the host's object. Proxies
 * come from wrap(), as the constructor is private, and the private overrides let the base answer
 * interface queries, drop the host's list and ask whether it is still held.
 */
#pragma once

#include "boundary/GatedHostObject.h"

#include <pluginterfaces/vst/ivstattributes.h>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of a host's attribute list (see GatedHostObject). What getString and getBinary answer is
    the host's, as it lends it. Any thread. */
class GatedAttributeList final : public GatedInterfaces<Steinberg::Vst::IAttributeList>
{
public:
    using List = Steinberg::Vst::IAttributeList;

    /** A proxy of `hostList`, which it counts once more, or takes over the count the caller holds (as createInstance
        hands it); null for null. */
    static Steinberg::IPtr<List> wrap (List* hostList, HostCount count = HostCount::added)
    {
        // The member pointer tells the shared make() which holder belongs to the host's list.
        return make (hostList, &GatedAttributeList::list, count);
    }

    Steinberg::tresult PLUGIN_API setInt (AttrID id, Steinberg::int64 value) override
    {
        // The lambda captures by reference, so it must run before forward() returns, while the
        // arguments still exist.
        return forward (list, refused, [&] (List& l) { return l.setInt (id, value); });
    }

    Steinberg::tresult PLUGIN_API getInt (AttrID id, Steinberg::int64& value) override
    {
        return forward (list, refused, [&] (List& l) { return l.getInt (id, value); });
    }

    Steinberg::tresult PLUGIN_API setFloat (AttrID id, double value) override
    {
        return forward (list, refused, [&] (List& l) { return l.setFloat (id, value); });
    }

    Steinberg::tresult PLUGIN_API getFloat (AttrID id, double& value) override
    {
        return forward (list, refused, [&] (List& l) { return l.getFloat (id, value); });
    }

    Steinberg::tresult PLUGIN_API setString (AttrID id, const Steinberg::Vst::TChar* string) override
    {
        return forward (list, refused, [&] (List& l) { return l.setString (id, string); });
    }

    Steinberg::tresult PLUGIN_API getString (AttrID id, Steinberg::Vst::TChar* string,
                                             Steinberg::uint32 sizeInBytes) override
    {
        // The size counts bytes, not characters: a buffer of 128 TChar, two bytes each, is passed
        // as 256.
        return forward (list, refused, [&] (List& l) { return l.getString (id, string, sizeInBytes); });
    }

    Steinberg::tresult PLUGIN_API setBinary (AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override
    {
        return forward (list, refused, [&] (List& l) { return l.setBinary (id, data, sizeInBytes); });
    }

    Steinberg::tresult PLUGIN_API getBinary (AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override
    {
        // Pointer and size are both outputs, written straight into the caller's variables; no
        // bytes are copied here.
        return forward (list, refused, [&] (List& l) { return l.getBinary (id, data, sizeInBytes); });
    }

private:
    friend GatedInterfaces;
    explicit GatedAttributeList (List* hostList) : GatedInterfaces (hostList) {}

    void* interfaceFor (const Steinberg::TUID wanted) override
    {
        return as<List> (wanted, Steinberg::Vst::IAttributeList_iid);
    }

    void letGoOfHost() override { list.letGo(); }
    bool holdsHost() const override { return list.isHeld(); }

    // The one holder that the forwarded calls and the overrides above share.
    HostObject<List> list;
};
} // namespace sorvane::boundary
