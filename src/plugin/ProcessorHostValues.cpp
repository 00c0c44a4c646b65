#include "plugin/SorvaneProcessor.h"

#include "patches/UserPatches.h"

namespace sorvane
{
void SorvaneProcessor::requestHostValues()
{
    hostValuesPending.store (true);
    triggerAsyncUpdate();
}

void SorvaneProcessor::sendHostValues()
{
    // The values do not change here: each parameter only tells its listeners, the plug-in wrapper among them, its
    // value again. The value tree's own listener compares and does nothing, so the sound and the saved state stay as
    // they are, and no gesture is begun, so the history records nothing.
    for (const auto* id : UserPatches::patchParameterIds())
        if (auto* parameter = parameters.getParameter (id))
            parameter->sendValueChangedMessageToListeners (parameter->getValue());

    // Only after the values: a host that re-reads every value when told of the program change reads the new ones.
    updateHostDisplay();
}
} // namespace sorvane
