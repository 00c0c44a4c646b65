#include "plugin/SorvaneProcessor.h"

#include "plugin/ControllerProfiles.h"
#include "platform/Settings.h"

namespace sorvane
{
int SorvaneProcessor::parameterIndexOf (const juce::String& id) const noexcept
{
    if (auto* parameter = parameters.getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}

void SorvaneProcessor::bindController (int cc, int index)
{
    ccMap.bind (cc, index);
}

void SorvaneProcessor::unbindParameter (int index) noexcept
{
    ccMap.unbind (index);
}

int SorvaneProcessor::findController (int index) const noexcept
{
    return ccMap.findController (index);
}

void SorvaneProcessor::selectControllerProfile (int row)
{
    const juce::ScopedLock state (stateLock); // the profile and its backup are saved with the project
    ccMap.selectProfile (row, [this] (const juce::String& id) { return parameterIndexOf (id); });
}

void SorvaneProcessor::applyDefaultControllerProfile()
{
    // The settings file is read without the lock; the map changes under it, and only while no profile is active.
    const auto name = settings::defaultControllerProfile();
    if (name.isEmpty() || name == "none")
        return;

    const auto row = profiles::find (name);
    if (row <= 0)
        return;

    const juce::ScopedLock state (stateLock);
    if (ccMap.profileIndex == 0)
        selectControllerProfile (row);
}
} // namespace sorvane
