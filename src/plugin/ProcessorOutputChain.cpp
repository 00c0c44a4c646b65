/*
 * Takes the block's buffer and works on it in place: tremolo, noise cloud, two low-cut stages,
 * retrograde, rhythm gate, moonbounce, space, temperature filters, kill fade and output level.
 * runOutputChain fixes that order, with taps for scope, meters and capture at set points between
 * the stages. prepareOutputChain has to come first, as it gives the stages their sample rate and
 * the ramps their lengths. Settings come from the block's parameter snapshot and voicing, while
 * ramps, phases and held values live in members and carry over from block to block.
 */
#include "plugin/SorvaneProcessor.h"

#include "plugin/ParameterLayout.h"
#include "plugin/SteeringIndices.h"

#include "engine/SilentPaths.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{
/** Flat indices of the output chain's parameters that the render path's own table does not hold. */
struct ChainIndices
{
    // chainIndices() fills these by position, so a field added or moved here needs the same change
    // in its list.
    int retrograde, retrogradeSolo, retroBars, embers, temperature, tempLfoRate, tempLfoDepth, tempLfoSync, gravity,
        gate, whispSync, tremoloRate;
};

const ChainIndices& chainIndices()
{
    // The names are looked up once, on the first call. prepareOutputChain makes that call too,
    // which keeps the string lookups out of rendering.
    static const ChainIndices indices {
        params::parameterIndex ("retrograde"),  params::parameterIndex ("retrogradeSolo"),
        params::parameterIndex ("retroBars"),   params::parameterIndex ("embers"),
        params::parameterIndex ("temperature"), params::parameterIndex ("tempLfoRate"),
        params::parameterIndex ("tempLfoDepth"), params::parameterIndex ("tempLfoSync"),
        params::parameterIndex ("gravity"),     params::parameterIndex ("gate"),
        params::parameterIndex ("whispSync"),   params::parameterIndex ("tremoloRate"),
    };
    return indices;
}

// A resonance of 1/sqrt(2) gives a second-order high-pass without a peak at its corner, so running
// two stages in series adds no bump around 28 Hz.
void prepareLowCut (engine::StateVariableFilter& filter, double rate)
{
    filter.setType (engine::StateVariableFilter::Type::highpass);
    filter.prepare (rate);
    filter.setCutoffFrequency (28.0f);
    filter.setResonance (0.70710677f);
    filter.reset();
}

void runLowCut (engine::StateVariableFilter& filter, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = std::min (buffer.getNumChannels(), 2);
    auto silent = true;
    for (int ch = 0; ch < channels && silent; ++ch)
        silent = engine::allPositiveZero (buffer.getReadPointer (ch), buffer.getNumSamples());
    if (silent)
    {
        // Settling comes before the rest test, so a filter that comes to rest here can skip this
        // very block. The skip leaves the buffer untouched, which already holds the right output.
        filter.settle();
        // At rest with silent input the filter gives +0.0f and stays at rest.
        if (engine::useSilentPaths() && filter.isAtRest())
            return;
    }

    // Silent input still goes through here while the filter is not at rest, so its tail can ring
    // out.
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = filter.processSample (ch, data[i]);
    }
}
} // namespace

// With modulated set, feedback and mix come from the block's modulated snapshot, which belongs to
// rendering; without it every value is a raw parameter read. The switches and the time are raw in
// both cases.
engine::MoonbounceSettings SorvaneProcessor::moonbounceSettings (double bpm, bool modulated) const noexcept
{
    const auto& id = renderParameterIndices();
    // Raw reads go to the parameters themselves, so the host may ask for the tail from any thread.
    const auto raw = [this] (int index) { return blockParameters.sources[(size_t) index].load(); };

    engine::MoonbounceSettings s;
    s.on = raw (id.moonOn) > 0.5f;
    s.pingPong = raw (id.moonPingPong) > 0.5f;
    s.time = (int) raw (id.moonTime);
    s.feedback = modulated ? blockParameters.modulatedValue (id.moonFeedback) : raw (id.moonFeedback);
    s.mix = modulated ? blockParameters.modulatedValue (id.moonMix) : raw (id.moonMix);
    // The test also fails for NaN, so an unusable tempo of any kind becomes 120.
    s.bpm = bpm > 0.0 ? bpm : 120.0;
    return s;
}

void SorvaneProcessor::prepareOutputChain (double rate, int largestBlock)
{
    const auto& chain = chainIndices();
    const auto raw = [this] (int index) { return blockParameters.sources[(size_t) index].load(); };

    noiseCloud.prepare (rate);
    space.prepare (rate, largestBlock);
    moonbounce.prepare (rate);
    prepareLowCut (lowCutA, rate);
    prepareLowCut (lowCutB, rate);
    temperatureFilters.prepare (rate);
    // Ramp lengths are in samples: 50 ms is 2400 steps at 48 kHz, and the 15 ms below is 720.
    // Setting current and target together makes the first block start on the parameter's value
    // instead of gliding to it.
    temperatureRamp.reset (static_cast<int> (0.05 * rate));
    temperatureRamp.setCurrentAndTargetValue (raw (chain.temperature));
    retrograde.prepare (rate, raw (chain.retrograde));
    capture.prepare (rate);
    reverbSizeBlocks = 0;
    tempLfoRamp.reset (static_cast<int> (0.015 * rate));
    tempLfoRamp.setCurrentAndTargetValue (0.0f);
    tempLfoPhase = 0.0;
    tempWasRunning = false;
    rhythmGate.prepare (rate);
}

