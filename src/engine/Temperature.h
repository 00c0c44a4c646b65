#pragma once

#include "engine/StateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace sorvane::engine
{
/** The filter settings one temperature gives. */
struct TemperatureDesign
{
    float coolCutoff = 20000.0f, coolResonance = 0.70710677f; ///< low-pass, Hz and Q
    float hotCutoff = 16.0f, hotResonance = 0.70710677f;      ///< high-pass, Hz and Q
    float trim = 1.0f;                                         ///< output gain that offsets the resonance
};

/** The design for temperature -1 (cool) .. 1 (hot) and resonance 0..1 at the rate: the low-pass falls from 20 kHz to
    800 Hz as it cools, the high-pass rises from 16 Hz to 300 Hz as it heats, each with Q up to 4. Cutoffs stay below
    0.45 x the rate, so the filters stay stable at any rate. Any thread. */
TemperatureDesign designTemperature (float temperature, float resonance, double sampleRate) noexcept;

/** The temperature filters of the output chain: the cool low-pass, then the hot high-pass, with the trim. */
struct TemperatureFilters
{
    StateVariableFilter coolFilter, hotFilter;
    double sampleRate = 48000.0;

    /** Prepares both filters for the rate and two channels, at rest (20 kHz, or below 0.45 x the rate, and 16 Hz).
        Not the audio thread. */
    void prepare (double rate);

    /** Clears both filters' states. Audio thread. */
    void reset() noexcept;

    /** Sets the design and filters the block in place. Audio thread. */
    void process (const TemperatureDesign& design, juce::AudioBuffer<float>& buffer) noexcept;
};
} // namespace sorvane::engine
