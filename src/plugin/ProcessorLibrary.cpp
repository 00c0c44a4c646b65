#include "plugin/SorvaneProcessor.h"

#include "patches/UserPatches.h"

namespace sorvane
{
bool SorvaneProcessor::isFactoryPatchName (const juce::String& name)
{
    const auto& patches = UserPatches::factoryPatches().patches;
    for (int i = 0; i < patches.size(); ++i)
        if (UserPatches::factoryName ((unsigned int) i).equalsIgnoreCase (name))
            return true;
    return false;
}

void SorvaneProcessor::refreshLibrary()
{
    library = mirrow::presets::scanLibrary (UserPatches::library());
    userPatchFiles = library.presets;
    ++librarySerial;
}

UserPatches::Written SorvaneProcessor::saveUserPatch (const juce::String& name)
{
    auto saved = UserPatches::savePreset (name, parameters);
    if (! saved)
        return saved;

    {
        // Held for the members only: the folder is scanned and the host told below, without it.
        const juce::ScopedLock state (stateLock);
        provenanceAfterRestore.reset(); // a patch saved after a restore names the sound from now on
        userPatchName = name.trim();
        patchFile = saved.file;
        packLabel = {};
        initPatch = false;
    }

    refreshLibrary();
    updateHostDisplay();
    return saved;
}

bool SorvaneProcessor::loadUserPatch (const juce::File& file)
{
    const History::Transaction transaction (history);

    if (! UserPatches::loadPreset (file, parameters))
        return false;

    const auto parent = file.getParentDirectory().getFullPathName();
    juce::String label;
    for (const auto& pack : library.packs)
    {
        if (pack.folder.getFullPathName().equalsIgnoreCase (parent))
        {
            label = pack.label();
            break;
        }
    }

    {
        // Held for the members only: the host is told below, without it.
        const juce::ScopedLock state (stateLock);
        provenanceAfterRestore.reset(); // a patch loaded after a restore names the sound from now on
        userPatchName = file.getFileNameWithoutExtension();
        patchFile = file;
        initPatch = false;
        packLabel = label;
    }

    updateHostDisplay();
    patchChanged();
    return true;
}
} // namespace sorvane
