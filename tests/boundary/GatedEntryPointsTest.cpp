// The host's calls into the edit controller, the component and the editor's view: which hold the message gate and
// which do not, each forwarded whole to the framework's class, every object of the host's in it as our proxy of that
// object; the controller telling the host what was queued once the gate is let go of, never from inside another gated
// call, at the end of its own calls that change it and of the component's notify (the message that may install the
// processor in it); and the peer, known again at disconnect, letting through only the plug-in's own object.

#include "boundary/FakeHostObjects.h"
#include "boundary/GatedComponent.h"
#include "boundary/GatedController.h"
#include "boundary/GatedHostObject.h"
#include "boundary/GatedView.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using sorvane::boundary::GatedComponent;
using sorvane::boundary::GatedController;
using sorvane::boundary::GatedHostObject;
using sorvane::boundary::GatedView;
using sorvane::boundary::MessageGate;
using torvik::testing::FakeApplication;
using torvik::testing::FakeAttributes;
using torvik::testing::FakeFrame;
using torvik::testing::FakeHandler;
using torvik::testing::FakeMessage;
using torvik::testing::FakePeer;
using torvik::testing::FakeStream;
using torvik::testing::HostSide;
using torvik::testing::controllerIid;

/** What every call into a fake answers, so that a forwarded call shows it handed the answer back. */
constexpr int answer = 7;

/** An argument expected to be our proxy of `hostObject` (the interface the host handed in), whatever the proxy's own
    address. */
struct ProxyOf
{
    FUnknown* hostObject;
};

ProxyOf proxyOf (FUnknown* hostObject)
{
    return { hostObject };
}

/** One argument as text: a number's value, the address of an object or buffer (an answer's too), or the host's object
    a proxy wraps. */
template <typename T>
std::string argumentText (const T& value)
{
    if constexpr (std::is_same_v<T, ProxyOf>)
        return "a proxy of " + argumentText (value.hostObject);
    else if constexpr (std::is_enum_v<T>)
        return std::to_string (static_cast<long long> (value));
    else if constexpr (std::is_arithmetic_v<T>)
        return std::to_string (value);
    else if constexpr (std::is_pointer_v<T>)
        return std::to_string (reinterpret_cast<std::uintptr_t> (value));
    else
        return std::to_string (reinterpret_cast<std::uintptr_t> (std::addressof (value)));
}

template <typename... Args>
std::vector<std::string> argumentTexts (const Args&... args)
{
    return { argumentText (args)... };
}

/** A call as it reached a fake: which method, whether this thread held the gate inside it, and its arguments. */
struct Reached
{
    std::string name;
    bool gateHeld;
    std::vector<std::string> arguments;
};

/** Notes every call that reaches a fake. */
class Recorder
{
public:
    std::vector<Reached> reached;
    std::function<void()> inside; // run inside every call, after it is noted
    /** The host's objects the calls are made with: an argument that is our proxy of one is noted as ProxyOf it. */
    std::vector<FUnknown*> hostObjects;

protected:
    template <typename... Args>
    int note (const char* name, const Args&... args)
    {
        reached.push_back ({ name, MessageGate::isHeldByThisThread(), { noted (args)... } });
        if (inside)
            inside();
        return answer;
    }

private:
    template <typename T>
    std::string noted (const T& value) const
    {
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<FUnknown, std::remove_pointer_t<T>>)
            for (auto* hostObject : hostObjects)
                if (GatedHostObject::isProxyOf (value, hostObject))
                    return argumentText (proxyOf (hostObject));
        return argumentText (value);
    }
};

/** An object the host reaches through `Interfaces`, counted and queried. */
template <typename... Interfaces>
class FakeObject : public Recorder, public Interfaces...
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return note (__func__, obj); }
    uint32 PLUGIN_API addRef() override { return note (__func__); }
    uint32 PLUGIN_API release() override { return note (__func__); }
};

/** What the controller and the component both answer: set up and torn down, connected to each other, and asked for
    their units and programs. */
template <typename... Interfaces>
class FakePlugInObject : public FakeObject<IConnectionPoint, IUnitInfo, Interfaces...>
{
protected:
    using FakeObject<IConnectionPoint, IUnitInfo, Interfaces...>::note;

public:
    tresult PLUGIN_API initialize (FUnknown* context) override { return note (__func__, context); }
    tresult PLUGIN_API terminate() override { return note (__func__); }

    // Held from connect until disconnect names it, as the framework's classes hold their peer.
    IPtr<IConnectionPoint> connectedTo;
    IConnectionPoint* disconnectedWith = nullptr;

    tresult PLUGIN_API connect (IConnectionPoint* other) override
    {
        connectedTo = other;
        return note (__func__, other);
    }

    tresult PLUGIN_API disconnect (IConnectionPoint* other) override
    {
        disconnectedWith = other;
        if (other != nullptr && other == connectedTo.get())
            connectedTo = nullptr;
        return note (__func__, other);
    }

    tresult PLUGIN_API notify (IMessage* message) override { return note (__func__, message); }

