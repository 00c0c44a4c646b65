#pragma once

#include "engine/VoiceSample.h"

#include <memory>

namespace sorvane::take
{
/** Fewest samples of a FREEZE snapshot that can become a take. */
constexpr int minimumFreezeSamples = 1024;

/** The name of a FREEZE take: "Freeze " + the local time as hours:minutes + two spaces + the length in seconds with
    one decimal + " s", for example "Freeze 21:07  14.2 s". Any thread. */
juce::String freezeName (int samples, double sampleRate, juce::Time when);

/** Makes a take of the first `length` samples of `channels` channels of a FREEZE snapshot (length capped at the
    snapshot's capacity; `channels` 0 or less means one, more than the buffer holds means all it holds), named by
    `freezeName`, with the automatic trim. Null when fewer than 1024 samples are given, the mono mix's RMS is below
    0.0001 (silence), or nothing usable is left after the trim. Message thread. */
std::shared_ptr<ostvel::VoiceSample> fromSnapshot (const juce::AudioBuffer<float>& snapshot, int length, int channels,
                                                   double sampleRate, juce::Time when);
} // namespace sorvane::take
