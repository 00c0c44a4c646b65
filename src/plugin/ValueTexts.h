#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace sorvane::params
{
/** A value-to-text function as the parameters take it: the real value and the host's maximum length (ignored). */
using ValueText = std::function<juce::String (float value, int maximumLength)>;

/** Fixed decimals, a "+" before positive values when showPlus is set, then the suffix. */
ValueText numberText (int decimals, const juce::String& suffix, bool showPlus);

/** Two decimals, no sign: 0.35, -0.40. */
ValueText plainText();
/** Two decimals with a plus for positive values: +0.25, 0.00. */
ValueText signedText();
/** One decimal in decibels with a plus for positive values: +1.5 dB. */
ValueText decibelText();

// The formatters below are pure functions of the real value; any thread.
juce::String percentOrOffText (float v, int);
juce::String secondsPerWaveText (float v, int);
juce::String noiseLevelText (float v, int);
juce::String noiseToneText (float v, int);
juce::String noiseReleaseText (float v, int);
juce::String noiseDensityText (float v, int);
juce::String temperatureText (float v, int);
juce::String pitchText (float v, int);
juce::String spreadText (float v, int);
/** A MIDI note's name with sharps, octave = note / 12 - 2 (60 is C3); empty outside 0..127. */
juce::String noteNameText (int note, int);
juce::String grainText (float v, int);
juce::String fileTuneText (float v, int);
juce::String slowRateText (float v, int);
juce::String lfoRateText (float v, int);
juce::String glideText (float v, int);
juce::String wanderText (float v, int);
juce::String widthText (float v, int);
juce::String phaseText (float v, int);
juce::String envTimeText (float v, int);
juce::String tremoloRateText (float v, int);
juce::String velocityCurveText (float v, int);
juce::String frameText (float v, int);

/** x with exactly `decimals` decimals and a leading "-" for negative values (even when it rounds to zero). */
juce::String fixed (double x, int decimals);
/** x as the editor shows it: `fixed`, but a value that rounds to zero never carries a minus sign ("0.00", not
    "-0.00"). Every number the editor writes goes through this. */
juce::String displayFixed (double x, int decimals);
/** x with up to six significant digits and no trailing zeros: 12.5, 100, 0.05. */
juce::String general (double x);
/** x rounded to the nearest integer, ties to even, as a decimal integer. */
juce::String whole (double x);
} // namespace sorvane::params
