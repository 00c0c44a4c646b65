#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace sorvane
{
/** Watches the Standalone's audio device for one that stopped by itself: a JACK server that quit, a sound card that
    went away. The framework then keeps the dead device as the current one, silent, and choosing it again in the
    settings changes nothing (the setup is the same). Here a device seen stopped is closed, so that choosing a device
    opens it afresh, and the user is told once in a sentence (`stoppedSentence`) until a device plays again.

    The device is looked at on each change the device manager announces and on a timer, and closed only once it was
    seen stopped on two looks a timer's tick apart: the thread that stopped it (the JACK client's) may still be on its
    way out of the device. Message thread. */
class AudioDeviceWatch final : private juce::ChangeListener, private juce::Timer
{
public:
    /** tell is given the sentence to show the user. */
    AudioDeviceWatch (juce::AudioDeviceManager& devices, std::function<void (const juce::String&)> tell);
    ~AudioDeviceWatch() override;

    /** What the user is told when the device of that type and name stopped. */
    static juce::String stoppedSentence (const juce::String& type, const juce::String& name);
    /** The title of the message that carries it. */
    static juce::String stoppedTitle();

    /** Looks at the device now (the timer and the manager's changes call it). */
    void look();

    /** The timer's period. */
    static constexpr int lookEveryMs = 500;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { look(); }
    void timerCallback() override { look(); }

    juce::AudioDeviceManager& devices;
    std::function<void (const juce::String&)> tell;
    /** The stopped device seen at the last look, not yet closed. */
    juce::AudioIODevice* seenStopped = nullptr;
    juce::uint32 seenStoppedAt = 0;
};
} // namespace sorvane
