/*
 * Turns parameter IDs into flat array positions once, then takes a snapshot of the parameter
 * values for each block. attach must run before load, since a source without a parameter reads as
 * 0. After load, raw holds the values as set, while modulated starts equal to it and may then be
 * changed by the modulation slots.
 */
#include "plugin/BlockParameters.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
const RenderParameterIndices& renderParameterIndices()
{
    // The initialiser runs once, even if threads race to the first call; later calls skip the
    // string lookups and return the same struct.
    static const auto indices = []
    {
        const auto find = [] (const char* id)
        {
            const auto index = params::parameterIndex (id);
            jassert (index >= 0);
            // Where the assertion is compiled out, an ID that isn't found falls back to index 0,
            // so array accesses stay in bounds but read the first parameter.
            return std::max (index, 0);
        };

        RenderParameterIndices i {};
        i.week = find ("week");
        i.orbit = find ("orbit");
        i.wave = find ("wave");
        i.interval = find ("interval");
        i.pair = find ("pair");
        i.tone = find ("tone");
        i.space = find ("space");
        i.attack = find ("attack");
        i.release = find ("release");
        i.decay = find ("decay");
        i.sustain = find ("sustain");
        i.body = find ("body");
        i.mono = find ("mono");
        i.transit = find ("transit");
        i.transitRate = find ("transitRate");
        i.transitSet = find ("transitSet");
        i.transitSync = find ("transitSync");
        i.transitBars = find ("transitBars");
        i.crackle = find ("crackle");
        i.whispTone = find ("whispTone");
        i.whispRelease = find ("whispRelease");
        i.whispDensity = find ("whispDensity");
        i.edge = find ("edge");
        i.absorb = find ("absorb");
        i.level = find ("level");
        i.airlock = find ("airlock");
        i.bendRange = find ("bendRange");
        i.mpe = find ("mpe");
        i.mpeBend = find ("mpeBend");
        i.resonance = find ("resonance");
        i.sampleLevel = find ("sampleLevel");
        i.waveLevel = find ("waveLevel");
        i.pitch = find ("pitch");
        i.detune = find ("detune");
        i.sampleRoot = find ("sampleRoot");
        i.grainMs = find ("grainMs");
        i.fileBoost = find ("fileBoost");
        i.muteWave = find ("muteWave");
        i.mutePair = find ("mutePair");
        i.muteFile = find ("muteFile");
        i.muteNoise = find ("muteNoise");
        i.sampleTune = find ("sampleTune");
        i.shimmer = find ("shimmer");
        i.fileRetrig = find ("fileRetrig");
        i.hull = find ("hull");
        i.fileSync = find ("fileSync");
        i.fileBars = find ("fileBars");
        i.glide = find ("glide");
        i.wander = find ("wander");
        i.width = find ("width");
        i.velocityCurve = find ("velocityCurve");
        i.velocityToTone = find ("velocityToTone");
        i.temperament = find ("temperament");
        i.temperRoot = find ("temperRoot");
        i.frame = find ("frame");
        i.moonOn = find ("moonOn");
        i.moonTime = find ("moonTime");
        i.moonFeedback = find ("moonFeedback");
        i.moonMix = find ("moonMix");
        i.moonPingPong = find ("moonPingPong");
        return i;
    }();
    return indices;
}

void BlockParameters::attach (juce::AudioProcessorValueTreeState& state)
{
    // Slot i belongs to parameterSpecs[i], so the order of that table fixes what each flat index
    // means in all three arrays.
    for (size_t i = 0; i < sources.size(); ++i)
        sources[i].parameter = state.getParameter (params::parameterSpecs[i].id);
}

void BlockParameters::load() noexcept
{
    for (size_t i = 0; i < sources.size(); ++i)
        raw[i] = sources[i].load();
    // Copying the whole array drops the previous block's modulation, so changes can't add up from
    // block to block.
    modulated = raw;
}

// Reads raw, so modulation never moves a choice. The fraction is cut off before clamping: with
// limits 0 and 3, 2.7 gives 2 and 5.0 gives 3. Requires lowest <= highest.
int BlockParameters::choice (int index, int lowest, int highest) const noexcept
{
    const auto v = raw[(size_t) index];
    return std::isfinite (v) ? std::clamp ((int) v, lowest, highest) : lowest;
}
} // namespace sorvane
