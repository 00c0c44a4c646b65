#pragma once

#include "boundary/DeferredHostCalls.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace sorvane::boundary
{
/** What the edit controller does once the processor reaches it through the connection's message (the component's
    notify). A host that connects the two through proxies of its own, as the SDK's hosting does, may deliver that
    message a turn of its user-interface loop later than connect: until then the controller lists no parameter, makes
    no editor, maps no MIDI controller and keeps no value, so a project restored meanwhile (the component's setState,
    then the controller's setComponentState) and values played or automated meanwhile reach the processor alone.

    So the controller takes every value from the processor as a restore does (its setComponentState reads the
    processor, not the stream, and tells none of the values queued before), and queues one restart telling the host
    that the parameter list, the values and the MIDI controller mapping changed. The queue tells it at the end of the
    host's call that delivered the message (GatedComponent::notify), on the host's user-interface thread, or from the
    host's run loop while an editor is there; delivered at once, inside the controller's connect, at the end of that.

    Controller is the framework's edit controller: its setComponentState, called here as its own (not the gated
    entry point's), takes a null stream. Called inside the host's call, with the message gate held. */
template <typename Controller>
void processorArrived (Controller& controller, DeferredHostCalls& calls)
{
    controller.Controller::setComponentState (nullptr);
    calls.restart (Steinberg::Vst::kParamValuesChanged | Steinberg::Vst::kParamTitlesChanged
                   | Steinberg::Vst::kMidiCCAssignmentChanged);
}
} // namespace sorvane::boundary
