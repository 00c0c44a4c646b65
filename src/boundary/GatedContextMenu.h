#pragma once

#include "boundary/GatedContextMenuTarget.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace sorvane::boundary
{
/** The plug-in's gated proxy of a host's context menu (see GatedHostObject). The targets of the host's items come
    back wrapped, each once, kept by the menu as long as it lives (getItem lends them); the plug-in's own targets, handed
    to addItem, are passed as they are and come back from getItem as they are. Any thread. */
class GatedContextMenu final : public GatedInterfaces<Steinberg::Vst::IContextMenu>
{
public:
    using Menu = Steinberg::Vst::IContextMenu;
    using Target = Steinberg::Vst::IContextMenuTarget;

    /** A proxy of `hostMenu`, taking over the count the caller holds (as createContextMenu hands it); null for null. */
    static Steinberg::IPtr<Menu> wrap (Menu* hostMenu)
    {
        return make (hostMenu, &GatedContextMenu::menu, HostCount::handedOver);
    }

    Steinberg::int32 PLUGIN_API getItemCount() override
    {
        return forward (menu, Steinberg::int32 (0), [] (Menu& m) { return m.getItemCount(); });
    }

    Steinberg::tresult PLUGIN_API getItem (Steinberg::int32 index, Item& item, Target** target) override
    {
        Target* hostTarget = nullptr;
        const auto result = forward (menu, refused, [&] (Menu& m) {
            return m.getItem (index, item, target != nullptr ? &hostTarget : nullptr);
        });
        if (target != nullptr)
            *target = result == Steinberg::kResultOk ? targetFor (hostTarget) : nullptr;
        return result;
    }

    Steinberg::tresult PLUGIN_API addItem (const Item& item, Target* target) override
    {
        if (target != nullptr)
        {
            Steinberg::IPtr<Target> own (target); // the plug-in's: counted without the gate
            const std::lock_guard<std::mutex> held (lock);
            pluginTargets.push_back (std::move (own));
        }
        return forward (menu, refused, [&] (Menu& m) { return m.addItem (item, target); });
    }

    Steinberg::tresult PLUGIN_API removeItem (const Item& item, Target* target) override
    {
        return forward (menu, refused, [&] (Menu& m) { return m.removeItem (item, target); });
    }

    Steinberg::tresult PLUGIN_API popup (Steinberg::UCoord x, Steinberg::UCoord y) override
    {
        return forward (menu, refused, [&] (Menu& m) { return m.popup (x, y); });
    }

private:
    friend GatedInterfaces;
    explicit GatedContextMenu (Menu* hostMenu) : GatedInterfaces (hostMenu) {}

    void* interfaceFor (const Steinberg::TUID wanted) override { return as<Menu> (wanted, Steinberg::Vst::IContextMenu_iid); }

    /** The target to hand the plug-in for one the host's menu lent: the plug-in's own as it is, else its proxy. */
    Target* targetFor (Target* hostTarget)
    {
        if (hostTarget == nullptr)
            return nullptr;
        {
            const std::lock_guard<std::mutex> held (lock);
            for (const auto& own : pluginTargets)
                if (own.get() == hostTarget)
                    return hostTarget;
            if (auto* proxy = proxyOf (hostTarget))
                return proxy;
        }

        // Made outside the lock: wrapping counts the host's target, with the gate open.
        auto made = GatedContextMenuTarget::wrap (hostTarget);
        Steinberg::IPtr<GatedContextMenuTarget> spare;
        Target* answer = nullptr;
        {
            const std::lock_guard<std::mutex> held (lock);
            answer = proxyOf (hostTarget);
            if (answer != nullptr)
                spare = std::move (made); // another thread wrapped it first
            else
            {
                answer = made.get();
                targets.emplace_back (hostTarget, std::move (made));
            }
        }
        return answer;
    }

    /** The proxy made for `hostTarget` before, or null. Called with the lock held. */
    Target* proxyOf (const Target* hostTarget) const
    {
        const auto found = std::find_if (targets.begin(), targets.end(),
                                         [hostTarget] (const auto& entry) { return entry.first == hostTarget; });
        return found != targets.end() ? found->second.get() : nullptr;
    }

    void letGoOfHost() override
    {
        menu.letGo();
        // The target proxies stay, let go of the host's: the plug-in may still hold one getItem lent it.
        decltype (targets) lettingGo;
        {
            const std::lock_guard<std::mutex> held (lock);
            lettingGo = targets;
        }
        for (auto& entry : lettingGo)
            entry.second->letGo();
    }

    bool holdsHost() const override { return menu.isHeld(); }

    HostObject<Menu> menu;
    std::mutex lock; // guards the two lists below only
    std::vector<std::pair<const Target*, Steinberg::IPtr<GatedContextMenuTarget>>> targets;
    std::vector<Steinberg::IPtr<Target>> pluginTargets;
};
} // namespace sorvane::boundary
