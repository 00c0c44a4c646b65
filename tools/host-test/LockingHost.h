#pragma once

// A host that guards its model of the plug-in with a lock of its own, for the host programs' tests.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace torvikhost
{
/** The host's own lock, taken in every callback the plug-in's instance makes to the host, as a host guarding its
    model of the plug-in would. The host's own work takes it too, except on the host's audio thread (marked by
    playsAudio()): there the framework's hosting tells the same listeners of the host's own changes (a MIDI controller
    mapped to a parameter), holding the parameter's listener lock, and a host never waits for its user-interface lock
    on its audio thread. The plug-in calls the host on a thread of the host's that may hold this lock (inside the host's
    own call into the controller), and the framework's hosting takes a parameter's listener lock there.

    A host that blocks (Waiting::blocks) takes its lock in every callback off the audio thread without trying first,
    as a host whose user-interface thread and worker both guard its model of the plug-in does: a callback on a thread
    while another holds the lock simply waits. */
class LockingHost : public juce::AudioProcessorListener, public juce::AudioProcessorParameter::Listener
{
public:
    /** How a callback off the audio thread takes the host's lock: tried first (a wait counted), or waited for. */
    enum class Waiting { triesFirst, blocks };

    explicit LockingHost (juce::AudioPluginInstance& instanceToWatch, Waiting howToWait = Waiting::triesFirst)
        : instance (instanceToWatch), waiting (howToWait)
    {
        instance.addListener (this);
        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }

    ~LockingHost() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
        instance.removeListener (this);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { enter(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { enter(); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { enter(); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { enter(); }
    void parameterValueChanged (int, float) override { enter(); }
    void parameterGestureChanged (int, bool) override { enter(); }

    /** Marks the calling thread as the host's audio thread, for its whole life. */
    static void playsAudio() { onAudioThread() = true; }

    std::recursive_mutex lock;
    std::atomic<std::uint64_t> callbacks { 0 }, callbacksWhileHeldElsewhere { 0 };

private:
    static bool& onAudioThread()
    {
        thread_local bool audio = false;
        return audio;
    }

    void enter()
    {
        if (onAudioThread())
        {
            ++callbacks;
            return;
        }
        if (waiting == Waiting::blocks)
        {
            const std::lock_guard<std::recursive_mutex> held (lock);
            ++callbacks;
            return;
        }
        // The callbacks come inside the framework's notifications, a parameter's under that parameter's listener
        // lock. The plug-in calls the host on the host's own thread only (the one that takes this lock for
        // the host's work), so the lock is this thread's already or free: it is tried first, and waited for only when
        // another thread holds it, which is counted (a plug-in calling the host from a thread of its own while the
        // host holds its lock).
        std::unique_lock<std::recursive_mutex> held (lock, std::try_to_lock);
        if (! held.owns_lock())
        {
            ++callbacksWhileHeldElsewhere;
            held.lock();
        }
        ++callbacks;
    }

    juce::AudioPluginInstance& instance;
    const Waiting waiting;
};
} // namespace torvikhost
