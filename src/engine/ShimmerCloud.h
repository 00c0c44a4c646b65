#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sorvane::engine
{
/** One grain of the shimmer cloud. */
struct CloudGrain
{
    bool active = false;
    float position = 0.0f; ///< sample index into the history; may be negative before wrapping
    float ratio = 1.0f;    ///< 1, 2 or 4
    float age = 0.0f;
    float length = 0.0f;   ///< samples
    float amplitude = 0.0f;
    float pan = 0.0f;      ///< -1..1
    float gainLeft = 0.0f, gainRight = 0.0f;
    int shape = 0;         ///< 0..4
};

/** The first stage of the Space: records the last eight seconds or more of the dry signal and plays windowed grains
    out of that history, some of them one or two octaves up, each at a random stereo place. */
struct ShimmerCloud
{
    static constexpr int windowSize = 2048;
    static constexpr int maxGrains = 64;

    double sampleRate = 44100.0;
    int historySize = 0, historyMask = 0, writeIndex = 0;
    int historyQuiet = 0; ///< zeros written to both histories since the last other value (capped at their size)
    std::vector<float> historyLeft, historyRight;
    std::array<std::array<float, windowSize>, 5> windows {};
    std::array<CloudGrain, maxGrains> grains {};

    // Settings written by the Space every call.
    float send = 0.0f, character = 0.0f, octaveShare = 0.0f;
    float grainRate = 0.0f;       ///< grains per second
    float grainLength = 1000.0f;  ///< samples
    float startSpread = 1000.0f;  ///< samples
    float panSpread = 1.0f;
    float grainAmplitude = 1.0f;
    int shapeIndex = 0;
    float lowpassLeft = 0.0f, lowpassRight = 0.0f;

    float countdown = 0.0f;
    float stateLeft = 0.0f, stateRight = 0.0f;
    std::uint64_t rng = 20499;

    ShimmerCloud();

    /** Sets the rate, sizes both histories to the smallest power of two not below 8 s (reallocating only when that
        changes), fills the windows and resets. Not the audio thread. */
    void prepare (double rate);

    /** Histories zeroed, every grain stopped, the counters and filters at rest, the generator at its seed. Audio
        thread. */
    void reset() noexcept;

    /** Derives the settings from the cloud amount e, the character c and the octave share h (all 0..1). Audio
        thread. */
    void setAmounts (float e, float c, float h) noexcept;

    /** Records n samples of input and renders n samples of cloud. The outputs must not alias the inputs. Audio
        thread. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

    /** Starts one grain when a slot is free. Audio thread. */
    void spawnGrain() noexcept;

private:
    float nextUniform() noexcept;
};
} // namespace sorvane::engine
