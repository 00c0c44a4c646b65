#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace sorvane::scala
{
/** The most degrees a scale may have. */
inline constexpr int maxDegrees = 128;

/** The farthest a degree may lie from the scale's first note, in octaves. Anything beyond cannot be a meant tuning,
    and keeping it out means every note mapped from the table stays a finite number. */
inline constexpr int maxDegreeOctaves = 128;

/** maxDegreeOctaves in cents. */
inline constexpr double maxDegreeCents = maxDegreeOctaves * 1200.0;

/** The unit handed to the audio thread: degree k + 1 in cents above the first note in `cents[k]`, the last used
    entry being the period; `count` degrees (0 = no scale). */
struct TuningTable
{
    std::array<float, maxDegrees> cents {};
    int count = 0;
};

/** A parsed Scala scale: its description line and its tuning table. */
struct Scale
{
    juce::String description;
    std::array<float, maxDegrees> cents {};
    int count = 0;

    /** The cents and count as one table. */
    TuningTable tuningTable() const noexcept;
};

/** Parses the text of a Scala ".scl" file into scale. Returns false with error set to a lower-case clause without a
    final full stop (for example "degree 3 is not a ratio") when the text is not a usable scale; scale then holds
    partial results only. Every degree written on success is finite and within maxDegreeCents. Any thread; keeps
    no state. */
bool parse (const juce::String& text, Scale& scale, juce::String& error);
} // namespace sorvane::scala
