/*
 * Receives what the edit controller tells the host and passes each call through the host's shared
 * calls object, whose guard is held until the callback returns. Edits are accepted without being
 * stored here; restart flags are also kept in a list and may trigger a function set by the test.
 * Requests for an editor or a context menu are turned down.
 */
#include "BareHostHandler.h"

namespace torvikhost
{
namespace vst = Steinberg::Vst;

BareHostHandler::BareHostHandler (BareHostCalls& callsToUse)
    : BareHostUnknown (vst::IComponentHandler_iid, vst::IComponentHandler2_iid, vst::IComponentHandler3_iid),
      calls (callsToUse)
{
}

Steinberg::tresult PLUGIN_API BareHostHandler::beginEdit (vst::ParamID id)
{
    const auto held = calls.enter ("beginEdit", id);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostHandler::performEdit (vst::ParamID id, vst::ParamValue value)
{
    const auto held = calls.enter ("performEdit", id, &value);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostHandler::endEdit (vst::ParamID id)
{
    const auto held = calls.enter ("endEdit", id);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostHandler::restartComponent (Steinberg::int32 flags)
{
    const auto held = calls.enter ("restartComponent");
    {
        // The list has a lock of its own, so restarts() can read it without entering the host's
        // calls.
        const std::lock_guard<std::mutex> noted (restartsLock);
        restartFlags.push_back (flags);
    }
    // Runs after restartsLock is released, so the function may call restarts() without locking
    // that non-recursive mutex twice; the host's guard is still held.
    if (whileRestarting)
        whileRestarting (flags);
    return Steinberg::kResultOk;
}

std::vector<Steinberg::int32> BareHostHandler::restarts() const
{
    const std::lock_guard<std::mutex> noted (restartsLock);
    // Returns a copy made under the lock, which later restarts do not change.
    return restartFlags;
}

Steinberg::tresult PLUGIN_API BareHostHandler::setDirty (Steinberg::TBool)
{
    const auto held = calls.enter ("setDirty");
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostHandler::requestOpenEditor (Steinberg::FIDString)
{
    const auto held = calls.enter ("requestOpenEditor");
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API BareHostHandler::startGroupEdit()
{
    const auto held = calls.enter ("startGroupEdit");
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BareHostHandler::finishGroupEdit()
{
    const auto held = calls.enter ("finishGroupEdit");
    return Steinberg::kResultOk;
}

vst::IContextMenu* PLUGIN_API BareHostHandler::createContextMenu (Steinberg::IPlugView*, const vst::ParamID*)
{
    const auto held = calls.enter ("createContextMenu");
    return nullptr;
}
} // namespace torvikhost
