#pragma once

// The reference count and interface lookup of the bare host's own objects (BareHost*.h), which the plug-in holds
// through plain VST3 interfaces.

#include <pluginterfaces/base/funknown.h>

#include <atomic>
#include <cstring>

namespace torvikhost
{
/** A host object that answers for each of `Interfaces` (and FUnknown, through the first). The host owns it: its
    count starts at one for the host's own reference and never frees it; `heldByPlugin` says how many references the
    plug-in still holds. Each interface's ID is given to the constructor in the order of `Interfaces`. */
template <typename... Interfaces>
class BareHostUnknown : public Interfaces...
{
public:
    template <typename... Ids>
    explicit BareHostUnknown (const Ids&... ids) : interfaceIds { &ids... }
    {
        static_assert (sizeof...(Ids) == sizeof...(Interfaces), "one ID for each interface");
    }

    virtual ~BareHostUnknown() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        *obj = nullptr;
        if (std::memcmp (iid, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0)
            *obj = static_cast<Steinberg::FUnknown*> (static_cast<First*> (this));
        else
            find<0, Interfaces...> (iid, obj);
        if (*obj == nullptr)
            return Steinberg::kNoInterface;
        addRef();
        return Steinberg::kResultOk;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++count; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --count; }

    /** References the plug-in holds beyond the host's own one. */
    int heldByPlugin() const { return count.load() - 1; }

    /** The object as its first interface, to hand to the plug-in. */
    Steinberg::FUnknown* unknown() { return static_cast<First*> (this); }

private:
    template <typename T, typename...>
    struct Front { using type = T; };
    using First = typename Front<Interfaces...>::type;

    template <int index, typename Interface, typename... Rest>
    void find (const Steinberg::TUID iid, void** obj)
    {
        if (std::memcmp (iid, *interfaceIds[index], sizeof (Steinberg::TUID)) == 0)
            *obj = static_cast<Interface*> (this);
        else if constexpr (sizeof...(Rest) > 0)
            find<index + 1, Rest...> (iid, obj);
    }

    const Steinberg::TUID* interfaceIds[sizeof...(Interfaces)];
    std::atomic<int> count { 1 };
};
} // namespace torvikhost
