#pragma once

#include "engine/Tilt.h"
#include "patches/FileBarLengths.h"

#include <juce_core/juce_core.h>

#include <array>

namespace sorvane::params
{
/** The name of wave index (clamped to 0..8): "SPECTRUM" .. "ROSIN". Any thread. */
const char* waveName (int index);

/** The week-loop lengths of the "orbit" choices, in bars, in their order. */
inline constexpr std::array<int, 6> orbitLengths { 2, 4, 8, 16, 32, 64 };

/** The pitch-bend ranges of the "bendRange" choices and of the "mpeBend" choices, in semitones, in their order. */
inline constexpr std::array<int, 8> bendRanges { 1, 2, 3, 4, 5, 7, 12, 24 };
inline constexpr std::array<int, 4> mpeBendRanges { 12, 24, 48, 96 };

/** Texts for a list of whole numbers, each followed by suffix: { 2, 4 } with " bars" gives "2 bars", "4 bars". */
template <size_t size>
juce::StringArray suffixedNames (const std::array<int, size>& values, const char* suffix)
{
    juce::StringArray texts;
    for (auto v : values)
        texts.add (juce::String (v) + suffix);
    return texts;
}

/** The six week-loop lengths: "2 bars" .. "64 bars". */
juce::StringArray orbitNames();

/** The index of the loop length in orbitLengths that equals `bars` exactly; 0 when none does. */
int orbitIndex (double bars);

/** Texts for a list of bar lengths: whole bars ("1 bar", "3 bars"), longer fractions ("1.5 bars") and reduced
    sixteenths below one bar ("3/8 bar"). */
juce::StringArray makeBarLengthNames (const double* bars, int count);

/** The Transit step lengths of the "transitBars" choices, in bars, in their order. */
inline constexpr std::array<double, 13> transitBarLengths { 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 3.0 / 8.0, 1.0 / 2.0,
                                                            3.0 / 4.0,  1.0,       1.5,       2.0,       3.0,
                                                            4.0,        8.0,       16.0 };

/** The thirteen Transit lengths, built once on first use (thread-safe) and kept until the module unloads. */
const juce::StringArray& transitBarNames();

/** The five LFO shapes: "Sine", "Triangle", "Saw", "Square", "S&H". */
juce::StringArray lfoShapeNames();

/** The ten Moonbounce note divisions, "1/16" .. "1 bar". */
juce::StringArray noteDivisionNames();

/** The twelve temperament roots, with sharps and flats as players name them ("C#", "Eb"). */
juce::StringArray rootNoteNames();

} // namespace sorvane::params