    int32 PLUGIN_API getUnitCount() override { return note (__func__); }
    tresult PLUGIN_API getUnitInfo (int32 unitIndex, UnitInfo& info) override { return note (__func__, unitIndex, info); }
    int32 PLUGIN_API getProgramListCount() override { return note (__func__); }
    tresult PLUGIN_API getProgramListInfo (int32 listIndex, ProgramListInfo& info) override { return note (__func__, listIndex, info); }
    tresult PLUGIN_API getProgramName (ProgramListID listId, int32 programIndex, String128 name) override { return note (__func__, listId, programIndex, name); }
    tresult PLUGIN_API getProgramInfo (ProgramListID listId, int32 programIndex, Vst::CString attributeId, String128 attributeValue) override { return note (__func__, listId, programIndex, attributeId, attributeValue); }
    tresult PLUGIN_API hasProgramPitchNames (ProgramListID listId, int32 programIndex) override { return note (__func__, listId, programIndex); }
    tresult PLUGIN_API getProgramPitchName (ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) override { return note (__func__, listId, programIndex, midiPitch, name); }
    UnitID PLUGIN_API getSelectedUnit() override { return note (__func__); }
    tresult PLUGIN_API selectUnit (UnitID unitId) override { return note (__func__, unitId); }
    tresult PLUGIN_API getUnitByBus (MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) override { return note (__func__, type, dir, busIndex, channel, &unitId); }
    tresult PLUGIN_API setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data) override { return note (__func__, listOrUnitId, programIndex, data); }
};

/** The framework's edit controller, as far as the host reaches it. */
class FakeController : public FakePlugInObject<IEditController, IEditController2, IMidiMapping, ChannelContext::IInfoListener>
{
public:
    /** The framework's queue of what the controller tells the host, as far as the gated controller reaches it. */
    struct HostCalls
    {
        int flushes = 0;
        bool gateHeldInFlush = false;
        std::vector<std::pair<ParamID, ParamValue>> setByHost;

        void hostCallEnded()
        {
            ++flushes;
            gateHeldInFlush = gateHeldInFlush || MessageGate::isHeldByThisThread();
        }

        void hostSetValue (ParamID id, ParamValue value) { setByHost.emplace_back (id, value); }
    } hostCalls;

    void hostCallEnded() { hostCalls.hostCallEnded(); }

    tresult PLUGIN_API setComponentState (IBStream* state) override { return note (__func__, state); }
    tresult PLUGIN_API setState (IBStream* state) override { return note (__func__, state); }
    tresult PLUGIN_API getState (IBStream* state) override { return note (__func__, state); }
    int32 PLUGIN_API getParameterCount() override { return note (__func__); }
    tresult PLUGIN_API getParameterInfo (int32 paramIndex, ParameterInfo& info) override { return note (__func__, paramIndex, info); }
    tresult PLUGIN_API getParamStringByValue (ParamID id, ParamValue valueNormalized, String128 string) override { return note (__func__, id, valueNormalized, string); }
    tresult PLUGIN_API getParamValueByString (ParamID id, TChar* string, ParamValue& valueNormalized) override { return note (__func__, id, string, &valueNormalized); }
    ParamValue PLUGIN_API normalizedParamToPlain (ParamID id, ParamValue valueNormalized) override { return note (__func__, id, valueNormalized); }
    ParamValue PLUGIN_API plainParamToNormalized (ParamID id, ParamValue plainValue) override { return note (__func__, id, plainValue); }
    ParamValue PLUGIN_API getParamNormalized (ParamID id) override { return note (__func__, id); }
    tresult PLUGIN_API setParamNormalized (ParamID id, ParamValue value) override { return note (__func__, id, value); }
    tresult PLUGIN_API setComponentHandler (IComponentHandler* handler) override { return note (__func__, handler); }
    IPlugView* PLUGIN_API createView (FIDString name) override { note (__func__, name); return nullptr; }

    tresult PLUGIN_API setKnobMode (KnobMode mode) override { return note (__func__, mode); }
    tresult PLUGIN_API openHelp (TBool onlyCheck) override { return note (__func__, onlyCheck); }
    tresult PLUGIN_API openAboutBox (TBool onlyCheck) override { return note (__func__, onlyCheck); }

    tresult PLUGIN_API getMidiControllerAssignment (int32 busIndex, int16 channel, CtrlNumber midiControllerNumber, ParamID& id) override { return note (__func__, busIndex, channel, midiControllerNumber, &id); }

    tresult PLUGIN_API setChannelContextInfos (IAttributeList* list) override { return note (__func__, list); }
};

/** The framework's component, as far as the host reaches it. */
class FakeComponent : public FakePlugInObject<IComponent, IAudioProcessor, IProcessContextRequirements>
{
public:
    FakeController* toTell = nullptr; // the controller the component installed its processor in, if any
    FakeController* controllerToTell() const { return toTell; }

