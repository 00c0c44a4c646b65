#pragma once

#include "platform/FiniteHostValue.h"
#include "boundary/GatedAttributeList.h"
#include "boundary/GatedComponentHandler.h"
#include "boundary/GatedPeer.h"
#include "boundary/GatedHostApplication.h"
#include "boundary/GatedMessage.h"
#include "boundary/GatedStream.h"
#include "boundary/MessageGate.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <optional>

namespace sorvane::boundary
{
/** The edit controller as the host sees it: each of the host's calls into it that reaches the plug-in's message-thread
    state holds the message gate (MessageGate::HostCall). Those that change the plug-in (a value, a state, a message,
    a unit's program) then, once the gate is let go of, let the host hear what the plug-in queued
    (ControllerHostCalls::hostCallEnded(), which tells only on the host's user-interface thread and only while no
    editor is in the host's run loop: DeferredHostCalls). A call made from inside another gated call (the host calling
    back, the plug-in calling itself) leaves the telling to the outer one: the host hears nothing while the gate is
    held.

    A value the host hands in is made finite first (finiteNormalised): a NaN set is refused, leaving the value as it
    was, and a NaN's text is refused; anything outside 0..1 is limited to it.

    Ungated: createView, which waits for the framework's message thread under its message-manager lock, which a turn
    of the plug-in's loop may hold, so that taking the gate first would wait for that turn in a circle (the base deals
    with it); and the counting and querying of the object, which touch no message-thread state.

    A value the host sets supersedes every older one of the plug-in's still on its way to the host
    (ControllerHostCalls::hostSetValue), before the base's copy changes.

    Base is the framework's edit controller, which befriends this class for its queue of what it tells the host,
    `hostCalls` (a ControllerHostCalls: hostCallEnded(), which may tell the host what is queued and is called on the
    host's thread with the gate open, and hostSetValue()). The framework makes the controller through this class
    alone. */
template <typename Base, typename PeerObject>
class GatedController final : public Base
{
public:
    using Base::Base;
    GatedController() = default;

    /** As the framework's factory makes it: the host's application enters wrapped (GatedHostApplication). */
    explicit GatedController (Steinberg::Vst::IHostApplication* application)
        : Base (GatedHostApplication::wrap (application))
    {
    }

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override
    {
        const Call call { *this };
        return Base::initialize (GatedHostApplication::wrap (context));
    }

    Steinberg::tresult PLUGIN_API terminate() override { const Call call { *this }; return Base::terminate(); }

