#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace sorvane::params
{
/** How many entries the modulation-destination list has, "off" included. */
inline constexpr int numDestinations = 60;

/** The parameter ID each destination moves; entry 0 ("off") is null. Constant; read by the audio thread. */
extern const std::array<const char*, numDestinations> destinationTargets;

/** One group of the destination menus: its caption (null for the unnamed first group) and its members in menu order. */
struct DestinationSection
{
    const char* name;
    std::vector<int> indices;
};

/** The 60 destination names in stored order ("off", "Edge", "Tone", ...). A new array per call. */
juce::StringArray destinationNames();

/** The destination list with "Tremolo" inserted at index 1 (61 entries), for the mod wheel. A new array per call. */
juce::StringArray wheelDestinationNames();

/** The nine menu groups, built once on first use (thread-safe). */
const std::vector<DestinationSection>& destinationSections();

/** The 60 destination indices in menu order: the groups' members joined in group order. */
std::vector<int> destinationOrder();

/** The destination `step` places after `current` in menu order, clamped at both ends; a current index that is not a
    destination steps from the first position. */
int stepDestination (int current, int step);

/** As stepDestination, over the mod-wheel list's menu order (0, 1, then each destination entry plus one). */
int stepWheelDestination (int current, int step);

/** The target parameter ID of a destination choice's raw value (truncated, clamped to 0..59); null for "off".
    Audio-thread safe. */
const char* destinationTarget (float rawChoice) noexcept;

/** The target parameter ID of the mod wheel's raw choice value: entries 2..60 move destination k - 1; "off" and
    "Tremolo" (which drives the output tremolo) move no parameter. Audio-thread safe. */
const char* wheelDestinationTarget (float rawChoice) noexcept;
} // namespace sorvane::params
