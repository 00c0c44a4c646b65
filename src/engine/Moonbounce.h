#pragma once

#include <array>
#include <vector>

namespace sorvane::engine
{
/** The ten Moonbounce echo times in whole notes, in the order of the "moonTime" choices
    (1/16, 1/8T, 1/8, 3/16, 1/4T, 1/4, 3/8, 1/2, 3/4, 1 bar). */
inline constexpr std::array<double, 10> moonbounceLengths { 1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 3.0 / 16.0, 1.0 / 6.0,
                                                            1.0 / 4.0,  3.0 / 8.0,  1.0 / 2.0, 3.0 / 4.0,  1.0 };

/** The Moonbounce settings of one block, read from the parameters by the processor. */
struct MoonbounceSettings
{
    bool on = false;
    bool pingPong = false;
    int time = 3;           ///< index into moonbounceLengths (clamped where used)
    float feedback = 0.35f; ///< 0..0.95 (clamped where used)
    float mix = 0.2f;       ///< 0..1 (clamped where used)
    double bpm = 120.0;     ///< tempo the echo time follows
};

/** The echo time of the settings in seconds: the note length at the settings' tempo (at least 20 bpm). Any thread. */
double moonbounceDelaySeconds (const MoonbounceSettings& settings) noexcept;

/** The tail the host is told about: 16 s for the capture and the reverb, plus, while the echo is on and audible, the
    time its echoes need to fall by 60 dB (at most 30 s more). Any thread. */
double tailLengthSeconds (const MoonbounceSettings& settings) noexcept;

/** The Moonbounce: a tempo-synced stereo echo whose feedback keeps the band between 140 Hz and 5.2 kHz, with a
    ping-pong mode in which the echoes cross sides. */
struct Moonbounce
{
    double sampleRate = 48000.0;
    std::vector<float> lineLeft, lineRight; ///< four seconds each (plus 4 samples)
    int writeIndex = 0;
    double delaySmoothed = -1.0; ///< the gliding delay in samples; -1 until the next block sets it
    float wet = 0.0f;            ///< the gliding wet level
    float upperCoef = 0.0f, lowerCoef = 0.0f;
    float upperLeft = 0.0f, upperRight = 0.0f, lowerLeft = 0.0f, lowerRight = 0.0f;

    /** Sizes the lines for the rate and clears them. Allocates only when the line length changes. Not the audio
        thread. */
    void prepare (double rate);

    /** Both lines zeroed, the delay unset, the wet level and the filter states 0. Audio thread. */
    void clear() noexcept;

    /** Adds the echo to the block in place; right may be null (a one-channel block). Audio thread. */
    void process (const MoonbounceSettings& settings, float* left, float* right, int numSamples) noexcept;
};
} // namespace sorvane::engine