    // IEditController
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override
    {
        const Call call { *this, Call::tells };
        return Base::setComponentState (GatedStream::wrap (state));
    }

    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override
    {
        const Call call { *this, Call::tells };
        return Base::setState (GatedStream::wrap (state));
    }

    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override
    {
        const Call call { *this };
        return Base::getState (GatedStream::wrap (state));
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        const Call call { *this };
        return Base::getParameterCount();
    }

    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 paramIndex,
                                                    Steinberg::Vst::ParameterInfo& info) override
    {
        const Call call { *this };
        return Base::getParameterInfo (paramIndex, info);
    }

    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id,
                                                         Steinberg::Vst::ParamValue valueNormalized,
                                                         Steinberg::Vst::String128 string) override
    {
        const Call call { *this };
        if (std::isnan (valueNormalized))
            return Steinberg::kResultFalse;
        return Base::getParamStringByValue (id, platform::finiteNormalised (valueNormalized, 0.0), string);
    }

    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID id,
                                                         Steinberg::Vst::TChar* string,
                                                         Steinberg::Vst::ParamValue& valueNormalized) override
    {
        const Call call { *this };
        return Base::getParamValueByString (id, string, valueNormalized);
    }

    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID id,
                                                                  Steinberg::Vst::ParamValue valueNormalized) override
    {
        const Call call { *this };
        return Base::normalizedParamToPlain (id, platform::finiteNormalised (valueNormalized, 0.0));
    }

    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID id,
                                                                  Steinberg::Vst::ParamValue plainValue) override
    {
        const Call call { *this };
        return Base::plainParamToNormalized (id, plainValue);
    }

    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override
    {
        const Call call { *this };
        return Base::getParamNormalized (id);
    }

    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue value) override
    {
        const Call call { *this, Call::tells };
        if (std::isnan (value))
            return Steinberg::kResultFalse;
        const auto finite = platform::finiteNormalised (value, 0.0);
        Base::hostCalls.hostSetValue (id, finite);
        return Base::setParamNormalized (id, finite);
    }

    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override
    {
        const Call call { *this };
        return Base::setComponentHandler (GatedComponentHandler::wrap (handler));
    }

    // IEditController2
    Steinberg::tresult PLUGIN_API setKnobMode (Steinberg::Vst::KnobMode mode) override
    {
        const Call call { *this };
        return Base::setKnobMode (mode);
    }

    Steinberg::tresult PLUGIN_API openHelp (Steinberg::TBool onlyCheck) override
    {
        const Call call { *this };
        return Base::openHelp (onlyCheck);
    }

    Steinberg::tresult PLUGIN_API openAboutBox (Steinberg::TBool onlyCheck) override
    {
        const Call call { *this };
        return Base::openAboutBox (onlyCheck);
    }

    // IConnectionPoint
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override
    {
        const Call call { *this, Call::tells };
        return peer.connect (other, [this] (auto* gated) { return Base::connect (gated); });
    }

    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override
    {
        const Call call { *this };
        return Base::disconnect (peer.find (other));
    }

    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
    {
        const Call call { *this, Call::tells };
        return Base::notify (GatedMessage::wrap (message));
    }

    // IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment (Steinberg::int32 busIndex,
                                                               Steinberg::int16 channel,
                                                               Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                               Steinberg::Vst::ParamID& id) override
    {
        const Call call { *this };
        return Base::getMidiControllerAssignment (busIndex, channel, midiControllerNumber, id);
    }

    // IUnitInfo
    Steinberg::int32 PLUGIN_API getUnitCount() override { const Call call { *this }; return Base::getUnitCount(); }

    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override
    {
        const Call call { *this };
        return Base::getUnitInfo (unitIndex, info);
    }

    Steinberg::int32 PLUGIN_API getProgramListCount() override
    {
        const Call call { *this };
        return Base::getProgramListCount();
    }

    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex,
                                                      Steinberg::Vst::ProgramListInfo& info) override
    {
        const Call call { *this };
        return Base::getProgramListInfo (listIndex, info);
    }

    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId,
                                                  Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override
    {
        const Call call { *this };
        return Base::getProgramName (listId, programIndex, name);
    }

    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID listId,
                                                  Steinberg::int32 programIndex,
                                                  Steinberg::Vst::CString attributeId,
                                                  Steinberg::Vst::String128 attributeValue) override
    {
        const Call call { *this };
        return Base::getProgramInfo (listId, programIndex, attributeId, attributeValue);
    }

    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID listId,
                                                        Steinberg::int32 programIndex) override
    {
        const Call call { *this };
        return Base::hasProgramPitchNames (listId, programIndex);
    }

    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex,
                                                       Steinberg::int16 midiPitch,
                                                       Steinberg::Vst::String128 name) override
    {
        const Call call { *this };
        return Base::getProgramPitchName (listId, programIndex, midiPitch, name);
    }

    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override
    {
        const Call call { *this };
        return Base::getSelectedUnit();
    }

    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID unitId) override
    {
        const Call call { *this, Call::tells };
        return Base::selectUnit (unitId);
    }

    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type,
                                                Steinberg::Vst::BusDirection dir,
                                                Steinberg::int32 busIndex,
                                                Steinberg::int32 channel,
                                                Steinberg::Vst::UnitID& unitId) override
    {
        const Call call { *this };
        return Base::getUnitByBus (type, dir, busIndex, channel, unitId);
    }

    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 listOrUnitId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::IBStream* data) override
    {
        const Call call { *this, Call::tells };
        return Base::setUnitProgramData (listOrUnitId, programIndex, GatedStream::wrap (data));
    }

    // ChannelContext::IInfoListener
    Steinberg::tresult PLUGIN_API setChannelContextInfos (Steinberg::Vst::IAttributeList* list) override
    {
        const Call call { *this };
        return Base::setChannelContextInfos (GatedAttributeList::wrap (list));
    }

private:
    GatedPeer<PeerObject> peer;

    /*  One of the host's calls: holds the gate for its length. One that changes the plug-in (`tells`) then, unless
        this thread still holds the gate (the call was made from inside another), lets the host hear what was queued,
        with the gate open (Base::hostCalls.hostCallEnded() decides whether this thread and moment may tell it). A
        query or a save never tells: a host may make one from inside its handling of the plug-in's calls, or on a
        worker while it holds a lock of its own. */
    class Call
    {
    public:
        static constexpr bool tells = true;

        explicit Call (GatedController& controllerIn, bool tellsIn = false)
            : controller (controllerIn), telling (tellsIn)
        {
            gate.emplace();
        }

        ~Call()
        {
            gate.reset();
            if (telling && ! MessageGate::isHeldByThisThread())
                controller.Base::hostCalls.hostCallEnded();
        }

        Call (const Call&) = delete;
        Call& operator= (const Call&) = delete;

    private:
        GatedController& controller;
        const bool telling;
        std::optional<MessageGate::HostCall> gate;
    };
};
} // namespace sorvane::boundary
