#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace sorvane::engine
{
/** One grain of the noise cloud. samplesLeft <= 0 marks a free grain. */
struct NoiseGrain
{
    int samplesLeft = 0;
    float amplitude = 0.0f, gainLeft = 0.0f, gainRight = 0.0f;
    float fastEnv = 0.0f, slowEnv = 0.0f, fastCoef = 0.0f, slowCoef = 0.0f;
    float norm = 1.0f;
};

/** The crackle: a cloud of up to 256 short noise grains, each with a swell-and-decay envelope, a random level and a
    stereo place, added to the output after the voices. Its loudness follows the signal it is added to. */
struct NoiseCloud
{
    double energy = 0.0; ///< sum of the cloud's squared output over the last block (meter)
    std::array<NoiseGrain, 256> grains {};
    std::uint64_t rng = 3807173;
    float level = 0.0f, tone = 0.0f, release = 0.0f, density = 0.0f;
    double sampleRate = 48000.0;
    float follower = 0.0f, dcLeft = 0.0f, dcRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;

    /** Sets the rate and resets. Not the audio thread. */
    void prepare (double rate) noexcept;

    /** Every grain free, the filters at rest and the random generator back at its seed. Audio thread. */
    void reset() noexcept;

    /** Adds the cloud into the first count samples of the buffer (a one-channel buffer receives both sides) and
        returns the grain rate in grains per second. level 0..1 (at or below 1e-4 resets and adds nothing), tone,
        release and density 0..1. Audio thread. */
    float render (juce::AudioBuffer<float>& buffer, int count, float level, float tone, float release,
                  float density) noexcept;

    /** The same on raw channels; right may equal left or be null (one channel). Audio thread. */
    float render (float* left, float* right, int count, float level, float tone, float release,
                  float density) noexcept;

    /** The grain rate for a density 0..1: 0.5 to 60 grains per second. */
    static float grainRate (float density) noexcept;

    /** The next draw of the generator, 0 <= u < 1. Audio thread. */
    float nextUniform() noexcept;

    /** Starts a grain in the first free slot, or in place of the quietest when all sound. Audio thread. */
    void startGrain() noexcept;
};
} // namespace sorvane::engine
