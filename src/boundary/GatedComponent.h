#pragma once

#include "boundary/GatedPeer.h"
#include "boundary/GatedHostApplication.h"
#include "boundary/GatedMessage.h"
#include "boundary/GatedStream.h"
#include "boundary/MessageGate.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <utility>

namespace sorvane::boundary
{
/** The component as the host sees it: each of the host's calls into it that reaches the plug-in's message-thread
    state (setting up and tearing down, the buses and their arrangements, the state, activation, the messages from the
    controller, the units and programs) holds the message gate (MessageGate::HostCall) for its length.

    Ungated: process() and setProcessing(), on the audio thread, which must never wait for the message thread; and the
    latency, tail, sample size, controller class, I/O mode, routing and context requirements, which answer constants or
    read what the audio thread may read too; the counting and querying of the object, which touch no message-thread
    state.

    Base is the framework's component, with `controllerToTell()`, the controller it installed its processor in (a
    counted pointer, or null), which has `void hostCallEnded()` (GatedController's Base); the framework makes the
    component through this class alone. */
template <typename Base, typename PeerObject>
class GatedComponent final : public Base
{
public:
    using Base::Base;
    GatedComponent() = default;

    /** As the framework's factory makes it: the host's application enters wrapped (GatedHostApplication). */
    explicit GatedComponent (Steinberg::Vst::IHostApplication* application)
        : Base (GatedHostApplication::wrap (application))
    {
    }

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override
    {
        const MessageGate::HostCall gate;
        return Base::initialize (GatedHostApplication::wrap (context));
    }

    Steinberg::tresult PLUGIN_API terminate() override { const MessageGate::HostCall gate; return Base::terminate(); }

    // IConnectionPoint
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override
    {
        const MessageGate::HostCall gate;
        return peer.connect (other, [this] (auto* gated) { return Base::connect (gated); });
    }

    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override
    {
        const MessageGate::HostCall gate;
        return Base::disconnect (peer.find (other));
    }

    // The controller's message may install the processor in it (ProcessorArrival): the controller then tells the host
    // what that changed at the end of this call, as at the end of one of its own that change it, with the gate open.
    // Not from inside another of the host's calls (the outer one tells), nor from inside the host's handling of a call
    // of the plug-in's (a host handing the message on at once, inside the controller's connect, which tells at its
    // end).
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
    {
        Steinberg::tresult result = Steinberg::kResultFalse;
        decltype (std::declval<Base&>().controllerToTell()) controller {};
        {
            const MessageGate::HostCall gate;
            result = Base::notify (GatedMessage::wrap (message));
            controller = Base::controllerToTell();
        }
        if (controller != nullptr && ! MessageGate::isHeldByThisThread() && ! MessageGate::isOutsideHere())
            controller->hostCallEnded();
        return result;
    }

    // IComponent
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override
    {
        const MessageGate::HostCall gate;
        return Base::getBusCount (type, dir);
    }

    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type,
                                              Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index,
                                              Steinberg::Vst::BusInfo& bus) override
    {
        const MessageGate::HostCall gate;
        return Base::getBusInfo (type, dir, index, bus);
    }

    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type,
                                               Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 index,
                                               Steinberg::TBool state) override
    {
        const MessageGate::HostCall gate;
        return Base::activateBus (type, dir, index, state);
    }

    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override
    {
        const MessageGate::HostCall gate;
        return Base::setActive (state);
    }

    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override
    {
        const MessageGate::HostCall gate;
        return Base::setState (GatedStream::wrap (state));
    }

    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override
    {
        const MessageGate::HostCall gate;
        return Base::getState (GatedStream::wrap (state));
    }

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs,
                                                      Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs,
                                                      Steinberg::int32 numOuts) override
    {
        const MessageGate::HostCall gate;
        return Base::setBusArrangements (inputs, numIns, outputs, numOuts);
    }

    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir,
                                                     Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arr) override
    {
        const MessageGate::HostCall gate;
        return Base::getBusArrangement (dir, index, arr);
    }

    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override
    {
        const MessageGate::HostCall gate;
        return Base::setupProcessing (setup);
    }

    // IUnitInfo
    Steinberg::int32 PLUGIN_API getUnitCount() override
    {
        const MessageGate::HostCall gate;
        return Base::getUnitCount();
    }

    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override
    {
        const MessageGate::HostCall gate;
        return Base::getUnitInfo (unitIndex, info);
    }

    Steinberg::int32 PLUGIN_API getProgramListCount() override
    {
        const MessageGate::HostCall gate;
        return Base::getProgramListCount();
    }

    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex,
                                                      Steinberg::Vst::ProgramListInfo& info) override
    {
        const MessageGate::HostCall gate;
        return Base::getProgramListInfo (listIndex, info);
    }

    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId,
                                                  Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override
    {
        const MessageGate::HostCall gate;
        return Base::getProgramName (listId, programIndex, name);
    }

    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID listId,
                                                  Steinberg::int32 programIndex,
                                                  Steinberg::Vst::CString attributeId,
                                                  Steinberg::Vst::String128 attributeValue) override
    {
        const MessageGate::HostCall gate;
        return Base::getProgramInfo (listId, programIndex, attributeId, attributeValue);
    }

    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID listId,
                                                        Steinberg::int32 programIndex) override
    {
        const MessageGate::HostCall gate;
        return Base::hasProgramPitchNames (listId, programIndex);
    }

    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex,
                                                       Steinberg::int16 midiPitch,
                                                       Steinberg::Vst::String128 name) override
    {
        const MessageGate::HostCall gate;
        return Base::getProgramPitchName (listId, programIndex, midiPitch, name);
    }

    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override
    {
        const MessageGate::HostCall gate;
        return Base::getSelectedUnit();
    }

    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID unitId) override
    {
        const MessageGate::HostCall gate;
        return Base::selectUnit (unitId);
    }

    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type,
                                                Steinberg::Vst::BusDirection dir,
                                                Steinberg::int32 busIndex,
                                                Steinberg::int32 channel,
                                                Steinberg::Vst::UnitID& unitId) override
    {
        const MessageGate::HostCall gate;
        return Base::getUnitByBus (type, dir, busIndex, channel, unitId);
    }

    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 listOrUnitId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::IBStream* data) override
    {
        const MessageGate::HostCall gate;
        return Base::setUnitProgramData (listOrUnitId, programIndex, GatedStream::wrap (data));
    }

private:
    GatedPeer<PeerObject> peer;
};
} // namespace sorvane::boundary
