#pragma once

#include "boundary/DeferredHostCalls.h"
#include "boundary/MessageGate.h"
#include "boundary/OwnLoopThread.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/vst/vstparameters.h>

namespace sorvane::boundary
{
/** The edit controller's queue of what it tells the host (DeferredHostCalls says when and why), telling it through
    the controller's component handler. A flush asked for is posted to the message thread and runs there when that
    is a thread of the host's (its run loop, with an editor shown); on the plug-in's own thread it does nothing.

    Each call to the handler holds a count of its own of it, taken under the message gate, where the controller sets
    and drops it: a terminate, a new handler or a release on another thread cannot free what a call uses. The host
    may release the controller from inside a call: a flush keeps it alive.

    Controller is the framework's edit controller (a Steinberg::Vst::EditController, which befriends this class for
    its componentHandler and audioProcessor), with getParameterObject() and its dirty flag among the restart flags
    (Controller::pluginShouldBeMarkedDirtyFlag); its processor has setParameterValue (index, value) and
    valueSetByHost (id, value). */
template <typename Controller>
class ControllerHostCalls final : public DeferredHostCalls,
                                  private juce::AsyncUpdater
{
public:
    explicit ControllerHostCalls (Controller& ownerIn) : owner (ownerIn) {}
    ~ControllerHostCalls() override { letGo(); }

    /** Lets go of the host: nothing more is told, and no posted flush runs. */
    void letGo()
    {
        cancelPendingUpdate();
        close();
    }

    /** The end of one of the host's calls that changed the plug-in (DeferredHostCalls::flushAfterHostCall), with the
        controller kept alive: the host may release it from inside a call to it. */
    void hostCallEnded()
    {
        const Steinberg::IPtr<Controller> keepAlive (&owner);
        flushAfterHostCall();
    }

    /** The plug-in changed parameter `id` (its processor's parameter `index`) to `value` on the message thread: the
        host hears it from a flush, the controller's copy following as it is told (DeferredHostCalls::performEdit). On
        the plug-in's own thread (a MIDI program change, a learnt controller, no editor shown) the host may not call
        the controller for a while: the value goes out of the processor's next process() too, as the VST3 has it. */
    void valueChanged (int index, std::uint32_t id, double value)
    {
        performEdit (id, value);
        if (OwnLoopThread::isThisThread())
            owner.audioProcessor->setParameterValue (index, (float) value);
    }

    /** The host set parameter `id` to `value`: no older value of the plug-in's reaches the host after it, neither
        from this queue (DeferredHostCalls::valueSetByHost) nor on its way out of process() (the value leaves as the
        host's: the controller's processor's valueSetByHost, once it has one). Before the controller's copy changes. */
    void hostSetValue (std::uint32_t id, double value)
    {
        valueSetByHost (id, value);
        if (owner.audioProcessor != nullptr)
            owner.audioProcessor->valueSetByHost (id, (float) value);
    }

private:
    using Handler = Steinberg::Vst::IComponentHandler;

    void flushWanted() override { triggerAsyncUpdate(); }

    void handleAsyncUpdate() override
    {
        if (OwnLoopThread::isThisThread())
            return;
        const Steinberg::IPtr<Controller> keepAlive (&owner);
        flush();
    }

    Steinberg::IPtr<Handler> handler() const
    {
        const MessageGate::HostCall gate;
        return owner.componentHandler;
    }

    void tellBegin (std::uint32_t id) override
    {
        if (auto h = handler())
            h->beginEdit (id);
    }

    void tellEnd (std::uint32_t id) override
    {
        if (auto h = handler())
            h->endEdit (id);
    }

    // Some hosts want the controller's copy to hold a value before they hear it. The copy takes the value as the host
    // hears it, and only the copy: applying it back would notify the parameter's listeners again.
    void tellPerform (std::uint32_t id, double value) override
    {
        Steinberg::IPtr<Handler> h;
        {
            const MessageGate::HostCall gate;
            if (auto* parameter = owner.getParameterObject (id))
                parameter->Steinberg::Vst::Parameter::setNormalized (value);
            h = owner.componentHandler;
        }
        if (h != nullptr)
            h->performEdit (id, value);
    }

    void tellRestart (std::int32_t flags) override
    {
        auto h = handler();
        if (h == nullptr)
            return;
        constexpr auto dirty = Controller::pluginShouldBeMarkedDirtyFlag;
        if ((flags & dirty) != 0)
            if (Steinberg::FUnknownPtr<Steinberg::Vst::IComponentHandler2> h2 { h.get() })
                h2->setDirty (true);
        h->restartComponent (flags & ~dirty);
    }

    Controller& owner;
};
} // namespace sorvane::boundary
