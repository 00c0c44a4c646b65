/*
 * Takes one VST3 plug-in through its life as a host would: makes its component and controller,
 * joins them, plays blocks, shows the editor and lets go of it all. Construction stops at the
 * first failure and leaves the reason in `problem`, so look there before going on. Parameter
 * values that blocks give out wait in `handedOut`, under `outputLock`, until the user-interface
 * thread takes them and hands them to the controller. Flags for connected, processing and
 * terminated turn repeated steps into no-ops and tell the destructor what is left to do.
 * Processing has to stop before release(), which drops the pointers that stopping uses.
 */
#include "BareHostInstance.h"

#include "BareHostFrame.h"
#include "BareHostStream.h"
#include "BareHostWindow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace torvikhost
{
namespace vst = Steinberg::Vst;

namespace
{
// Clears the member before the reference is given back, so a second call finds null and does
// nothing, and code reached from within release() no longer sees the old pointer.
template <typename Interface>
void letGo (Interface*& held)
{
    if (held != nullptr)
        std::exchange (held, nullptr)->release();
}
} // namespace

BareHostInstance::BareHostInstance (BareHostModule& module, Steinberg::FUnknown* host, bool connectThem)
{
    component = static_cast<vst::IComponent*> (module.makeComponent (vst::IComponent_iid));
    controller = static_cast<vst::IEditController*> (module.makeController (vst::IEditController_iid));
    if (component == nullptr || controller == nullptr)
    {
        problem = module.error().empty() ? "The factory made no component or no controller." : module.error();
        return;
    }
    if (component->initialize (host) != Steinberg::kResultOk || controller->initialize (host) != Steinberg::kResultOk)
    {
        problem = "The component or the controller refused to initialise.";
        return;
    }
    // Each successful query adds a reference, given back later by letGo. The MIDI mapping is
    // optional, so it is left out of the check below.
    component->queryInterface (vst::IAudioProcessor_iid, (void**) &audio);
    component->queryInterface (vst::IConnectionPoint_iid, (void**) &componentPoint);
    controller->queryInterface (vst::IConnectionPoint_iid, (void**) &controllerPoint);
    controller->queryInterface (vst::IMidiMapping_iid, (void**) &mapping);
    if (audio == nullptr || componentPoint == nullptr || controllerPoint == nullptr)
    {
        problem = "The component is no audio processor, or the two have no connection points.";
        return;
    }
    // No proxies are named yet at this point, so this joins the two directly.
    if (connectThem)
        connect();
    listParameters();
}

// `ids` and `titles` grow together and share an index, but a parameter the controller gives no
// info for is skipped, so that index can be lower than the controller's own. If several parameters
// carry the program change flag, the last one is kept.
void BareHostInstance::listParameters()
{
    ids.clear();
    titles.clear();
    program = vst::kNoParamId;
    programSteps = 0;
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) != Steinberg::kResultOk)
            continue;
        ids.push_back (info.id);
        titles.emplace_back (reinterpret_cast<const char16_t*> (info.title));
        if ((info.flags & vst::ParameterInfo::kIsProgramChange) != 0)
        {
            program = info.id;
            programSteps = info.stepCount;
        }
    }
}

BareHostInstance::~BareHostInstance()
{
    // The order the framework's hosting keeps.
    closeEditor();
    stopProcessing();
    disconnect();
    if (component != nullptr && ! componentTerminated)
        component->terminate();
    if (controller != nullptr && ! controllerTerminated)
        controller->terminate();
    release();
}

vst::ParamID BareHostInstance::parameterTitled (const std::u16string& title) const
{
    for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == title)
            return ids[i];
    return vst::kNoParamId;
}

void BareHostInstance::connect()
{
    if (connected || componentPoint == nullptr || controllerPoint == nullptr)
        return;
    // Set ahead of the calls below, so a connect() reached from within them returns at once.
    connected = true;
    if (proxyCalls == nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        return;
    }
    // As the SDK's hosting: the component to its proxy first, then the controller, which sends its message then.
    toController = proxies.emplace_back (std::make_unique<BareHostConnection> (*proxyCalls, componentPoint,
                                                                              proxyDelivery)).get();
    // The raw pointers stay valid as the vector grows, because each proxy is its own heap object.
    // Reconnecting adds a new pair and keeps the old one until release().
    toComponent = proxies.emplace_back (std::make_unique<BareHostConnection> (*proxyCalls, controllerPoint,
                                                                             proxyDelivery)).get();
    toController->connect (controllerPoint);
    toComponent->connect (componentPoint);
}

// Call this while the two are not connected: otherwise connect() returns early and the existing
// link stays until the next disconnect() and connect().
void BareHostInstance::connectThroughProxies (BareHostCalls& calls, BareHostConnection::Delivery delivery)
{
    proxyCalls = &calls;
    proxyDelivery = delivery;
    connect();
}

