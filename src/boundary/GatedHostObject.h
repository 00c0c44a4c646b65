#pragma once

#include "boundary/HostObject.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/smartpointer.h>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace sorvane::boundary
{
/** What the plug-in's gated proxies of the host's objects share. A proxy implements the interface of one object of the
    host's and forwards every call to it through a HostObject: the message gate open, nothing on the plug-in's own
    message thread. Each object of the host's is wrapped once, where it enters the plug-in, so that the framework's
    members holding it hold the proxy and every path through them is covered.

    Proxies are told apart from other objects by address, in a list of the live ones, never by asking the object:
    a host's object may come from code built without type information, where a dynamic_cast would crash. Any thread. */
class GatedHostObject
{
public:
    virtual ~GatedHostObject() = default;

    /** Lets go of every object of the host's held: no call to the host begins after this returns. A call under way
        is not waited for; it keeps its object alive until it returns. Any thread. */
    void letGo() { letGoOfHost(); }

    /** Shuts `maybeProxy` when it is one of ours; anything else is left alone (nothing is called). */
    static void letGo (Steinberg::FUnknown* maybeProxy)
    {
        if (auto* proxy = find (maybeProxy))
            proxy->letGo();
    }

    /** Whether `maybeProxy` is one of ours wrapping exactly `hostObject`, and holds it still (addresses compared,
        nothing called). */
    static bool isProxyOf (Steinberg::FUnknown* maybeProxy, Steinberg::FUnknown* hostObject)
    {
        const auto* proxy = find (maybeProxy);
        return proxy != nullptr && hostObject != nullptr && proxy->hostAddress == hostObject && proxy->holdsHost();
    }

protected:
    explicit GatedHostObject (const Steinberg::FUnknown* hostObject) : hostAddress (hostObject) {}
    GatedHostObject (const GatedHostObject&) = delete;
    GatedHostObject& operator= (const GatedHostObject&) = delete;

    /** What a forwarded call answers when the host was not called. */
    static constexpr Steinberg::tresult refused = Steinberg::kResultFalse;

    /** Lets go of every HostObject held (and of the host's objects in the proxies this one keeps). */
    virtual void letGoOfHost() = 0;

    /** Whether the object of the host's this proxy wraps is held still. */
    virtual bool holdsHost() const = 0;

    /** The proxy whose interface `object` is, or null (only the address is looked at). */
    static GatedHostObject* find (const Steinberg::FUnknown* object)
    {
        auto* l = live();
        if (object == nullptr || l == nullptr)
            return nullptr;
        const std::lock_guard<std::mutex> held (l->lock);
        const auto found = l->proxies.find (object);
        return found != l->proxies.end() ? found->second : nullptr;
    }

    void enlist (std::initializer_list<const Steinberg::FUnknown*> interfaces)
    {
        if (auto* l = live())
        {
            const std::lock_guard<std::mutex> held (l->lock);
            for (const auto* object : interfaces)
                l->proxies[object] = this;
        }
    }

    void unlist (std::initializer_list<const Steinberg::FUnknown*> interfaces)
    {
        if (auto* l = live())
        {
            const std::lock_guard<std::mutex> held (l->lock);
            for (const auto* object : interfaces)
                l->proxies.erase (object);
        }
    }


    /** Asks the held object for another of its interfaces, the gate open; what it answers, with the count the query
        made (for HostObject::hold with HostCount::handedOver), or null. */
    template <typename Wanted, typename Interface>
    static Wanted* queryHost (const HostObject<Interface>& held, const Steinberg::TUID wanted)
    {
        void* found = nullptr;
        held.call ([&] (Interface& object) {
            if (object.queryInterface (wanted, &found) != Steinberg::kResultOk)
                found = nullptr;
        });
        return static_cast<Wanted*> (found);
    }

    /** Calls `function` with the held object, the gate open, and answers what it returns, or `absent` when nothing
        was called (the plug-in's own thread, or nothing held). */
    template <typename Interface, typename Result, typename Function>
    static Result forward (const HostObject<Interface>& held, Result absent, Function&& function)
    {
        Result result = absent;
        held.call ([&] (Interface& object) { result = function (object); });
        return result;
    }

private:
    struct Live
    {
        std::mutex lock;
        std::unordered_map<const Steinberg::FUnknown*, GatedHostObject*> proxies;
        ~Live() { gone().store (true); }
    };

    // Whether the list went with the plug-in's statics (a flag that needs no destruction, so it is still there).
    static std::atomic<bool>& gone()
    {
        static std::atomic<bool> flag { false };
        return flag;
    }

    /*  The list, destroyed with the plug-in's statics so that nothing of it outlives the module (a host may unload it);
        null from then on: a proxy the host releases later is simply not looked up any more. */
    static Live* live()
    {
        static Live instance;
        return gone().load() ? nullptr : &instance;
    }

    const Steinberg::FUnknown* const hostAddress; // compared, never called
};

/** The counting and queryInterface of a proxy implementing `Interfaces` (the first one answers for FUnknown). The
    count starts at one, owned by whoever made the proxy; the last release deletes it, on any thread. */
template <typename... Interfaces>
class GatedInterfaces : public GatedHostObject, public Interfaces...
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;

        void* found = Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::FUnknown_iid)
                          ? static_cast<Steinberg::FUnknown*> (static_cast<First*> (this))
                          : interfaceFor (wanted);
        if (found == nullptr)
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        addRef();
        *obj = found;
        return Steinberg::kResultOk;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return count.fetch_add (1) + 1; }

    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto left = count.fetch_sub (1) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit GatedInterfaces (const Steinberg::FUnknown* hostObject) : GatedHostObject (hostObject)
    {
        enlist ({ static_cast<Steinberg::FUnknown*> (static_cast<Interfaces*> (this))... });
    }

    ~GatedInterfaces() override { unlist ({ static_cast<Steinberg::FUnknown*> (static_cast<Interfaces*> (this))... }); }

    /** This proxy's interface `wanted` (not counted), or null. FUnknown is answered before. */
    virtual void* interfaceFor (const Steinberg::TUID wanted) = 0;

    /** This proxy as `Interface` when `wanted` is its id `id` and the proxy `has` it, else null (for interfaceFor). */
    template <typename Interface>
    void* as (const Steinberg::TUID wanted, const Steinberg::TUID id, bool has = true)
    {
        return has && Steinberg::FUnknownPrivate::iidEqual (wanted, id) ? static_cast<Interface*> (this) : nullptr;
    }

    /** A new proxy of `hostObject` holding it in its member `held`, the caller owning the proxy's one count; null for
        null. The proxy's constructor takes `hostObject` (and `extra`), and befriends GatedInterfaces. */
    template <typename Proxy, typename Interface, typename... Extra>
    static Steinberg::IPtr<Proxy> make (Interface* hostObject, HostObject<Interface> Proxy::*held, HostCount count,
                                        Extra&&... extra)
    {
        if (hostObject == nullptr)
            return {};
        Steinberg::IPtr<Proxy> proxy (new Proxy (hostObject, std::forward<Extra> (extra)...), false);
        (proxy.get()->*held).hold (hostObject, count);
        return proxy;
    }

    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

private:
    std::atomic<Steinberg::uint32> count { 1 };
};
} // namespace sorvane::boundary
