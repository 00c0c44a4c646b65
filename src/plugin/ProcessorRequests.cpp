#include "plugin/SorvaneProcessor.h"

#include "boundary/MessageGate.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
void SorvaneProcessor::handleAsyncUpdate()
{
    // A host may save or restore the project on another thread meanwhile: the update waits for it, never the host.
    // The state lock is held around the processor's own members only. Parameters are set, and the host, the
    // history's listener and the disk are called, without it: a host may hold a lock of its own while it takes a
    // parameter's change, and ask for the state on another thread while it holds it.
    {
        const juce::ScopedLock state (stateLock);

        // The provenance of a project restored on another thread; a program change queued after it replaces it below.
        if (provenanceAfterRestore.has_value())
        {
            restoreProvenance (*provenanceAfterRestore);
            provenanceAfterRestore.reset();
        }
    }

    // The order is fixed: the airlock is released before queued values are set (one of them may be the airlock
    // itself), and values land before a program change replaces them.
    releaseAirlockSwitch();
    applyQueuedValues();
    applyQueuedProgram();

    if (hostValuesPending.exchange (false))
        sendHostValues();

    serveWeekRequest (false);

    // What a restore on another thread left for the message thread.
    if (refreshLibraryAfterRestore.exchange (false))
        refreshLibrary();
    if (clearHistoryAfterRestore.exchange (false))
        history.clear();

    releaseUnusedWeeks();
    releaseRetiredTake();
}

void SorvaneProcessor::releaseAirlockSwitch()
{
    if (airlockReleased.load())
    {
        if (auto* airlock = parameters.getParameter ("airlock"))
            airlock->setValueNotifyingHost (0.0f);
        airlockReleased.exchange (false);
    }
}

void SorvaneProcessor::applyQueuedValues()
{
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
}

void SorvaneProcessor::applyQueuedProgram()
{
    // The framework's message queue on Linux is emptied in one go, messages posted meanwhile included, and with an
    // editor open the host's loop waits for it: a program change applied at every update, with the update asked for
    // again by each MIDI program change, kept the host's loop from its own events for as long as they came. One a
    // turn leaves the loop free between them; those that came meanwhile are one, the newest.
    if (queuedProgramThisTurn)
        return;

    const auto requestedProgram = pendingProgram.exchange (-1);
    if (requestedProgram < 0)
        return;

    queuedProgramThisTurn = true;
    programTurn.request();
    applyProgram (juce::jmin (requestedProgram, juce::jmax (0, getNumPrograms() - 1)));

    // The values sent again now, not from a later update: the plug-in wrapper still holds the program's values, and
    // tells the host each once.
    if (hostValuesPending.exchange (false))
        sendHostValues();
}

void SorvaneProcessor::serveWeekRequest (bool inBlock)
{
    // A restore on another thread may bring a live week back meanwhile: the request is taken and served with the
    // lock held, so that it never replaces the week the restore has just installed.
    const juce::ScopedLock state (stateLock);

    // A request replaces a live week only when it is for the week the "week" parameter names now: one that no
    // longer matches it is stale (a block that read the parameter before a restore brought a live week back, say).
    // Should the parameter have moved on, the render path asks again for its new value. A block reads the parameter
    // itself; the message thread, the value tree state's copy, and while no block runs it asks for the week itself.
    if (! inBlock)
        askForWeekWhileQuiet();
    const auto current = inBlock ? blockParameters.rawValue (renderParameterIndices().week)
                                 : parameters.getRawParameterValue ("week")->load();
    const auto requestedWeek = pendingWeekIndex.exchange (-1);
    if (requestedWeek >= 0 && requestedWeek != loadedWeekIndex && ! isStaleForLiveWeek (requestedWeek, current))
    {
        loadRequestedWeek (requestedWeek);
        loadedWeekIndex = requestedWeek;
    }
}

bool SorvaneProcessor::blockRequestsWait() const noexcept
{
    if (airlockReleased.load() || pendingProgram.load() >= 0 || pendingWeekIndex.load() >= 0)
        return true;
    return std::any_of (pendingValues.begin(), pendingValues.end(), [] (const auto& v) { return v.load() >= 0.0f; });
}

void SorvaneProcessor::serveBlockRequests()
{
    if (! blockRequestsWait())
        return;

    // Rendering offline, what a block asked of the message thread (a program change, a learnt controller's value,
    // the airlock's release, a week) is applied here, on the audio thread, before the rest of the block is
    // rendered: the change sounds from its event's sample in every render. Waiting is allowed offline; the wait is
    // for the message gate alone, which only plug-in code holds, and none of it ever waits for the audio thread: the
    // loop's turns and the host's calls into the plug-in take no lock the audio thread holds (the wrapper's callback
    // lock is taken by no holder of the gate) and never hold the gate while they call the host. The audio thread
    // never waits for the message thread itself, which may be the host's thread that is calling process() now.
    // Under the gate this thread is the one thread in the message thread's state: the program, the controller's
    // copy of each value and the history. What the host is told of the new values goes out of process() (the
    // wrapper hears changes made off the message thread so); what only the message thread does (telling the host
    // every value again, the library, the history's reset, releasing weeks and takes) is left raised for its poll.
    const boundary::MessageGate::HostCall gate;
    releaseAirlockSwitch();
    applyQueuedValues();
    if (const auto requestedProgram = pendingProgram.exchange (-1); requestedProgram >= 0)
        applyProgram (juce::jmin (requestedProgram, juce::jmax (0, getNumPrograms() - 1)));
    serveWeekRequest (true);
    requestHandOver();
}

bool SorvaneProcessor::isStaleForLiveWeek (int requestedWeek, float current)
{
    {
        const juce::ScopedLock lock (liveWeekLock);
        if (! liveWeek)
            return false;
    }
    return ! std::isfinite (current) || requestedWeek != (int) current;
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
    startKill (! wasPatch);
    return ! wasPatch;
}

void SorvaneProcessor::startKill (bool releasesAirlock) noexcept
{
    notesDown.clear();
    heldNotes.clear();
    modulators.envelope.notes.clear();
    // The mono voice lets go of its keys with the processor: a release after the kill must not return to a note
    // pressed or latched before it. A note struck during the fade-out starts afresh, without gliding from the old one.
    synth.forgetHeldNotes();

    // Voices started from here on carry a larger age and survive the silencing at the end of the fade-out. A kill
    // during the fade-in restarts the fade-out from the gain reached.
    killStamp = synth.ageCounter;
    killSilencesOlder = true;
    killReleasesAirlock = releasesAirlock;
    killStage = 1;
}
} // namespace sorvane
