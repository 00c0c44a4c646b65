#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sorvane::boundary
{
/** Parameter values set on a thread that must never wait (the audio thread), whose listeners are told later on the
    message thread.

    Setting a parameter with setValueNotifyingHost calls its listeners at once, under the parameter's listener lock,
    and each listener may lock or post in turn. Here the thread that must not wait sets the value alone (lock-free: the
    parameter's own atomic, which its readers see at once) and marks the parameter in a fixed set of flags, one per
    parameter and one for any; a timer on the message thread, about 60 times a second, reads the one flag and, only
    when it was raised, tells each marked parameter's listeners its current value, once however often it changed.

    The set of parameters is fixed when this is made: marking allocates nothing, takes no lock and posts nothing. */
class DeferredParameterNotifications : private juce::Timer
{
public:
    /** Tells one parameter's listeners its current value. Message thread. */
    using Notify = std::function<void (juce::AudioProcessorParameter&)>;

    /** parameters: the set, each at most once, alive as long as this. notify: how a parameter's listeners are told
        (empty: sendValueChangedMessageToListeners with its value). Polling starts at once. */
    explicit DeferredParameterNotifications (std::vector<juce::AudioProcessorParameter*> parameters, Notify notify = {},
                                             int pollsPerSecond = 60);
    ~DeferredParameterNotifications() override;

    /** Sets the parameter's value without telling its listeners, and marks it when the value changed. The value is
        made finite first: a NaN leaves the parameter as it was, a value outside 0..1 is limited to it. False, with
        nothing done, for a parameter outside the set. Any thread; wait-free, allocates nothing. */
    bool setValue (juce::AudioProcessorParameter& parameter, float newValue) noexcept;

    /** Whether listeners wait to be told. Any thread. */
    bool isPending() const noexcept { return anyMarked.load (std::memory_order_acquire); }

    /** What a poll does: tells the listeners of every marked parameter, once each, and unmarks it. True when any was
        told. Message thread. */
    bool serve();

    /** The set of a VST3 wrapper's parameters, `processor`'s (a type with getParamIDs() and
        getParamForVSTParamID(), such as the framework's JuceAudioProcessor), its bypass and program parameters
        included: each ID the host may send a value for. */
    template <typename Processor>
    static std::unique_ptr<DeferredParameterNotifications> overParameters (Processor& processor, Notify notify)
    {
        std::vector<juce::AudioProcessorParameter*> set;
        for (const auto id : processor.getParamIDs())
            set.push_back (processor.getParamForVSTParamID (id));
        return std::make_unique<DeferredParameterNotifications> (std::move (set), std::move (notify));
    }

    /** Stops the polls (serve still works), holding the message gate (MessageGate::HostCall): no poll is under way
        meanwhile, as every turn of the plug-in's loop holds the gate, and none starts after. Not the framework's
        message-manager lock, which waits for a turn of the plug-in's own thread while a host that releases the
        plug-in may hold a lock of its own around the release. Any thread that may take the gate. */
    void stop();

private:
    void timerCallback() override;
    int indexOf (const juce::AudioProcessorParameter& parameter) const noexcept;

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<std::pair<const juce::AudioProcessorParameter*, int>> byAddress; // sorted, for the lookup
    std::unique_ptr<std::atomic<bool>[]> marked;
    std::atomic<bool> anyMarked { false };
    Notify notify;

    JUCE_DECLARE_NON_COPYABLE (DeferredParameterNotifications)
};
} // namespace sorvane::boundary
