#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace sorvane::boundary
{
/** The parameters a VST3 plug-in stands in for MIDI controllers with (a VST3 host sends controllers as parameter
    changes): 16 channels of 130 controllers each (the 128, channel pressure and pitch bend, numbered as the VST3
    numbers them), one ID after another from a first ID on, channel by channel.

    The component makes it once, before anything plays, and never changes it: the audio thread turns a change of such
    a parameter in process() into its MIDI message from this alone. It never asks the edit controller, which a host
    may disconnect, terminate or let go of on another thread at any moment, nor a table the controller's installing of
    its processor writes. */
class MidiControllerParameters
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 130;
    static constexpr int channelPressure = 128, pitchBend = 129;

    /** firstId: the parameter that stands for controller 0 of channel 1. */
    explicit MidiControllerParameters (std::uint32_t firstId = 0) noexcept : first (firstId) {}

    /** The parameters of a VST3 wrapper's `processor` (the framework's JuceAudioProcessor): after its own, from the
        first ID the framework's edit controller numbers them from (a fixed ID with managed parameters, else the
        count of the processor's parameters). */
    template <typename Processor>
    static MidiControllerParameters of (Processor& processor)
    {
        return MidiControllerParameters { static_cast<std::uint32_t> (processor.isUsingManagedParameters()
                                                                          ? Processor::paramMidiControllerOffset
                                                                          : processor.getParamIDs().size()) };
    }

    /** Whether a host's question of the mapping names a controller that exists: the one event bus (0), channels 0 to
        15 and controllers 0 to 129 (pitch bend the last). Anything else, the program change and the VST3's numbers
        past the table included, is no controller: its table is never read for it. */
    static bool isController (std::int32_t bus, std::int16_t channel, std::int16_t number) noexcept
    {
        return bus == 0 && channel >= 0 && channel < numChannels && number >= 0 && number < numControllers;
    }

    /** Whether parameter `id` stands for a controller. Any thread; wait-free. */
    bool contains (std::uint32_t id) const noexcept
    {
        return id >= first && id - first < (std::uint32_t) (numChannels * numControllers);
    }

    /** The MIDI message that a change of parameter `id` to the normalised `value` makes: a controller, channel
        pressure or pitch bend on its channel. Nothing for a parameter that stands for no controller, or for a NaN
        (the controller keeps its last value); a value outside 0..1, infinities included, is limited to it. Any
        thread; allocates nothing. */
    std::optional<juce::MidiMessage> messageFor (std::uint32_t id, double value) const noexcept;

private:
    std::uint32_t first;
};
} // namespace sorvane::boundary
