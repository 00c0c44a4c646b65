#include "plugin/SorvaneProcessor.h"

#include "patches/UserPatches.h"

namespace sorvane
{
int SorvaneProcessor::getNumPrograms()
{
    return juce::jmax (1, UserPatches::factoryPatches().patches.size());
}

int SorvaneProcessor::getCurrentProgram()
{
    return program.load();
}

const juce::String SorvaneProcessor::getProgramName (int index)
{
    if (index < 0)
        return {};
    return UserPatches::factoryProgramName ((unsigned int) index);
}

void SorvaneProcessor::setCurrentProgram (int index)
{
    // The host's program change is the newest: a MIDI program change queued before it is dropped, not applied after
    // it.
    pendingProgram.exchange (-1);
    applyProgram (index);
}

void SorvaneProcessor::applyProgram (int index)
{
    // The program's values are set, and the host told, without the state lock: a host may hold its own lock while it
    // takes a parameter's change or the program change, and ask for the state on another thread while it holds that
    // lock. The undo step records the sound before the change; the host hears the change as one gesture of its
    // program parameter, which the plug-in wrapper makes of the program change.
    const History::Transaction transaction (history, History::Transaction::Gesture::none);

    reverbSizeFollow.store (true);
    const auto chosen = juce::jlimit (0, getNumPrograms() - 1, index);
    const auto values = UserPatches::factoryPatchValues ((unsigned int) chosen, parameters);

    // The program is reported before any value reaches the host, so that the plug-in wrapper, told of the change,
    // finds the program it would ask for already chosen and never applies it a second time. A save made meanwhile
    // on another thread lays the program's values over the parameters it copies: it holds this program whole.
    std::uint64_t serial = 0;
    {
        const juce::ScopedLock state (stateLock);
        program = chosen;
        provenanceAfterRestore.reset(); // a program chosen after a restore names the sound from now on
        userPatchName = {};
        patchFile = juce::File();
        initPatch = false;
        packLabel = {};
        serial = ++arrivalSerial;
        arrivingPatch = ArrivingPatch { serial, values };
    }

    UserPatches::setPatchValues (values);

    {
        const juce::ScopedLock state (stateLock);
        if (arrivingPatch.has_value() && arrivingPatch->serial == serial)
            arrivingPatch.reset();
    }

    // A host selects programs from its own thread or from inside its own call to the plug-in, where the wrapper
    // holds back the parameters' notifications: the new values reach the host from the message thread a moment
    // later. Telling the host of the program change waits for them there, so that a host re-reading every value
    // then gets the new ones.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        updateHostDisplay();
    patchChanged();
    requestHostValues();
}

juce::NamedValueSet SorvaneProcessor::provenance() const
{
    juce::NamedValueSet values;
    values.set ("program", program.load());
    values.set ("user", userPatchName);
    values.set ("file", patchFile.getFullPathName());
    values.set ("init", initPatch);
    values.set ("pack", packLabel);
    return values;
}

void SorvaneProcessor::restoreProvenance (const juce::NamedValueSet& values)
{
    // A host may save the project on another thread while an undo or redo replaces these strings. Only the members
    // are written under the lock: nothing here calls the host, the history or a parameter's listeners.
    const juce::ScopedLock state (stateLock);
    const auto* storedProgram = values.getVarPointer ("program");
    program = juce::jlimit (0, getNumPrograms() - 1, storedProgram != nullptr ? (int) *storedProgram : program.load());
    userPatchName = values["user"].toString();

    const auto path = values["file"].toString();
    patchFile = path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    initPatch = (bool) values["init"];
    packLabel = values["pack"].toString();
}

void SorvaneProcessor::markInitPatch()
{
    const juce::ScopedLock state (stateLock); // read by a save on the host's thread
    provenanceAfterRestore.reset(); // INIT after a restore names the sound from now on
    initPatch = true;
}
} // namespace sorvane
