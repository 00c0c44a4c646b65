#pragma once

// The saves a host keeps of the plug-in while it runs, for the host programs' threaded tests.

#include "LockingHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <random>
#include <vector>

namespace torvikhost
{
/** A few of the instance's saves, kept as a host keeps its project's, and restored at random. */
class HostSaves
{
public:
    HostSaves (juce::AudioPluginInstance& instanceToSave, LockingHost& hostToLock, std::size_t savesToKeep)
        : instance (instanceToSave), host (hostToLock), capacity (savesToKeep)
    {
    }

    /** Saves under the host's lock, as a host saving its project does. Once full, the save replaces one at random. */
    void save (std::mt19937& random)
    {
        const std::lock_guard<std::recursive_mutex> held (host.lock);
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        if (saves.size() < capacity)
            saves.push_back (std::move (state));
        else
            saves[random() % saves.size()] = std::move (state);
    }

    /** Restores one of the saves, picked at random, once there is one.

        Not under the host's lock: inside a restore, the framework's hosting tells the host's own parameters their new
        values under each one's listener lock, the lock the plug-in's notifications reach the host's callbacks
        through. Held here, the host would wait for itself, whatever the plug-in does. */
    void restoreOne (std::mt19937& random)
    {
        if (saves.empty())
            return;
        const auto& state = saves[random() % saves.size()];
        instance.setStateInformation (state.getData(), (int) state.getSize());
        ++restoreCount;
    }

    int restores() const { return restoreCount; }

private:
    juce::AudioPluginInstance& instance;
    LockingHost& host;
    std::size_t capacity;
    std::vector<juce::MemoryBlock> saves;
    int restoreCount = 0;
};
} // namespace torvikhost
