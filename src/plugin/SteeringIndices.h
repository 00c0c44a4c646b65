#pragma once

#include "plugin/Destinations.h"
#include "plugin/ParameterLayout.h"

#include <array>

namespace sorvane
{
/** Flat indices of the parameters that the modulation slots, the MIDI performance switches and the anchor weights
    read, resolved once from their string IDs. */
struct SteeringIndices
{
    struct Lfo
    {
        int dest, depth, rate, sync, phase, shape;
    };

    std::array<Lfo, 4> lfos;
    int pressureDest, pressureAmount, wheelDest, wheelAmount;
    int envDest, envAmount, envAttack, envDecay, envSustain;
    int mpeSlideDest, hold, gravity, neutral;
    std::array<int, 7> biases; ///< Drift .. Flare
};

/** The indices, looked up once for the module on first use. Call it first from the message thread. */
const SteeringIndices& steeringIndices();

/** A modulation destination resolved: its parameter ID, flat index and range. */
struct DestinationRange
{
    const char* id = nullptr; ///< null for "off" or a parameter the tree does not hold
    int index = -1;
    float min = 0.0f, max = 0.0f;
};

/** The 60 destinations resolved, in the order of the destination list. Built once on first use; call it first from
    the message thread. */
const std::array<DestinationRange, params::numDestinations>& destinationRanges();

/** The destination of a destination choice's raw value (truncated, clamped to 0..59); null for none.
    Audio-thread safe once built. */
const DestinationRange* destinationFor (float rawChoice) noexcept;

/** The destination of the mod wheel's raw choice value: 2..60 select destination entry value - 1; "off", "Tremolo"
    and anything else none. Audio-thread safe once built. */
const DestinationRange* wheelDestinationFor (float rawChoice) noexcept;
} // namespace sorvane
