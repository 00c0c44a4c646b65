#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
void SorvaneProcessor::handleAsyncUpdate()
{
    // The order is fixed: the airlock is released before queued values are set (one of them may be the airlock
    // itself), and values land before a program change replaces them.
    if (airlockReleased.load())
    {
        if (auto* airlock = parameters.getParameter ("airlock"))
            airlock->setValueNotifyingHost (0.0f);
        airlockReleased.exchange (false);
    }

    const auto& flatList = getParameters();
    for (size_t i = 0; i < pendingValues.size(); ++i)
    {
        const auto value = pendingValues[i].exchange (-1.0f);
        if (value < 0.0f || (int) i >= flatList.size())
            continue;

        // No change gesture: controller moves are not undo steps.
        if (auto* parameter = flatList[(int) i])
            parameter->setValueNotifyingHost (value);
    }

    const auto requestedProgram = pendingProgram.exchange (-1);
    if (requestedProgram >= 0)
    {
        const auto lastProgram = juce::jmax (0, getNumPrograms() - 1);
        setCurrentProgram (juce::jmin (requestedProgram, lastProgram));
    }

    const auto requestedWeek = pendingWeekIndex.exchange (-1);
    if (requestedWeek >= 0 && requestedWeek != loadedWeekIndex)
    {
        loadRequestedWeek (requestedWeek);
        loadedWeekIndex = requestedWeek;
    }

    releaseUnusedWeeks();
}

void SorvaneProcessor::patchChanged()
{
    reverbSizeFollow.store (true);

    const auto* autoKill = parameters.getRawParameterValue ("autoKill");
    if (autoKill != nullptr && autoKill->load() > 0.5f)
    {
        // Fade out and back in around the new patch; an engaged airlock stays engaged.
        killByPatch.exchange (true);
        killRequest.exchange (true);
    }
    else
    {
        levelGlide.exchange (true);
    }
}

bool SorvaneProcessor::takeKillRequest() noexcept
{
    const auto wasPatch = killByPatch.exchange (false);
    return ! wasPatch;
}
} // namespace sorvane