void SorvaneProcessor::runOutputChain (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto& id = renderParameterIndices();
    const auto& chain = chainIndices();
    const auto& p = blockParameters;
    const auto numSamples = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();
    // Leaves before any state moves, so a pending reverbSizeFollow request waits for the next
    // block. The code below relies on at least one sample: applyTremolo divides by the count and
    // the ramps skip numSamples - 1.
    if (numSamples < 1 || channels < 1)
        return;
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    applyTremolo (buffer);

    // Noise cloud; synced to the sky, the grains thicken with the approaches around the play position.
    auto density = voiceSettings.noiseDensity;
    // Scales the density between 15 % and 100 %. A sky density of 0.3 gives 0.51 * 0.85 + 0.15,
    // about 0.58; from about 0.59 upwards the full density is kept.
    if (p.isOn (chain.whispSync))
        density *= std::clamp (1.7f * skyFeatures.density, 0.0f, 1.0f) * 0.85f + 0.15f;
    readout.noiseRate = noiseCloud.render (buffer, numSamples, voiceSettings.noiseLevel, voiceSettings.noiseTone,
                                           voiceSettings.noiseRelease, density);

    tapScope (buffer);
    measureFundamental();
    readMeters (numSamples);

    // The two low-cut stages run together while the second holds sound (then the first's output could not make it
    // settle, which running them one after the other checks for); otherwise one after the other.
    const auto lowCutInput = std::min (buffer.getNumChannels(), 2);
    // Testing the left channel is enough, since sound in one channel already fails runLowCut's
    // silence test. A silent left with sound on the right takes the other branch, which filters
    // both.
    if (lowCutInput == 2 && ! lowCutB.wouldSettle()
        && ! engine::allPositiveZero (left, numSamples))
    {
        engine::StateVariableFilter::processPair (lowCutA, lowCutB, left, right, numSamples);
    }
    else
    {
        runLowCut (lowCutA, buffer);
        runLowCut (lowCutB, buffer);
    }

    // Captured ahead of retrograde, gate, moonbounce and space, so none of them is in the captured
    // sound.
    capture.capture (left, right, numSamples, channels);

    engine::RetrogradeParams retro;
    retro.amount = p.modulatedValue (chain.retrograde);
    retro.solo = p.isOn (chain.retrogradeSolo);
    retro.barsIndex = p.choice (chain.retroBars, 0, 3);
    retro.beatsPerBar = timing.beatsPerBar;
    retro.bpm = timing.bpm;
    retro.transportRunning = timing.transportRunning();
    retrograde.process (retro, left, right, numSamples);

    // Counted in blocks of the block's whole length: a block played in parts offline counts once, at its end.
    const auto blockLength = std::max (1, std::max (timing.blockSamples, numSamples));
    // A request opens a window of about half a second in which the held size follows the voicing:
    // 48 kHz with 512-sample blocks gives 46 blocks. Outside it, space keeps the last size copied,
    // whatever the voicing does.
    if (reverbSizeFollow.exchange (false))
        reverbSizeBlocks = std::max (1, static_cast<int> (renderRate * 0.5 / blockLength));
    if (reverbSizeBlocks > 0)
    {
        heldReverbSize = liveVoicing.reverbSize;
        if (timing.endsBlock)
            --reverbSizeBlocks;
    }
    engine::SpaceParams spaceParams;
    spaceParams.cloudSend = liveVoicing.cloudSend;
    spaceParams.shimmer = liveVoicing.shimmer;
    spaceParams.size = heldReverbSize;
    spaceParams.decay = liveVoicing.reverbDecay;
    spaceParams.mix = liveVoicing.spaceMix;
    spaceParams.absorb = p.modulatedValue (id.absorb);
    space.setParams (spaceParams);
    spaceChunk = p.isOn (chain.embers) ? 0 : 16;

    rhythmGate.process (p.isOn (chain.gate), orbitProfile.data(), (int) orbitProfile.size(),
                        skyPosition.weekPosition, left, right, numSamples);

    moonbounce.process (moonbounceSettings (timing.bpm, true), left, right, numSamples);

    // A block of 40 samples in chunks of 16 runs as 16, 16 and 8.
    if (spaceChunk == 0 || spaceChunk >= numSamples)
        space.process (left, right, numSamples);
    else
        for (int start = 0; start < numSamples; start += spaceChunk)
            space.process (left + start, right != nullptr ? right + start : nullptr,
                           std::min (spaceChunk, numSamples - start));

    // Temperature: the block uses the ramps' values at its first sample.
    const auto target = p.modulatedValue (chain.temperature);
    // An unchanged target is left alone, so a ramp under way runs on.
    if (! juce::approximatelyEqual (target, temperatureRamp.getTargetValue()))
        temperatureRamp.setTargetValue (target);
    const auto t = temperatureRamp.getNextValue();
    // One step was taken by getNextValue, so skipping the rest moves the ramp by exactly the
    // block's length.
    temperatureRamp.skip (numSamples - 1);

    const auto lfoRate = static_cast<double> (p.modulatedValue (chain.tempLfoRate));
    const auto running = timing.transportRunning();
    // While the transport runs, the phase follows from the song position, so the same place gives
    // the same phase: beat 8 at 120 bpm is 4 s, one full cycle at 0.25 Hz. Stopped, it runs on
    // from the last phase.
    auto phase = running ? lfoRate * timing.ppq * 60.0 / timing.bpm
                         : tempLfoPhase + lfoRate * numSamples / renderRate;
    // Taking off the floor wraps negative positions too (-0.25 becomes 0.75), and a non-finite
    // phase restarts at 0 instead of staying in the member.
    tempLfoPhase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;

    const auto depth0 = p.modulatedValue (chain.tempLfoDepth);
    auto depth = depth0;
    if (p.isOn (chain.tempLfoSync))
    {
        // Gravity 0 closes the LFO entirely. At gravity 1, nearness moves the depth from a quarter
        // to the whole.
        depth = (std::clamp (skyNearness, 0.0f, 1.0f) * 0.75f + 0.25f) * depth0
                * std::pow (std::clamp (p.modulatedValue (chain.gravity), 0.0f, 1.0f), 0.6f);
    }
    const auto lfo = depth * static_cast<float> (std::sin (2.0 * 3.141592653589793 * tempLfoPhase));
    // Starting the transport can make the phase jump to the song position, so the ramp is set
    // there outright; later changes glide.
    if (running && ! tempWasRunning)
        tempLfoRamp.setCurrentAndTargetValue (lfo);
    else if (! juce::approximatelyEqual (lfo, tempLfoRamp.getTargetValue()))
        tempLfoRamp.setTargetValue (lfo);
    tempWasRunning = running;
    const auto l = tempLfoRamp.getNextValue();
    tempLfoRamp.skip (numSamples - 1);

    const auto temperatureNow = std::clamp (l + t, -1.0f, 1.0f);
    readout.temperatureNow = temperatureNow;
    // The share of the set depth that the sync lets through, 1 with sync off. The threshold avoids
    // dividing by a depth near zero.
    readout.skyLetThrough = depth0 > 0.0001f ? depth / depth0 : 0.0f;
    temperatureFilters.process (
        engine::designTemperature (temperatureNow, p.modulatedValue (id.resonance), renderRate), buffer);

    publishHeldNotes();
    runKillFade (buffer);

    // Measured after the kill fade but before the output level, so the level setting does not
    // affect the peak.
    outputPeak = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
        outputPeak = std::max (outputPeak, buffer.getMagnitude (ch, 0, numSamples));

    applyOutputLevel (buffer);
}

