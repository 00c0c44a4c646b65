#pragma once

// The bare host's answer to what the edit controller tells it: gestures, values, restarts, group edits.

#include "BareHostCalls.h"
#include "BareHostUnknown.h"

#include <pluginterfaces/vst/ivstcontextmenu.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <functional>
#include <mutex>
#include <vector>

namespace torvikhost
{
/** IComponentHandler with its second and third parts. Every call goes through the host's calls (BareHostCalls): its
    lock, the gate probe, the count. The host offers no context menu. */
class BareHostHandler : public BareHostUnknown<Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler2,
                                               Steinberg::Vst::IComponentHandler3>
{
public:
    explicit BareHostHandler (BareHostCalls& callsToUse);

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor (Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu (Steinberg::IPlugView* view,
                                                                const Steinberg::Vst::ParamID* id) override;

    /** The flags of every restartComponent, in order. */
    std::vector<Steinberg::int32> restarts() const;

    /** What the host does inside each restartComponent once it has noted it, holding its lock, on its user-interface
        thread (a host reading every value again, say); nothing when empty. Set before the plug-in may restart. */
    std::function<void (Steinberg::int32 flags)> whileRestarting;

private:
    BareHostCalls& calls;
    mutable std::mutex restartsLock;
    std::vector<Steinberg::int32> restartFlags; // under restartsLock
};
} // namespace torvikhost
