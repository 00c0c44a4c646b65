#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace torvik::testing
{
/** The fundamental in Hz of a periodic signal, by a normalised-difference (YIN-style) search between minHz and
    maxHz with parabolic refinement; 0 when nothing periodic is found. */
double estimatePitch (const float* samples, int count, double sampleRate, double minHz = 30.0, double maxHz = 5000.0);

/** Root mean square of count samples. */
double rms (const float* samples, int count);

/** Largest absolute sample; infinity when any sample is NaN or infinite. */
double peakOrInfinity (const float* samples, int count);

/** Index of the first sample whose magnitude exceeds threshold, or -1. */
int firstAbove (const float* samples, int count, float threshold);

/** The left channel of a buffer as a vector. */
std::vector<float> leftOf (const juce::AudioBuffer<float>& buffer);

/** The largest absolute sample of x in [first, first + count), the range clipped to x. */
float peakOf (const std::vector<float>& x, int first, int count);

/** Semitones between two frequencies (b relative to a). */
double semitonesBetween (double a, double b);
} // namespace torvik::testing
