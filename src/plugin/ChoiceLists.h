#pragma once

#include <juce_core/juce_core.h>

namespace sorvane::params
{
/** The name of wave index (clamped to 0..8): "SPECTRUM" .. "ROSIN". Any thread. */
const char* waveName (int index);

/** The six week-loop lengths: "2 bars" .. "64 bars". */
juce::StringArray orbitNames();

/** The index of the loop length that equals `bars` exactly among 2, 4, 8, 16, 32, 64; 0 when none does. */
int orbitIndex (double bars);

/** Texts for a list of bar lengths: whole bars ("1 bar", "3 bars"), longer fractions ("1.5 bars") and reduced
    sixteenths below one bar ("3/8 bar"). */
juce::StringArray makeBarLengthNames (const double* bars, int count);

/** The thirteen Transit lengths, built once on first use (thread-safe) and kept until the module unloads. */
const juce::StringArray& transitBarNames();

/** The five LFO shapes: "Sine", "Triangle", "Saw", "Square", "S&H". */
juce::StringArray lfoShapeNames();

/** The ten Moonbounce note divisions, "1/16" .. "1 bar". */
juce::StringArray noteDivisionNames();

/** The twelve temperament roots, with sharps and flats as players name them ("C#", "Eb"). */
juce::StringArray rootNoteNames();

/** The "fileBars" index to use for a stored index written when the list had `savedCount` entries. An old four-entry
    list (1, 2, 4, 8 bars) maps to the nearest current length; any other count keeps the index. */
int remapFileBarsIndex (int index, int savedCount);

/** Moves value (0..1) towards 0 for a negative amount or towards 1 for a positive one; the result stays in 0..1. */
float tilt (float value, float amount);
} // namespace sorvane::params
