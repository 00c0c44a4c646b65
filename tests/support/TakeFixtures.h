#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace torvik::testing
{
/** A sine of `frequency` Hz lasting `seconds`, the same on every channel; starts at its peak (a cosine) so that
    its first sample is already at full amplitude. */
juce::AudioBuffer<float> makeSine (double frequency, double seconds, double sampleRate, float amplitude = 0.5f,
                                   int channels = 1);

/** A band-limited sawtooth (harmonics up to a quarter of the rate) of `frequency` Hz. */
juce::AudioBuffer<float> makeSaw (double frequency, double seconds, double sampleRate, float amplitude = 0.4f);

/** `before` seconds of silence, the buffer, then `after` seconds of silence. */
juce::AudioBuffer<float> padWithSilence (const juce::AudioBuffer<float>& buffer, double before, double after,
                                         double sampleRate);

/** Writes the buffer into `file` as 16-bit audio with the format chosen by the file's extension (".wav", ".aif",
    ".flac", ".ogg"); returns false when no writer could be made. */
bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

/** Energy of `frequency` in the samples (Goertzel), normalised by the sample count. */
double toneEnergy (const float* samples, int count, double sampleRate, double frequency);

/** The frequency between `low` and `high` Hz with the most energy, searched in steps of a hundredth of a semitone. */
double strongestFrequency (const float* samples, int count, double sampleRate, double low, double high);

/** True when every sample of every channel is finite. */
bool allFinite (const juce::AudioBuffer<float>& buffer);

/** A fresh, empty folder under the temporary directory for one test's files, removed when the test process ends. */
juce::File makeScratchFolder (const juce::String& name);
} // namespace torvik::testing
