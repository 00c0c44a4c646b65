// The week on the audio thread: adopting a newly published week, the loop of bars around it, the sky measured at
// the play position, and the anchor weights and blended voicing the sky gives.

#include "plugin/SorvaneProcessor.h"

#include "engine/AnchorWeights.h"
#include "plugin/SteeringIndices.h"

namespace sorvane
{
namespace
{
/** The longest loop's step count: 64 bars of sixteenths. */
constexpr size_t longestProfile = 4096;
} // namespace

void SorvaneProcessor::prepareWeekPosition() noexcept
{
    skyPosition.reset();
    orbitPhase.store (0.0);
    skyNearness = 0.0f;
    skyFeatures.reset (renderRate);

    // Rebuilding the profile for a new week or loop length then never needs more memory on the audio thread.
    if (orbitProfile.capacity() < longestProfile)
        orbitProfile.reserve (longestProfile);
}

void SorvaneProcessor::updateWeekPosition() noexcept
{
    if (const auto* week = publishedWeeks.adopt())
        playedWeek = week;

    if (playedWeek != profileWeek || timing.orbitBars != profileBars)
    {
        engine::buildOrbitProfile (orbitProfile, playedWeek, timing.orbitBars);
        profileWeek = playedWeek;
        profileBars = timing.orbitBars;
    }

    engine::WeekTiming t;
    t.numSamples = timing.numSamples;
    t.sampleRate = renderRate;
    t.bpm = timing.bpm;
    t.beatsPerBar = timing.beatsPerBar;
    t.ppq = timing.ppq;
    t.transportRunning = timing.transportRunning();
    t.orbitBars = timing.orbitBars;
    t.weekOffset = (double) weekOffset.load (std::memory_order_relaxed);

    auto phase = orbitPhase.load (std::memory_order_relaxed);
    const auto jump = engine::advanceWeekPosition (skyPosition, phase, t);
    orbitPhase.store (phase, std::memory_order_relaxed);

    engine::updateDisplay (skyPosition, engine::measureDisplay (playedWeek, skyPosition.weekPosition), jump, t);
    skyNearness = skyPosition.shownPull;

    engine::smoothSkyFeatures (skyFeatures, engine::measureFeatures (playedWeek, skyPosition.weekPosition), t);
}

engine::Voicing SorvaneProcessor::blendedTarget() noexcept
{
    const auto& ix = steeringIndices();
    const auto& p = blockParameters;

    engine::AnchorWeightParams params;
    params.gravity = p.modulatedValue (ix.gravity);
    for (size_t k = 0; k < params.biases.size(); ++k)
        params.biases[k] = p.modulatedValue (ix.biases[k]);
    params.blendRest = p.isOn (ix.neutral);
    params.wide = p.isOn (renderParameterIndices().hull);

    const auto weights = engine::anchorWeights (skyFeatures, params);
    for (size_t k = 0; k < weights.size(); ++k)
        readout.anchorWeights[k] = weights[k];
    return engine::blendedVoicing (engine::restingWeights (weights, params), params.wide);
}
} // namespace sorvane
