/*
 * Closes an audio device that stays stopped and reports it. Timer ticks and device manager changes
 * both run look(), which notes the stopped device and the time at one look and acts on them at a
 * later one.
 */
#include "editor/AudioDeviceWatch.h"

namespace sorvane
{
AudioDeviceWatch::AudioDeviceWatch (juce::AudioDeviceManager& manager, std::function<void (const juce::String&)> told)
    : devices (manager), tell (std::move (told))
{
    devices.addChangeListener (this);
    startTimer (lookEveryMs);
}

AudioDeviceWatch::~AudioDeviceWatch()
{
    devices.removeChangeListener (this);
}

juce::String AudioDeviceWatch::stoppedTitle()
{
    return "The audio device stopped";
}

juce::String AudioDeviceWatch::stoppedSentence (const juce::String& type, const juce::String& name)
{
    return "The audio device " + name + " (" + type
           + ") stopped, so TORVIK is silent. Choose a device in Options, Audio/MIDI Settings... to play again.";
}

void AudioDeviceWatch::look()
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr || device->isPlaying())
    {
        // A device that plays again, or is gone, loses its mark, so a later stop waits its full
        // time.
        seenStopped = nullptr;
        return;
    }

    // Seen stopped: closed at a later look, at least a tick after the first.
    const auto now = juce::Time::getMillisecondCounter();
    if (seenStopped != device)
    {
        seenStopped = device;
        seenStoppedAt = now;
        return;
    }
    // Changes can bring looks closer together than a tick, so time is measured. The unsigned
    // difference survives the counter's wrap: from 0xffffff00 to 0x100 is 512 ms.
    if (now - seenStoppedAt < (juce::uint32) lookEveryMs)
        return;

    // Copied now, because closing deletes the device.
    const auto type = device->getTypeName(), name = device->getName();
    seenStopped = nullptr;
    devices.closeAudioDevice();
    if (tell != nullptr)
        tell (stoppedSentence (type, name));
}
} // namespace sorvane