void SorvaneProcessor::applyTremolo (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto& ix = steeringIndices();
    const auto& p = blockParameters;
    const auto numSamples = buffer.getNumSamples();

    // The mod wheel's Tremolo choice takes no modulation slot: the wheel sets the depth here.
    const auto depth = p.choice (ix.wheelDest, 0, params::numDestinations + 1) == 1
                           ? std::abs (p.rawValue (ix.wheelAmount)) * modulators.wheelSmoothed
                           : 0.0f;
    auto increment = (double) p.modulatedValue (chainIndices().tremoloRate) / renderRate;
    if (! std::isfinite (increment))
        increment = 0.0;

    // Both depths must be near zero: a wheel just returned to 0 still needs this block to fade
    // out. The phase moves on regardless, so the tremolo's timing does not depend on when it is
    // heard.
    if (depth <= 0.0001f && tremoloDepth <= 0.0001f)
    {
        const auto phase = tremoloPhase + increment * numSamples;
        tremoloPhase = phase - std::floor (phase);
        tremoloDepth = 0.0f;
        return;
    }

    // The depth moves across the block, so a moving wheel does not click.
    const auto depthStep = (depth - tremoloDepth) / (float) numSamples;
    for (int i = 0; i < numSamples; ++i)
    {
        // Counting from i + 1 lands the last sample on the new depth, where the next block starts.
        const auto d = tremoloDepth + (float) (i + 1) * depthStep;
        // The gain only dips: 1 at phase 0, and 1 - d at phase 0.5.
        const auto gain = 1.0f - d * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * tremoloPhase));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.getWritePointer (ch)[i] *= gain;

        tremoloPhase += increment;
        if (tremoloPhase >= 1.0)
            tremoloPhase -= std::floor (tremoloPhase);
    }
    tremoloDepth = depth;
}
} // namespace sorvane
