#pragma once

// One instance of the plug-in as the bare host holds it: its component and its controller, each step of their life
// a call of the host's own, in whatever order a test asks for.

#include "BareHostCalls.h"
#include "BareHostConnection.h"
#include "BareHostModule.h"
#include "BareHostParameterChanges.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace torvikhost
{
class BareHostFrame;
class BareHostWindow;

class BareHostInstance
{
public:
    /** Makes and initialises the component and the controller with `host`; connects their connection points when
        `connect`. `error` says what failed, if anything. */
    BareHostInstance (BareHostModule& module, Steinberg::FUnknown* host, bool connect);
    /** Closes the editor, disconnects, terminates what was not terminated (the component first) and lets go of
        everything still held. */
    ~BareHostInstance();

    BareHostInstance (const BareHostInstance&) = delete;
    BareHostInstance& operator= (const BareHostInstance&) = delete;

    const std::string& error() const { return problem; }

    /** Connects the component and the controller to each other, or through the host's proxies once
        connectThroughProxies named them. */
    void connect();
    /** Connects the two through proxies of the host's, as the SDK's hosting does, which hand each message on as
        `delivery` says (queued ones by deliverMessages); every later connect() goes through new ones. */
    void connectThroughProxies (BareHostCalls& calls, BareHostConnection::Delivery delivery);
    /** Hands on every message the proxies queued, on the calling thread (the host's user-interface thread), until
        none is left; returns how many. */
    int deliverMessages();
    void disconnect();
    void terminateComponent();
    /** Terminates the controller, moving the host's phase around the call (BareHostCalls::Phase). */
    void terminateController (BareHostCalls& calls);
    /** Lets go of the connection points, the controller and the component (each terminated or not). */
    void release();
    /** Lets go of the controller alone (terminated or not, disconnected or not) and of what the host held of it: the
        editor, its MIDI mapping, its connection point. The component goes on. */
    void releaseController();
    /** Lets go of the controller's interfaces but its connection point, as a host that disconnects later does: the
        two stay connected until disconnect(), which then lets go of the point too. */
    void releaseControllerButItsConnectionPoint();
    /** Initialises the controller again, as a host may once it has terminated it: disconnects, terminates it (moving
        the host's phase, BareHostCalls::Phase), initialises it with `host`, opens the phase again and connects the two
        when they were connected. The controller then has no component handler. False when it refused. */
    bool initializeControllerAgain (Steinberg::FUnknown* host, BareHostCalls& calls);

    /** Reads the controller's parameter list again (the IDs, titles and the program parameter), as a host does once
        the controller says its parameters changed. */
    void listParameters();
    /** The IDs the controller lists, in its order. */
    const std::vector<Steinberg::Vst::ParamID>& parameterIds() const { return ids; }
    /** The program change parameter, found by its flag, and the value that chooses program `index`. */
    Steinberg::Vst::ParamID programParameter() const { return program; }
    double programValue (int index) const { return programSteps > 0 ? (double) (index % (programSteps + 1)) / programSteps : 0.0; }
    /** The ID of the parameter the controller titles `title`, or kNoParamId. */
    Steinberg::Vst::ParamID parameterTitled (const std::u16string& title) const;
    /** The controller's MIDI mapping, when it has one. */
    Steinberg::Vst::IMidiMapping* midiMapping() const { return mapping; }

    /** The component's state, as a host saves a project. */
    std::vector<char> save();
    void restore (const std::vector<char>& state);

    /** Set up for 44.1 kHz, blocks of up to `blockSize`, active and processing, in real time or, with `mode`
        kOffline, rendering offline (every block then played in that mode). */
    bool startProcessing (int blockSize, Steinberg::int32 mode = Steinberg::Vst::kRealtime);
    /** One block of `numSamples` into the instance's own stereo buffer, on the host's audio thread (or its
        user-interface thread, when no audio thread plays). The output parameter changes the block gives are kept
        (each parameter's last value) for handOutputChangesBack. */
    bool process (int numSamples, Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::IEventList* events);
    void stopProcessing();
    /** Whether every sample of the last block's `numSamples`, both channels, is finite. The thread that played it. */
    bool outputFinite (int numSamples) const;

    /** What a real host does on its user-interface thread with what process() gave out: each parameter's last output
        value handed to the controller (setParamNormalized), holding the host's lock and noted as the host's set
        (BareHostCalls::hostSets). The plug-in tells the host what it queued at the end of such a call. Values that
        came out while the controller was terminated or let go of are dropped, as a host drops them with no
        controller to hand them to. Returns how many values were handed over. */
    int handOutputChangesBack (BareHostCalls& calls);
    /** What process() gave out since the last look (each parameter's last output value), taken without handing it
        back, for a test that looks at it first. */
    std::map<Steinberg::Vst::ParamID, double> takeOutputChanges();
    /** Hands `values` to the controller as handOutputChangesBack does; returns how many were handed over. */
    int handBack (BareHostCalls& calls, const std::map<Steinberg::Vst::ParamID, double>& values);

    /** Makes the editor's view and attaches it to `window` with `frame`; false when it could not. */
    bool openEditor (BareHostFrame& frame, BareHostWindow& window);
    Steinberg::IPlugView* editor() const { return view; }
    /** The editor's view handed to the caller, who then holds its reference (and removes it); this forgets it. */
    Steinberg::IPlugView* takeEditor() { return std::exchange (view, nullptr); }
    void closeEditor();

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IAudioProcessor* audio = nullptr;

private:
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::Vst::IMidiMapping* mapping = nullptr;
    Steinberg::IPlugView* view = nullptr;
    bool connected = false, componentTerminated = false, controllerTerminated = false, processing = false;
    Steinberg::int32 processMode = Steinberg::Vst::kRealtime;
    bool keepPointAlone = false; // the controller let go of but its connection point
    // The host's proxies (connectThroughProxies): the pair in use, and every pair made, kept until release().
    BareHostCalls* proxyCalls = nullptr;
    BareHostConnection::Delivery proxyDelivery = BareHostConnection::Delivery::atOnce;
    BareHostConnection* toController = nullptr; // the component's peer
    BareHostConnection* toComponent = nullptr;  // the controller's peer
    std::vector<std::unique_ptr<BareHostConnection>> proxies;
    std::vector<Steinberg::Vst::ParamID> ids;
    Steinberg::Vst::ParamID program = Steinberg::Vst::kNoParamId;
    int programSteps = 0;
    std::vector<std::u16string> titles;
    std::vector<float> left, right;
    // The block's output parameter changes, used by one playing thread at a time; what they held waits for the
    // host's user-interface thread in `handedOut`, under `outputLock` (the audio thread holds it only to copy values).
    BareHostParameterChanges outputChanges;
    std::mutex outputLock;
    std::map<Steinberg::Vst::ParamID, double> handedOut;
    std::string problem;
};
} // namespace torvikhost