    tresult PLUGIN_API getControllerClassId (TUID classId) override { return note (__func__, classId); }
    tresult PLUGIN_API setIoMode (IoMode mode) override { return note (__func__, mode); }
    int32 PLUGIN_API getBusCount (MediaType type, BusDirection dir) override { return note (__func__, type, dir); }
    tresult PLUGIN_API getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus) override { return note (__func__, type, dir, index, bus); }
    tresult PLUGIN_API getRoutingInfo (RoutingInfo& inInfo, RoutingInfo& outInfo) override { return note (__func__, inInfo, outInfo); }
    tresult PLUGIN_API activateBus (MediaType type, BusDirection dir, int32 index, TBool state) override { return note (__func__, type, dir, index, state); }
    tresult PLUGIN_API setActive (TBool state) override { return note (__func__, state); }
    tresult PLUGIN_API setState (IBStream* state) override { return note (__func__, state); }
    tresult PLUGIN_API getState (IBStream* state) override { return note (__func__, state); }

    tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override { return note (__func__, inputs, numIns, outputs, numOuts); }
    tresult PLUGIN_API getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arr) override { return note (__func__, dir, index, &arr); }
    tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override { return note (__func__, symbolicSampleSize); }
    uint32 PLUGIN_API getLatencySamples() override { return note (__func__); }
    tresult PLUGIN_API setupProcessing (ProcessSetup& setup) override { return note (__func__, setup); }
    tresult PLUGIN_API setProcessing (TBool state) override { return note (__func__, state); }
    tresult PLUGIN_API process (ProcessData& data) override { return note (__func__, data); }
    uint32 PLUGIN_API getTailSamples() override { return note (__func__); }

    uint32 PLUGIN_API getProcessContextRequirements() override { return note (__func__); }
};

/** The framework's view of the editor, as far as the host reaches it. */
class FakeView : public FakeObject<IPlugView, IPlugViewContentScaleSupport>
{
public:
    tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override { return note (__func__, type); }
    tresult PLUGIN_API attached (void* parent, FIDString type) override { return note (__func__, parent, type); }
    tresult PLUGIN_API removed() override { return note (__func__); }
    tresult PLUGIN_API onWheel (float distance) override { return note (__func__, distance); }
    tresult PLUGIN_API onKeyDown (char16 key, int16 keyCode, int16 modifiers) override { return note (__func__, key, keyCode, modifiers); }
    tresult PLUGIN_API onKeyUp (char16 key, int16 keyCode, int16 modifiers) override { return note (__func__, key, keyCode, modifiers); }
    tresult PLUGIN_API getSize (ViewRect* size) override { return note (__func__, size); }
    tresult PLUGIN_API onSize (ViewRect* newSize) override { return note (__func__, newSize); }
    tresult PLUGIN_API onFocus (TBool state) override { return note (__func__, state); }
    tresult PLUGIN_API setFrame (IPlugFrame* frame) override { return note (__func__, frame); }
    tresult PLUGIN_API canResize() override { return note (__func__); }
    tresult PLUGIN_API checkSizeConstraint (ViewRect* rect) override { return note (__func__, rect); }

    tresult PLUGIN_API setContentScaleFactor (IPlugViewContentScaleSupport::ScaleFactor factor) override { return note (__func__, factor); }
};

/** The host's objects a call may be made with, each a fake that counts and notes what reaches it, handed in through
    the interface the host passes. */
struct HostObjects
{
    FakeApplication application;
    FakeHandler handler { true, true };
    FakePeer peer;
    FakeMessage message;
    FakeAttributes list;
    FakeStream stream { true };
    FakeFrame frame { true };

    FUnknown* context() { return static_cast<IHostApplication*> (&application); }
    IComponentHandler* componentHandler() { return &handler; }
    IConnectionPoint* connectionPoint() { return &peer; }
    IMessage* hostMessage() { return &message; }
    IAttributeList* attributeList() { return &list; }
    IBStream* state() { return &stream; }
    IPlugFrame* plugFrame() { return &frame; }

    std::vector<FUnknown*> handedIn()
    {
        return { context(), componentHandler(), connectionPoint(), hostMessage(), attributeList(), state(), plugFrame() };
    }

    /** Every fake, the parts the host lends through them included. */
    std::vector<HostSide*> sides()
    {
        return { &application, &handler, &peer, &peer.controller, &message, &message.attributes, &list, &stream, &frame };
    }

    std::vector<int> counts()
    {
        std::vector<int> all;
        for (auto* side : sides())
            all.push_back (side->count.load());
        return all;
    }
};

/** Once the gated object is gone, every count of the host's objects is where it was (nothing of theirs is held), and
    each was reached with the gate open. */
void expectGivenBackWithTheGateOpen (HostObjects& hosts, const std::vector<int>& countsBefore)
{
    EXPECT_EQ (hosts.counts(), countsBefore) << "a count of the host's objects was not given back";
    for (auto* side : hosts.sides())
        for (const auto& reach : side->seen())
            EXPECT_FALSE (reach.gateHeld) << reach.what << " reached the host with the gate held";
}

/** What a call handed back, and the arguments it was made with, as the fake notes them. */
struct Made
{
    double result;
    std::vector<std::string> arguments;
};

template <typename Result, typename... Args>
Made made (Result result, const Args&... args)
{
    if constexpr (std::is_pointer_v<Result>)
        return { result == nullptr ? 0.0 : 1.0, argumentTexts (args...) };
    else
        return { static_cast<double> (result), argumentTexts (args...) };
}

/** One of the host's ways in, made through the fake's own interfaces, as the host makes it; same-typed arguments
    differ, so that one forwarded in the wrong place shows. */
template <typename Fake>
struct EntryPoint
{
    const char* name;
    bool gated;
    std::function<Made (Fake&, HostObjects&)> call;
};