// Handling one message may queue another, so rounds repeat until one hands on nothing: rounds of
// 2, 1 and 0 messages return 3. The limit of 100 rounds ends an exchange in which the two sides
// keep answering each other.
int BareHostInstance::deliverMessages()
{
    int delivered = 0;
    for (int round = 0; round < 100; ++round)
    {
        int now = 0;
        for (auto& proxy : proxies)
            now += proxy->deliver();
        if (now == 0)
            break;
        delivered += now;
    }
    return delivered;
}

// Undoes the link from the controller's side first, the reverse of connect(). Afterwards
// `toComponent` is null, which is also how a direct link is told from one through proxies.
void BareHostInstance::disconnect()
{
    if (! connected || componentPoint == nullptr || controllerPoint == nullptr)
        return;
    if (toComponent != nullptr)
    {
        toComponent->disconnect (componentPoint);
        toController->disconnect (controllerPoint);
        toComponent = toController = nullptr;
    }
    else
    {
        controllerPoint->disconnect (componentPoint);
        componentPoint->disconnect (controllerPoint);
    }
    connected = false;
    // The point was needed for the calls above, so only now can its last reference go.
    if (keepPointAlone)
        letGo (controllerPoint);
}

void BareHostInstance::terminateComponent()
{
    stopProcessing();
    if (component != nullptr && ! componentTerminated)
        component->terminate();
    componentTerminated = true;
}

void BareHostInstance::terminateController (BareHostCalls& calls)
{
    if (controller == nullptr || controllerTerminated)
        return;
    calls.setPhase (BareHostCalls::Phase::terminating);
    controller->terminate();
    calls.setPhase (BareHostCalls::Phase::terminated);
    controllerTerminated = true;
}

void BareHostInstance::release()
{
    letGo (view);
    letGo (mapping);
    letGo (audio);
    letGo (componentPoint);
    letGo (controllerPoint);
    letGo (controller);
    letGo (component);
    connected = false;
    // The raw pointers are cleared before the proxies they point to are destroyed, and the proxies
    // outlast the host's references to the connection points they were made with.
    toComponent = toController = nullptr;
    proxies.clear();
}

void BareHostInstance::releaseController()
{
    closeEditor();
    // Not disconnected here: a host may let go of a controller still connected; it can no longer disconnect after.
    letGo (mapping);
    letGo (controllerPoint);
    letGo (controller);
    connected = false;
}

// `connected` stays as it was, so that a later disconnect() still does its work. With `controller`
// null, terminateController() and handBack() do nothing from here on.
void BareHostInstance::releaseControllerButItsConnectionPoint()
{
    closeEditor();
    letGo (mapping);
    letGo (controller);
    keepPointAlone = true;
}

bool BareHostInstance::initializeControllerAgain (Steinberg::FUnknown* host, BareHostCalls& calls)
{
    if (controller == nullptr)
        return false;
    // Remembered first, because disconnect() clears the flag.
    const auto wasConnected = connected;
    disconnect();
    terminateController (calls);
    // A new life of the controller's: what it calls from initialize() on is of this one.
    calls.setPhase (BareHostCalls::Phase::open);
    // On refusal `controllerTerminated` stays true, so the destructor does not terminate the
    // controller a second time, and the two stay unconnected.
    if (controller->initialize (host) != Steinberg::kResultOk)
        return false;
    controllerTerminated = false;
    if (wasConnected)
        connect();
    return true;
}

// An empty result stands for a missing component or a refused getState, and looks the same as a
// state of no bytes.
std::vector<char> BareHostInstance::save()
{
    BareHostStream stream;
    if (component == nullptr || component->getState (&stream) != Steinberg::kResultOk)
        return {};
    return stream.bytes();
}

// Each side gets a stream of its own, since reading moves a stream's position and the second
// reader would otherwise start where the first stopped. Both the component and the controller must
// still be held.
void BareHostInstance::restore (const std::vector<char>& state)
{
    BareHostStream forComponent (state), forController (state);
    component->setState (&forComponent);
    controller->setComponentState (&forController);
}

// When already processing, returns true and keeps the earlier block size and mode. Setup comes
// before activation, as VST3 requires, and stopProcessing() undoes the last two calls in reverse.
bool BareHostInstance::startProcessing (int blockSize, Steinberg::int32 mode)
{
    if (audio == nullptr || processing)
        return processing;
    processMode = mode;
    vst::ProcessSetup setup { mode, vst::kSample32, blockSize, 44100.0 };
    if (audio->setupProcessing (setup) != Steinberg::kResultOk)
        return false;
    // The buses a host plays through, active as a host makes them before it activates the component.
    component->activateBus (vst::kAudio, vst::kOutput, 0, true);
    component->activateBus (vst::kEvent, vst::kInput, 0, true);
    component->setActive (true);
    audio->setProcessing (true);
    // These sizes are the limit process() checks: after startProcessing (256), a block of 256
    // plays and one of 257 is refused.
    left.assign ((size_t) blockSize, 0.0f);
    right.assign ((size_t) blockSize, 0.0f);
    processing = true;
    return true;
}

