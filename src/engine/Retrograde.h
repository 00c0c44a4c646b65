#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace sorvane::engine
{
/** The inputs of one retrograde block. */
struct RetrogradeParams
{
    float amount = 0.0f;         ///< the modulated "retrograde", 0..1
    bool solo = false;           ///< "retrogradeSolo": the reversed sound replaces the dry one
    int barsIndex = 1;           ///< "retroBars": 1/2, 1, 2 or 4 bars (clamped)
    double beatsPerBar = 4.0;
    double bpm = 120.0;
    bool transportRunning = false;
};

/** The segment length in samples for the settings at the rate: a bar length of the "retroBars" choice, at least
    1024 samples and at most capacity. Any thread. */
int retrogradeSegmentLength (const RetrogradeParams& params, double sampleRate, int capacity) noexcept;

/** The retrograde: records the output in segments of a bar length and plays each finished segment backwards under
    the next, fading in and out at both ends. */
struct RetrogradeBuffers
{
    std::array<std::array<std::vector<float>, 2>, 2> buffers; ///< [buffer][channel], capacity samples each
    int activeBuffer = 0;   ///< the one being recorded
    int recordIndex = 0;
    int segmentLength = 0;
    int playLength = 0;     ///< the length of the segment now playing backwards
    bool retroWasRunning = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amount;
    double sampleRate = 48000.0;

    /** Sizes both stereo buffers for 8 s + 1 sample (reallocating only when the size changes), zeroes them and their
        counters, and sets the 50 ms amount ramp to start at initialAmount. Not the audio thread. */
    void prepare (double rate, float initialAmount);

    /** The buffers' capacity in samples. */
    int capacity() const noexcept { return static_cast<int> (buffers[0][0].size()); }

    /** Works in place on the block; right may be null (one channel). Audio thread. */
    void process (const RetrogradeParams& params, float* left, float* right, int numSamples) noexcept;

    /** Empties both buffers and the segment counters. Audio thread. */
    void clear() noexcept;
};
} // namespace sorvane::engine