template <typename Fake>
std::vector<EntryPoint<Fake>> withUnitInfo (std::vector<EntryPoint<Fake>> entryPoints)
{
    const std::vector<EntryPoint<Fake>> units {
        { "getUnitCount", true, [] (Fake& f, HostObjects&) { return made (f.getUnitCount()); } },
        { "getUnitInfo", true, [] (Fake& f, HostObjects&) { UnitInfo info {}; return made (f.getUnitInfo (3, info), 3, info); } },
        { "getProgramListCount", true, [] (Fake& f, HostObjects&) { return made (f.getProgramListCount()); } },
        { "getProgramListInfo", true, [] (Fake& f, HostObjects&) { ProgramListInfo info {}; return made (f.getProgramListInfo (4, info), 4, info); } },
        { "getProgramName", true, [] (Fake& f, HostObjects&) { String128 name {}; return made (f.getProgramName (5, 6, name), 5, 6, name); } },
        { "getProgramInfo", true, [] (Fake& f, HostObjects&) { const Vst::CString id = "name"; String128 value {}; return made (f.getProgramInfo (5, 6, id, value), 5, 6, id, value); } },
        { "hasProgramPitchNames", true, [] (Fake& f, HostObjects&) { return made (f.hasProgramPitchNames (5, 6), 5, 6); } },
        { "getProgramPitchName", true, [] (Fake& f, HostObjects&) { String128 name {}; return made (f.getProgramPitchName (5, 6, 60, name), 5, 6, 60, name); } },
        { "getSelectedUnit", true, [] (Fake& f, HostObjects&) { return made (f.getSelectedUnit()); } },
        { "selectUnit", true, [] (Fake& f, HostObjects&) { return made (f.selectUnit (2), 2); } },
        { "getUnitByBus", true, [] (Fake& f, HostObjects&) { UnitID unit {}; return made (f.getUnitByBus (kAudio, kOutput, 3, 4, unit), kAudio, kOutput, 3, 4, &unit); } },
        { "setUnitProgramData", true, [] (Fake& f, HostObjects& h) { return made (f.setUnitProgramData (5, 6, h.state()), 5, 6, proxyOf (h.state())); } },
    };
    entryPoints.insert (entryPoints.end(), units.begin(), units.end());
    return entryPoints;
}

template <typename Fake>
std::vector<EntryPoint<Fake>> counting()
{
    return {
        { "queryInterface", false, [] (Fake& f, HostObjects&) { void* obj = nullptr; return made (f.queryInterface (nullptr, &obj), &obj); } },
        { "addRef", false, [] (Fake& f, HostObjects&) { return made (f.addRef()); } },
        { "release", false, [] (Fake& f, HostObjects&) { return made (f.release()); } },
    };
}