bool BareHostInstance::process (int numSamples, vst::IParameterChanges* changes, vst::IEventList* events)
{
    if (! processing || numSamples > (int) left.size())
        return false;
    float* channels[] = { left.data(), right.data() };
    vst::AudioBusBuffers output {};
    output.numChannels = 2;
    output.channelBuffers32 = channels;

    vst::ProcessData data {};
    data.processMode = processMode;
    data.symbolicSampleSize = vst::kSample32;
    data.numSamples = numSamples;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = changes;
    data.inputEvents = events;
    outputChanges.clear();
    data.outputParameterChanges = &outputChanges;
    const auto played = audio->process (data) == Steinberg::kResultOk;

    // Locked only once the plug-in has returned, so a thread in takeOutputChanges() waits for this
    // copying at most, not for the rendering.
    const std::lock_guard<std::mutex> held (outputLock);
    for (Steinberg::int32 i = 0; i < outputChanges.getParameterCount(); ++i)
    {
        auto* queue = outputChanges.getParameterData (i);
        Steinberg::int32 offset = 0;
        vst::ParamValue value = 0.0;
        // Only the queue's last point counts, and a later block overwrites a value not yet taken:
        // 0.2 from one block and 0.7 from the next leave 0.7.
        if (queue != nullptr && queue->getPointCount() > 0
            && queue->getPoint (queue->getPointCount() - 1, offset, value) == Steinberg::kResultOk)
            handedOut[queue->getParameterId()] = value;
    }
    return played;
}

bool BareHostInstance::outputFinite (int numSamples) const
{
    // Clamped to the buffer: with 256 samples held, 300 checks 256 and -1 checks none, which
    // counts as finite.
    const auto n = (std::ptrdiff_t) std::min ((size_t) std::max (numSamples, 0), left.size());
    const auto finite = [] (float s) { return std::isfinite (s); };
    return std::all_of (left.begin(), left.begin() + n, finite) && std::all_of (right.begin(), right.begin() + n, finite);
}

int BareHostInstance::handOutputChangesBack (BareHostCalls& calls)
{
    return handBack (calls, takeOutputChanges());
}

std::map<vst::ParamID, double> BareHostInstance::takeOutputChanges()
{
    std::map<vst::ParamID, double> values;
    const std::lock_guard<std::mutex> held (outputLock);
    // Swapping with an empty map keeps the lock short and leaves nothing behind, so each value is
    // taken once.
    values.swap (handedOut);
    return values;
}

int BareHostInstance::handBack (BareHostCalls& calls, const std::map<vst::ParamID, double>& values)
{
    if (controller == nullptr || controllerTerminated)
        return 0;
    // The lock is recursive, so a call from the controller back into the host on this thread can
    // take it again. `outputLock` is not held here, so a playing thread need not wait for the
    // controller.
    const std::lock_guard<std::recursive_mutex> held (calls.lock);
    for (const auto& [id, value] : values)
    {
        controller->setParamNormalized (id, value);
        calls.hostSets (id, value);
    }
    return (int) values.size();
}

void BareHostInstance::stopProcessing()
{
    if (! processing)
        return;
    audio->setProcessing (false);
    component->setActive (false);
    processing = false;
}

bool BareHostInstance::openEditor (BareHostFrame& frame, BareHostWindow& window)
{
    if (view != nullptr || controller == nullptr)
        return view != nullptr;
    view = controller->createView (vst::ViewType::kEditor);
    if (view == nullptr)
        return false;
    if (view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue)
        return false;
    // The frame is set before attaching, so the view already has it if it asks for a resize while
    // it attaches.
    view->setFrame (&frame);
    Steinberg::ViewRect size {};
    if (view->getSize (&size) == Steinberg::kResultOk)
        window.resize (size.getWidth(), size.getHeight());
    return view->attached (window.parent(), Steinberg::kPlatformTypeX11EmbedWindowID) == Steinberg::kResultOk;
}

// Does nothing after takeEditor(), as the view then belongs to the caller. Otherwise the view
// leaves its window and forgets the frame before its reference goes.
void BareHostInstance::closeEditor()
{
    if (view == nullptr)
        return;
    view->removed();
    view->setFrame (nullptr);
    letGo (view);
}
} // namespace torvikhost
