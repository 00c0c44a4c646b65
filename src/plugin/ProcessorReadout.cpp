// What the render block publishes for the views: the scope, the fundamental, the source meters, and the values set
// at the end of a block.

#include "plugin/SorvaneProcessor.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
static_assert ((scopeSize & (scopeSize - 1)) == 0, "the scope index wraps with a mask");

// Averages the two channels into one trace; with a mono buffer right aliases left, so the sample
// passes unchanged. The buffer needs at least one channel.
void SorvaneProcessor::tapScope (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : left;

    auto write = std::clamp (readout.scopeWrite.load(), 0, scopeSize - 1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        readout.scopeRing[(size_t) write] = 0.5f * (left[i] + right[i]);
        // The mask takes the index from scopeSize - 1 back to 0.
        write = (write + 1) & (scopeSize - 1);
    }
    // Stored once, after the whole block is in the ring, so the index never runs ahead of the
    // samples written.
    readout.scopeWrite = write;
}

void SorvaneProcessor::measureFundamental() noexcept
{
    const auto& id = renderParameterIndices();
    const auto& p = blockParameters;

    // Zero stands for no fundamental: nothing sounds, or no note has been recorded.
    if (synth.activeVoices() == 0 || synth.lastNote < 0)
    {
        readout.fundamental = 0.0f;
        return;
    }

    // The pair sounds below the main oscillator only for the intervals below it, and only while it is heard.
    auto interval = engine::intervalSemitones (p.choice (id.interval, 0, 4));
    if (! (interval < 0.0f && p.rawValue (id.pair) > 0.001f && p.rawValue (id.mutePair) < 0.5f))
        interval = 0.0f;

    // Semitones from note 69 at 440 Hz: note 57 with no pitch offset or interval gives -12, hence
    // 220 Hz.
    const auto semitones = (double) interval + (double) p.rawValue (id.pitch) + synth.lastNote - 69.0;
    readout.fundamental = (float) (440.0 * std::exp2 (semitones / 12.0));
}

// Turns the energy gathered while rendering into RMS levels. Voice and drone sums are zeroed as
// they are read, so the next reading starts afresh.
void SorvaneProcessor::readMeters (int numSamples) noexcept
{
    double wave = 0.0, pair = 0.0, taken = synth.droneEnergy;
    synth.droneEnergy = 0.0;
    for (auto& v : synth.voices)
    {
        wave += v.waveEnergy;
        pair += v.pairEnergy;
        taken += v.takeEnergy;
        v.waveEnergy = v.pairEnergy = v.takeEnergy = 0.0;
    }

    // At least 1, so an empty block cannot divide by zero. An energy of 128 over 512 samples reads
    // 0.5.
    const auto m = (double) std::max (numSamples, 1);
    readout.meterWave = (float) std::sqrt (wave / m);
    readout.meterPair = (float) std::sqrt (pair / m);
    readout.meterTake = (float) std::sqrt (taken / m);
    readout.meterNoise = (float) std::sqrt (noiseCloud.energy / m);
}

// renderPart calls this last, so a block cut into parts publishes after each one and the final
// part's values remain.
void SorvaneProcessor::publishEndOfBlock() noexcept
{
    readout.shownPosition = (float) skyPosition.weekPosition;
    readout.activeVoices = synth.activeVoices();
    readout.passingIndex = skyPosition.passingIndex;
    readout.shownPull = skyPosition.shownPull;
    readout.shownSpeed = skyPosition.shownSpeed;
    readout.shownMass = skyPosition.shownMass;
    readout.shownCorona = skyPosition.shownCorona;
    readout.pitchBend = synth.bendTarget;
    readout.modWheel = modulators.wheelSmoothed;
}
} // namespace sorvane