template <typename Fake>
std::vector<EntryPoint<Fake>> joined (std::vector<EntryPoint<Fake>> a, const std::vector<EntryPoint<Fake>>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

const std::vector<EntryPoint<FakeController>> controllerEntryPoints = joined (withUnitInfo<FakeController> ({
    { "initialize", true, [] (FakeController& c, HostObjects& h) { return made (c.initialize (h.context()), proxyOf (h.context())); } },
    { "terminate", true, [] (FakeController& c, HostObjects&) { return made (c.terminate()); } },
    { "setComponentState", true, [] (FakeController& c, HostObjects& h) { return made (c.setComponentState (h.state()), proxyOf (h.state())); } },
    { "setState", true, [] (FakeController& c, HostObjects& h) { return made (c.setState (h.state()), proxyOf (h.state())); } },
    { "getState", true, [] (FakeController& c, HostObjects& h) { return made (c.getState (h.state()), proxyOf (h.state())); } },
    { "getParameterCount", true, [] (FakeController& c, HostObjects&) { return made (c.getParameterCount()); } },
    { "getParameterInfo", true, [] (FakeController& c, HostObjects&) { ParameterInfo info {}; return made (c.getParameterInfo (3, info), 3, info); } },
    { "getParamStringByValue", true, [] (FakeController& c, HostObjects&) { String128 text {}; return made (c.getParamStringByValue (9u, 0.25, text), 9u, 0.25, text); } },
    { "getParamValueByString", true, [] (FakeController& c, HostObjects&) { TChar text[] = u"0.5"; ParamValue value {}; return made (c.getParamValueByString (9u, text, value), 9u, text, &value); } },
    { "normalizedParamToPlain", true, [] (FakeController& c, HostObjects&) { return made (c.normalizedParamToPlain (9u, 0.25), 9u, 0.25); } },
    { "plainParamToNormalized", true, [] (FakeController& c, HostObjects&) { return made (c.plainParamToNormalized (9u, 440.0), 9u, 440.0); } },
    { "getParamNormalized", true, [] (FakeController& c, HostObjects&) { return made (c.getParamNormalized (9u), 9u); } },
    { "setParamNormalized", true, [] (FakeController& c, HostObjects&) { return made (c.setParamNormalized (9u, 0.75), 9u, 0.75); } },
    { "setComponentHandler", true, [] (FakeController& c, HostObjects& h) { return made (c.setComponentHandler (h.componentHandler()), proxyOf (h.componentHandler())); } },
    { "setKnobMode", true, [] (FakeController& c, HostObjects&) { return made (c.setKnobMode (kLinearMode), kLinearMode); } },
    { "openHelp", true, [] (FakeController& c, HostObjects&) { return made (c.openHelp (1), 1); } },
    { "openAboutBox", true, [] (FakeController& c, HostObjects&) { return made (c.openAboutBox (1), 1); } },
    { "connect", true, [] (FakeController& c, HostObjects& h) { return made (c.connect (h.connectionPoint()), proxyOf (h.connectionPoint())); } },
    // Never connected: the host's own object passes as it is.
    { "disconnect", true, [] (FakeController& c, HostObjects& h) { return made (c.disconnect (h.connectionPoint()), h.connectionPoint()); } },
    { "notify", true, [] (FakeController& c, HostObjects& h) { return made (c.notify (h.hostMessage()), proxyOf (h.hostMessage())); } },
    { "getMidiControllerAssignment", true, [] (FakeController& c, HostObjects&) { ParamID id {}; return made (c.getMidiControllerAssignment (0, 2, 74, id), 0, 2, 74, &id); } },
    { "setChannelContextInfos", true, [] (FakeController& c, HostObjects& h) { return made (c.setChannelContextInfos (h.attributeList()), proxyOf (h.attributeList())); } },
    { "createView", false, [] (FakeController& c, HostObjects&) { return made (c.createView (ViewType::kEditor), ViewType::kEditor); } },
}), counting<FakeController>());

const std::vector<EntryPoint<FakeComponent>> componentEntryPoints = joined (withUnitInfo<FakeComponent> ({
    { "initialize", true, [] (FakeComponent& c, HostObjects& h) { return made (c.initialize (h.context()), proxyOf (h.context())); } },
    { "terminate", true, [] (FakeComponent& c, HostObjects&) { return made (c.terminate()); } },
    { "connect", true, [] (FakeComponent& c, HostObjects& h) { return made (c.connect (h.connectionPoint()), proxyOf (h.connectionPoint())); } },
    // Never connected: the host's own object passes as it is.
    { "disconnect", true, [] (FakeComponent& c, HostObjects& h) { return made (c.disconnect (h.connectionPoint()), h.connectionPoint()); } },
    { "notify", true, [] (FakeComponent& c, HostObjects& h) { return made (c.notify (h.hostMessage()), proxyOf (h.hostMessage())); } },
    { "getBusCount", true, [] (FakeComponent& c, HostObjects&) { return made (c.getBusCount (kAudio, kOutput), kAudio, kOutput); } },
    { "getBusInfo", true, [] (FakeComponent& c, HostObjects&) { BusInfo bus {}; return made (c.getBusInfo (kEvent, kInput, 2, bus), kEvent, kInput, 2, bus); } },
    { "activateBus", true, [] (FakeComponent& c, HostObjects&) { return made (c.activateBus (kEvent, kInput, 2, 1), kEvent, kInput, 2, 1); } },
    { "setActive", true, [] (FakeComponent& c, HostObjects&) { return made (c.setActive (1), 1); } },
    { "setState", true, [] (FakeComponent& c, HostObjects& h) { return made (c.setState (h.state()), proxyOf (h.state())); } },
    { "getState", true, [] (FakeComponent& c, HostObjects& h) { return made (c.getState (h.state()), proxyOf (h.state())); } },
    { "setBusArrangements", true, [] (FakeComponent& c, HostObjects&) { SpeakerArrangement ins[1] {}, outs[2] {}; return made (c.setBusArrangements (ins, 1, outs, 2), ins, 1, outs, 2); } },
    { "getBusArrangement", true, [] (FakeComponent& c, HostObjects&) { SpeakerArrangement arrangement {}; return made (c.getBusArrangement (kOutput, 2, arrangement), kOutput, 2, &arrangement); } },
    { "setupProcessing", true, [] (FakeComponent& c, HostObjects&) { ProcessSetup setup {}; return made (c.setupProcessing (setup), setup); } },
    { "process", false, [] (FakeComponent& c, HostObjects&) { ProcessData data {}; return made (c.process (data), data); } },
    { "setProcessing", false, [] (FakeComponent& c, HostObjects&) { return made (c.setProcessing (1), 1); } },
    { "getLatencySamples", false, [] (FakeComponent& c, HostObjects&) { return made (c.getLatencySamples()); } },
    { "getTailSamples", false, [] (FakeComponent& c, HostObjects&) { return made (c.getTailSamples()); } },
    { "canProcessSampleSize", false, [] (FakeComponent& c, HostObjects&) { return made (c.canProcessSampleSize (kSample32), kSample32); } },
    { "getControllerClassId", false, [] (FakeComponent& c, HostObjects&) { TUID id {}; return made (c.getControllerClassId (id), id); } },
    { "setIoMode", false, [] (FakeComponent& c, HostObjects&) { return made (c.setIoMode (kAdvanced), kAdvanced); } },
    { "getRoutingInfo", false, [] (FakeComponent& c, HostObjects&) { RoutingInfo in {}, out {}; return made (c.getRoutingInfo (in, out), in, out); } },
    { "getProcessContextRequirements", false, [] (FakeComponent& c, HostObjects&) { return made (c.getProcessContextRequirements()); } },
}), counting<FakeComponent>());

const std::vector<EntryPoint<FakeView>> viewEntryPoints = joined<FakeView> ({
    { "isPlatformTypeSupported", true, [] (FakeView& v, HostObjects&) { return made (v.isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kPlatformTypeX11EmbedWindowID); } },
    { "onSize", true, [] (FakeView& v, HostObjects&) { ViewRect size {}; return made (v.onSize (&size), &size); } },
    { "getSize", true, [] (FakeView& v, HostObjects&) { ViewRect size {}; return made (v.getSize (&size), &size); } },
    { "canResize", true, [] (FakeView& v, HostObjects&) { return made (v.canResize()); } },
    { "checkSizeConstraint", true, [] (FakeView& v, HostObjects&) { ViewRect size {}; return made (v.checkSizeConstraint (&size), &size); } },
    { "onWheel", true, [] (FakeView& v, HostObjects&) { return made (v.onWheel (-1.5f), -1.5f); } },
    { "onKeyDown", true, [] (FakeView& v, HostObjects&) { return made (v.onKeyDown (u'k', 3, 4), u'k', 3, 4); } },
    { "onKeyUp", true, [] (FakeView& v, HostObjects&) { return made (v.onKeyUp (u'k', 3, 4), u'k', 3, 4); } },
    { "onFocus", true, [] (FakeView& v, HostObjects&) { return made (v.onFocus (1), 1); } },
    { "setFrame", true, [] (FakeView& v, HostObjects& h) { return made (v.setFrame (h.plugFrame()), proxyOf (h.plugFrame())); } },
    { "attached", false, [] (FakeView& v, HostObjects&) { int parent = 0; return made (v.attached (&parent, kPlatformTypeX11EmbedWindowID), &parent, kPlatformTypeX11EmbedWindowID); } },
    { "removed", false, [] (FakeView& v, HostObjects&) { return made (v.removed()); } },
    { "setContentScaleFactor", false, [] (FakeView& v, HostObjects&) { return made (v.setContentScaleFactor (1.5f), 1.5f); } },
}, counting<FakeView>());

/** The plug-in's own object the framework asks its peer for (the host's fake peer has it). */
struct PlugInPeer
{
    static constexpr const TUID& iid = controllerIid;
};

using GatedFakeController = GatedController<FakeController, PlugInPeer>;
using GatedFakeComponent = GatedComponent<FakeComponent, PlugInPeer>;
using GatedFakeView = GatedView<FakeView>;

/** The one call the entry point made reached the fake whole, with the gate held inside it exactly when it is gated;
    the gate is not held once it returned. */
template <typename Fake>
void expectReachedAsListed (const Fake& fake, const EntryPoint<Fake>& entryPoint, const Made& call)
{
    ASSERT_EQ (fake.reached.size(), 1u);
    EXPECT_EQ (fake.reached[0].name, entryPoint.name);
    EXPECT_EQ (fake.reached[0].gateHeld, entryPoint.gated);
    EXPECT_EQ (fake.reached[0].arguments, call.arguments);
    if (entryPoint.gated)
    {
        EXPECT_EQ (call.result, answer);
    }
    EXPECT_FALSE (MessageGate::isHeldByThisThread());
}

/** Each entry point made on a gated object of its own, with host's objects of their own: it reached the fake as
    listed (and as `alsoExpect` checks), and once the gated object is gone the host's objects have every count back. */
template <typename Gated, typename Fake, typename Expect>
void expectEachReachedAsListed (const std::vector<EntryPoint<Fake>>& entryPoints, Expect&& alsoExpect)
{
    for (const auto& entryPoint : entryPoints)
    {
        SCOPED_TRACE (entryPoint.name);
        HostObjects hosts;
        const auto countsBefore = hosts.counts();
        {
            Gated gated;
            gated.hostObjects = hosts.handedIn();
            const auto call = entryPoint.call (gated, hosts);
            expectReachedAsListed<Fake> (gated, entryPoint, call);
            alsoExpect (gated, entryPoint);
        }
        expectGivenBackWithTheGateOpen (hosts, countsBefore);
    }
}

void waitUntilTrue (const std::atomic<bool>& flag)
{
    while (! flag.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

TEST (GatedEntryPoints, TheControllersCallsHoldTheGateAndThoseThatChangeItThenTellTheHostWithItOpen)
{
    // A query or a save never tells: the host may make one from inside its handling of a call of the plug-in's (a
    // restart's values read again) or on a worker holding a lock of its own.
    const std::set<std::string> telling { "setComponentState", "setState", "setParamNormalized", "connect", "notify",
                                          "selectUnit", "setUnitProgramData" };
    const auto toldOnceWhenChanged = [&] (const FakeController& controller, const EntryPoint<FakeController>& entryPoint) {
        EXPECT_EQ (controller.hostCalls.flushes, entryPoint.gated && telling.count (entryPoint.name) != 0 ? 1 : 0);
        EXPECT_FALSE (controller.hostCalls.gateHeldInFlush);
    };
    expectEachReachedAsListed<GatedFakeController> (controllerEntryPoints, toldOnceWhenChanged);
}

TEST (GatedEntryPoints, AControllerCallInsideAnotherLeavesTheTellingToTheOuterOne)
{
    // The caller holds the gate already (the host calling back, say): nothing is told from inside, and the host's
    // objects are wrapped all the same.
    for (const auto& entryPoint : controllerEntryPoints)
    {
        if (! entryPoint.gated)
            continue;

        SCOPED_TRACE (entryPoint.name);
        HostObjects hosts;
        const auto countsBefore = hosts.counts();
        {
            GatedFakeController controller;
            controller.hostObjects = hosts.handedIn();
            {
                const MessageGate::HostCall outer;
                const auto call = entryPoint.call (controller, hosts);
                ASSERT_EQ (controller.reached.size(), 1u);
                EXPECT_TRUE (controller.reached[0].gateHeld);
                EXPECT_EQ (controller.reached[0].arguments, call.arguments);
                EXPECT_TRUE (MessageGate::isHeldByThisThread());
                EXPECT_EQ (controller.hostCalls.flushes, 0);
            }
            EXPECT_EQ (controller.hostCalls.flushes, 0);
        }
        expectGivenBackWithTheGateOpen (hosts, countsBefore);
    }

    // A gated call made from inside another: the outer one tells, once, after both.
    HostObjects hosts;
    GatedFakeController controller;
    bool nested = false;
    int flushesAfterInner = -1;
    controller.inside = [&] {
        if (std::exchange (nested, true))
            return;
        controller.getParameterCount();
        flushesAfterInner = controller.hostCalls.flushes;
    };
    controller.setComponentState (hosts.state());
    ASSERT_EQ (controller.reached.size(), 2u);
    EXPECT_EQ (controller.reached[1].name, "getParameterCount");
    EXPECT_TRUE (controller.reached[1].gateHeld);
    EXPECT_EQ (flushesAfterInner, 0);
    EXPECT_EQ (controller.hostCalls.flushes, 1);
    EXPECT_FALSE (controller.hostCalls.gateHeldInFlush);
}

TEST (GatedEntryPoints, AControllerCallWaitsForTheLoopsTurnToEnd)
{
    GatedFakeController controller;
    std::atomic<bool> turnOver { false }, calling { false }, entered { false };
    bool turnOverInside = false;
    controller.inside = [&] {
        turnOverInside = turnOver.load();
        entered = true;
    };

    std::optional<std::thread> host;
    {
        const MessageGate::LoopTurn turn;
        host.emplace ([&] {
            calling = true;
            controller.setParamNormalized (9u, 0.5);
        });
        waitUntilTrue (calling);
        // However long the turn lasts, the host's call is not inside while it does; the pause only lets it reach the
        // gate.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_FALSE (entered.load());
        turnOver = true;
    }
    host->join();

    ASSERT_EQ (controller.reached.size(), 1u);
    EXPECT_TRUE (controller.reached[0].gateHeld);
    EXPECT_TRUE (turnOverInside);
    EXPECT_EQ (controller.hostCalls.flushes, 1);
    EXPECT_FALSE (controller.hostCalls.gateHeldInFlush);
}

TEST (GatedEntryPoints, AValueTheHostSetsIsMadeFiniteAndSupersedesThePlugInsOlderOnesBeforeTheBaseHasIt)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        ParamValue value;
        std::optional<ParamValue> set; // none: refused, nothing reaches the queue or the base
    };
    const Case cases[] = { { 0.75, 0.75 }, { 1.5, 1.0 }, { -inf, 0.0 }, { inf, 1.0 }, { nan, std::nullopt } };
    for (const auto& c : cases)
    {
        GatedFakeController controller;
        std::size_t supersededBeforeTheBase = 0;
        controller.inside = [&] { supersededBeforeTheBase = controller.hostCalls.setByHost.size(); };
        controller.setParamNormalized (9u, c.value);
        ASSERT_EQ (controller.hostCalls.setByHost.size(), c.set.has_value() ? 1u : 0u) << c.value;
        ASSERT_EQ (controller.reached.size(), c.set.has_value() ? 1u : 0u) << c.value;
        if (! c.set.has_value())
            continue;
        EXPECT_EQ (controller.hostCalls.setByHost[0], std::make_pair (9u, *c.set)) << c.value;
        EXPECT_EQ (controller.reached[0].arguments, made (0, 9u, *c.set).arguments) << c.value;
        EXPECT_EQ (supersededBeforeTheBase, 1u) << c.value;
    }
}

TEST (GatedEntryPoints, TheComponentsCallsHoldTheGateButTheAudioThreadsAndConstantsDoNot)
{
    expectEachReachedAsListed<GatedFakeComponent> (componentEntryPoints,
                                                   [] (const FakeComponent&, const EntryPoint<FakeComponent>&) {});
}

TEST (GatedEntryPoints, AMessageToTheComponentHasItsControllerTellTheHostAtTheEndOfTheOutermostCallAlone)
{
    // How the message arrives: the host's own call; from inside another gated call; from inside the host's handling
    // of a call of the plug-in's to it (a host handing the controller's message on inside the controller's connect).
    enum class Around { nothing, hostCall, callOut };
    const struct
    {
        const char* name;
        Around around;
        bool withController;
        int flushes;
    } cases[] = {
        { "the host's own call", Around::nothing, true, 1 },
        { "inside another gated call", Around::hostCall, true, 0 },
        { "inside a call to the host", Around::callOut, true, 0 },
        { "no controller installed", Around::nothing, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostObjects hosts;
        FakeController controller;
        GatedFakeComponent component;
        component.toTell = c.withController ? &controller : nullptr;
        {
            std::optional<MessageGate::HostCall> outer;
            std::optional<MessageGate::Outside> callOut;
            if (c.around != Around::nothing)
                outer.emplace();
            if (c.around == Around::callOut)
                callOut.emplace();
            EXPECT_EQ (component.notify (hosts.hostMessage()), answer);
        }
        ASSERT_EQ (component.reached.size(), 1u);
        EXPECT_TRUE (component.reached[0].gateHeld);
        EXPECT_EQ (controller.hostCalls.flushes, c.flushes);
        EXPECT_FALSE (controller.hostCalls.gateHeldInFlush);
        EXPECT_FALSE (MessageGate::isOutsideHere());
    }
}

TEST (GatedEntryPoints, TheViewsCallsHoldTheGateButThoseThatMakeOrRescaleTheEditorDoNot)
{
    expectEachReachedAsListed<GatedFakeView> (viewEntryPoints, [] (const FakeView&, const EntryPoint<FakeView>&) {});
}

/** The host connects `Gated` to its peer and later disconnects it, naming its own object each time. */
template <typename Gated>
void expectDisconnectToNameTheProxyTheBaseHolds()
{
    HostObjects hosts;
    FakePeer stranger;
    const auto countsBefore = hosts.counts();
    {
        Gated gated;
        ASSERT_EQ (gated.connect (hosts.connectionPoint()), answer);
        IConnectionPoint* const held = gated.connectedTo.get();
        ASSERT_TRUE (GatedHostObject::isProxyOf (held, hosts.connectionPoint()));

        // An object the base is not connected to reaches it as it is, and the base keeps its peer.
        EXPECT_EQ (gated.disconnect (&stranger), answer);
        EXPECT_EQ (gated.disconnectedWith, static_cast<IConnectionPoint*> (&stranger));
        EXPECT_EQ (gated.connectedTo.get(), held);

        EXPECT_EQ (gated.disconnect (hosts.connectionPoint()), answer);
        EXPECT_EQ (gated.disconnectedWith, held) << "the base was not named the proxy it holds";
        EXPECT_EQ (gated.connectedTo.get(), nullptr);
        EXPECT_EQ (hosts.counts(), countsBefore) << "the peer outlived its disconnection";

        // Once the base let go of it, the host's object passes as it is.
        EXPECT_EQ (gated.disconnect (hosts.connectionPoint()), answer);
        EXPECT_EQ (gated.disconnectedWith, hosts.connectionPoint());
    }
    expectGivenBackWithTheGateOpen (hosts, countsBefore);
    EXPECT_EQ (stranger.count.load(), 1);
    EXPECT_TRUE (stranger.seen().empty()) << "an object never connected was called";
}

TEST (GatedEntryPoints, DisconnectingTheHostsPeerNamesToTheBaseTheProxyItGotAtConnect)
{
    {
        SCOPED_TRACE ("controller");
        expectDisconnectToNameTheProxyTheBaseHolds<GatedFakeController>();
    }
    {
        SCOPED_TRACE ("component");
        expectDisconnectToNameTheProxyTheBaseHolds<GatedFakeComponent>();
    }
}

/** The base, inside connect, asks the peer it got for the plug-in's own object and for another interface. */
template <typename Gated>
void expectThePeerToLetThroughOnlyThePlugInsObject()
{
    HostObjects hosts;
    const auto countsBefore = hosts.counts();
    {
        Gated gated;
        tresult passed = kResultFalse, refused = kResultOk;
        void* found = nullptr;
        void* other = reinterpret_cast<void*> (1);
        int askedForOther = -1;
        gated.inside = [&] {
            passed = gated.connectedTo->queryInterface (PlugInPeer::iid, &found);
            const int asked = hosts.peer.reached ("queryInterface");
            refused = gated.connectedTo->queryInterface (IEditController_iid, &other);
            askedForOther = hosts.peer.reached ("queryInterface") - asked;
        };
        ASSERT_EQ (gated.connect (hosts.connectionPoint()), answer);
        gated.inside = nullptr;

        EXPECT_EQ (passed, kResultOk);
        EXPECT_EQ (found, static_cast<void*> (static_cast<IContextMenuTarget*> (&hosts.peer.controller)))
            << "the host's peer did not hand over the plug-in's object as it is";
        if (found != nullptr)
            static_cast<FUnknown*> (found)->release();
        EXPECT_EQ (refused, kNoInterface);
        EXPECT_EQ (other, nullptr);
        EXPECT_EQ (askedForOther, 0) << "the host's peer was asked for an interface the proxy does not pass";
        EXPECT_EQ (hosts.peer.reached ("queryInterface"), 1);
    }
    expectGivenBackWithTheGateOpen (hosts, countsBefore);
}

TEST (GatedEntryPoints, TheConnectedPeerLetsThroughThePlugInsOwnObjectAndNothingElse)
{
    {
        SCOPED_TRACE ("controller");
        expectThePeerToLetThroughOnlyThePlugInsObject<GatedFakeController>();
    }
    {
        SCOPED_TRACE ("component");
        expectThePeerToLetThroughOnlyThePlugInsObject<GatedFakeComponent>();
    }
}
} // namespace
