#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace sorvane
{
/** One built-in temperament: each pitch class's offset from equal temperament in cents, counted upward from the
    chosen root. `label` is a shorter name for tight places, or null to use `name`. */
struct Temperament
{
    const char* name;
    const char* description;
    std::array<float, 12> cents;
    const char* label;
};

/** The six temperaments in the order of the "temperament" parameter's choices. Constant; any thread. */
extern const std::array<Temperament, 6> temperaments;

/** The six temperament names, in table order, as the "temperament" choice texts. Any thread. */
juce::StringArray temperamentNames();

/** The short label of temperament index (clamped to 0..5): its own label where it has one ("Well"), else its
    name. Any thread. */
juce::String temperamentLabel (int index);
} // namespace sorvane
