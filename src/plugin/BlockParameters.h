#pragma once

#include "plugin/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

namespace sorvane
{
/** Flat indices of the parameters the render path reads, resolved once from their string IDs. */
struct RenderParameterIndices
{
    int week, orbit, wave, interval, pair, tone, space, attack, release, decay, sustain, body, mono, transit,
        transitRate, transitSet, transitSync, transitBars, crackle, whispTone, whispRelease, whispDensity, edge,
        absorb, level, airlock, bendRange, mpe, mpeBend, resonance, sampleLevel, waveLevel, pitch, detune,
        sampleRoot, grainMs, fileBoost, muteWave, mutePair, muteFile, muteNoise, sampleTune, shimmer, fileRetrig,
        hull, fileSync, fileBars, glide, wander, width, velocityCurve, velocityToTone, temperament, temperRoot,
        frame, moonOn, moonTime, moonFeedback, moonMix, moonPingPong;
};

/** The indices, looked up once for the module on first use. Call it first from the message thread. */
const RenderParameterIndices& renderParameterIndices();

/** Where a block reads one parameter's raw value: the parameter itself. A host's automation sets the parameter on the
    audio thread and tells its listeners, the value tree state's raw value among them, later on the message thread:
    the parameter holds the value the block must hear. */
struct ParameterSource
{
    const juce::RangedAudioParameter* parameter = nullptr;

    /** The value in the parameter's own range, as the value tree state's raw value holds it once told; 0 without a
        parameter. Always finite and within the range: a parameter holding a NaN (whatever set it) reads as its
        default, one outside 0..1 as the nearer end, so that no block hands a non-finite value to a path that keeps
        state from block to block. Any thread; lock-free. */
    float load() const noexcept
    {
        if (parameter == nullptr)
            return 0.0f;
        auto v = parameter->getValue();
        if (! std::isfinite (v))
            v = parameter->getDefaultValue();
        return parameter->convertFrom0to1 (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));
    }
};

/** One block's parameter values: every parameter's raw value loaded once, and a modulated copy that the
    modulation slots may change (the parameters themselves are never written). The parameters are resolved once
    when the processor is built. */
struct BlockParameters
{
    std::array<ParameterSource, params::numParameters> sources {};
    std::array<float, params::numParameters> raw {};
    std::array<float, params::numParameters> modulated {};

    /** Resolves the 116 parameters in flat order. Message thread, at construction. */
    void attach (juce::AudioProcessorValueTreeState& state);

    /** Loads every raw value and resets the modulated copy to it. Audio thread; lock-free. */
    void load() noexcept;

    float rawValue (int index) const noexcept { return raw[(size_t) index]; }
    float modulatedValue (int index) const noexcept { return modulated[(size_t) index]; }
    bool isOn (int index) const noexcept { return raw[(size_t) index] > 0.5f; }
    int choice (int index, int lowest, int highest) const noexcept;
};
} // namespace sorvane
