/*
 * Turns a parameter change into its MIDI message: the ID's offset from the first splits into
 * channel and controller number, and the value is scaled to 7 or 14 bits.
 */
#include "boundary/MidiControllerParameters.h"

#include "platform/FiniteHostValue.h"

#include <algorithm>
#include <cmath>

namespace sorvane::boundary
{
std::optional<juce::MidiMessage> MidiControllerParameters::messageFor (std::uint32_t id, double value) const noexcept
{
    if (! contains (id) || std::isnan (value))
        return std::nullopt;

    // With first at 100, ID 359 gives index 259: channel 2, number 129, the pitch bend.
    const auto index = (int) (id - first);
    const auto channel = index / numControllers + 1;
    const auto number = index % numControllers;
    const auto v = platform::finiteNormalised (value, 0.0);
    if (number == channelPressure)
        return juce::MidiMessage::channelPressureChange (channel, std::min (127, (int) (v * 128.0)));
    // 0.5 gives 8192, the wheel's centre; 1.0 gives 16384, cut to 16383.
    if (number == pitchBend)
        return juce::MidiMessage::pitchWheel (channel, std::min (0x3fff, (int) (v * 0x4000)));
    return juce::MidiMessage::controllerEvent (channel, number, std::min (127, (int) (v * 128.0)));
}
} // namespace sorvane::boundary
