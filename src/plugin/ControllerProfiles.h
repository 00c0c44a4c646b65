#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace sorvane::profiles
{
/** One bind of a profile: a MIDI controller number (-1 in an empty slot) and a parameter ID (null when empty). */
struct Bind
{
    int controller = -1;
    const char* parameterId = nullptr;
};

/** A controller profile: a piece of hardware, what the editor tells the user about it, and up to 13 binds.
    The filled binds come first. */
struct ControllerProfile
{
    const char* name;
    const char* description;
    std::array<Bind, 13> binds;
};

/** The number of rows in the table, "none" included. */
inline constexpr int numProfiles = 11;

/** The eleven profiles; row 0 is "none". A row's index is the CC map's profile index. Constant; any thread. */
extern const std::array<ControllerProfile, numProfiles> table;

/** The number of rows: 11. */
int count() noexcept;

/** The row whose name equals `name` exactly (case counts), 1..10; the older name "minilogue" gives 3; anything
    else 0. Any thread. */
int find (const juce::String& name);

/** The name of row `index` clamped to 0..10. Any thread. */
juce::String name (int index);
} // namespace sorvane::profiles
