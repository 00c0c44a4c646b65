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

    if (hostValuesPending.exchange (false))
        sendHostValues();

    const auto requestedWeek = pendingWeekIndex.exchange (-1);
    if (requestedWeek >= 0 && requestedWeek != loadedWeekIndex)
    {
        loadRequestedWeek (requestedWeek);
        loadedWeekIndex = requestedWeek;
    }

    releaseUnusedWeeks();
    releaseRetiredTake();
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
    // Only a kill that no patch change caused (the KILL button, controller 120) may release an engaged airlock.
    const auto wasPatch = killByPatch.exchange (false);

    notesDown.clear();
    heldNotes.clear();
    modulators.envelope.notes.clear();

    // Voices started from here on carry a larger age and survive the silencing at the end of the fade-out. A kill
    // during the fade-in restarts the fade-out from the gain reached.
    killStamp = synth.ageCounter;
    killSilencesOlder = true;
    killReleasesAirlock = ! wasPatch;
    killStage = 1;
    return ! wasPatch;
}
} // namespace sorvane
