/*
 * Turns a captured buffer into a named take. Length, channel count and loudness are tested in that
 * order before any audio is copied, and a failed test returns null.
 */
#include "plugin/TakeFreeze.h"

#include <algorithm>
#include <cmath>

namespace sorvane::take
{
juce::String freezeName (int samples, double sampleRate, juce::Time when)
{
    const double seconds = sampleRate > 0.0 ? (double) samples / sampleRate : 0.0;
    return "Freeze " + when.formatted ("%H:%M") + "  " + juce::String (seconds, 1) + " s";
}

std::shared_ptr<ostvel::VoiceSample> fromSnapshot (const juce::AudioBuffer<float>& snapshot, int length, int channels,
                                                   double sampleRate, juce::Time when)
{
    const int count = std::min (snapshot.getNumSamples(), length);

    if (count < minimumFreezeSamples)
        return {};

    // For a snapshot of 2 channels, a request of 0 uses 1 and a request of 6 uses 2.
    const int used = channels > 0 ? std::min (snapshot.getNumChannels(), channels) : 1;

    if (used < 1 || snapshot.getNumChannels() < used)
        return {};

    double sum = 0.0;

    for (int i = 0; i < count; ++i)
    {
        double mix = 0.0;

        for (int c = 0; c < used; ++c)
            mix += snapshot.getSample (c, i);

        mix /= used;
        sum += mix * mix;
    }

    // The level is that of the mono mix, so channels of opposite sign cancel to silence; the
    // negated comparison also rejects NaN.
    if (! (std::sqrt (sum / count) >= 0.0001))
        return {};

    juce::AudioBuffer<float> audio (used, count);

    for (int c = 0; c < used; ++c)
        audio.copyFrom (c, 0, snapshot, c, 0, count);

    return ostvel::VoiceSample::create (audio, sampleRate, freezeName (count, sampleRate, when));
}
} // namespace sorvane::take
