#pragma once

#include "engine/Absorber.h"
#include "engine/Reverb.h"
#include "engine/ShimmerCloud.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace sorvane::engine
{
/** The inputs the render block hands to the Space every block. The defaults are the fixed values it passes. Values
    are limited to the ranges given here when they are handed over; a non-finite value counts as the default. */
struct SpaceParams
{
    float cloudSend = 0.0f;       ///< 0..1, ramped
    float cloudCharacter = 0.35f; ///< 0..1, ramped
    float shimmer = 0.0f;         ///< 0..1, ramped
    float size = 0.5f;            ///< 0..1, ramped
    float decay = 0.5f;           ///< 0..1, ramped
    float tilt = 0.0f;            ///< -1..1, ramped
    float stereoWidth = 0.6f;     ///< 0..2, ramped (0.5 keeps the image)
    float mix = 0.0f;             ///< 0..1, ramped
    float absorb = 0.35f;         ///< 0..1
    float modShape = 0.0f;        ///< 0 (random walk) .. 1 (sine)
    float preDelayMs = 39.5f;     ///< 0..500, ramped
    float lowDecayScale = 0.7f;   ///< 0..1
    float highDecayScale = 0.6f;  ///< 0..1
    float decayScale = 1.0f;      ///< 0..2
    float diffusionTrim = 0.0f;   ///< -1..1
    float earlyTrim = 0.0f;       ///< -1..1
    float dampingTrim = 0.0f;     ///< -1..1
    float modRateScale = 1.0f;    ///< 0..4
    float modDepthScale = 1.0f;   ///< 0..2
};

/** The tilt of the Space's wet signal: a one-pole split at 700 Hz with separate gains below and above. */
struct ShelfPair
{
    float coef = 0.0f, state = 0.0f, lowGain = 1.0f, highGain = 1.0f;
    float gainsFor = 0.0f; ///< the scaled tilt the gains were computed for
    bool hasGains = false;

    /** Tilt -1..1: +1 is -9 dB below and +9 dB above the crossover. Audio thread. */
    void setTilt (float t) noexcept;
};

/** The Space: the shimmer cloud feeds the reverb; the cloud and the reverb return are summed, tilted by the shelves,
    cleaned of resonant peaks by the absorber, widened with a soft clip and mixed with the dry signal at equal
    power. */
struct Space
{
    enum Ramp
    {
        rampCloudSend,
        rampCloudCharacter,
        rampShimmer,
        rampSize,
        rampDecay,
        rampTilt,
        rampStereoWidth,
        rampMix,
        rampPreDelay,
        numRamps
    };

    ShimmerCloud cloud;
    Reverb reverb;
    ShelfPair shelfLeft, shelfRight;
    Absorber absorber;
    std::array<std::vector<float>, 6> scratch; ///< dry, cloud and wet, left and right
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, numRamps> ramps;
    SpaceParams stored; ///< the last inputs handed over (the unramped ones are used as they are)
    double sampleRate = 48000.0;

    Space();

    /** Prepares every member for the rate, sizes the scratch channels for max(largest block, 8192) samples, sets the
        ramps to 50 ms and lands them on their targets, and resets. Reallocates only what changed size. Not the audio
        thread. */
    void prepare (double rate, int largestBlock);

    /** Cloud, reverb, shelf states and absorber reset and the scratch cleared (the kill fade's reset). Audio
        thread. */
    void reset() noexcept;

    /** Takes this block's inputs: the ramped ones become the ramps' targets, the others are stored. Audio thread. */
    void setParams (const SpaceParams& params) noexcept;

    /** Processes the buffer's first two channels in place (a one-channel buffer is read as both sides and receives
        their average); further channels are cleared. Audio thread; allocates only when the block is larger than
        prepared. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The same on raw channels; right may be null (one channel). Audio thread. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** The reverb settings the current ramp values and stored inputs give. */
    ReverbSettings reverbSettings() const noexcept;

    /** The inputs limited to their ranges. */
    static SpaceParams limited (const SpaceParams& params) noexcept;
};
} // namespace sorvane::engine
