#include "plugin/SorvaneProcessor.h"

#include "plugin/ChoiceLists.h"

#include "engine/Moonbounce.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
void SorvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports no usable rate gets the fallback for everything that derives from the rate.
    renderRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;

    levelReset = true;
    outputPeak = 0.0f;
    clearNoteSets();

    synth.prepare (renderRate, &wavetables[0]);
    keyboardMidi.ensureSize (64 * 1024);
    bypassMidi.ensureSize (64 * 1024);

    prepareOutputChain (renderRate, samplesPerBlock);
    reverbSizeFollow.store (true);
    prepareWeekPosition();

    std::array<float, engine::numAnchors> hollowAlone {};
    hollowAlone[engine::hollow] = 1.0f;
    liveVoicing = engine::blendAnchors (engine::anchorVoicings, hollowAlone);
}

void SorvaneProcessor::updateKeyboard (juce::MidiBuffer& midi, int numSamples) noexcept
{
    // The keyboard reads each message as a juce::MidiMessage, which keeps up to a pointer's size in place and copies
    // anything longer (a long system exclusive) to the heap. It only cares about notes, so a block with a long
    // message is shown to it without them.
    constexpr int longestInPlace = (int) sizeof (void*);
    auto anyLong = false;
    for (const auto metadata : midi)
        anyLong = anyLong || metadata.numBytes > longestInPlace;

    if (! anyLong)
    {
        keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
        return;
    }

    keyboardMidi.clear();
    for (const auto metadata : midi)
        if (metadata.numBytes <= longestInPlace)
            keyboardMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    const auto read = keyboardMidi.getNumEvents();
    keyboardState.processNextMidiBuffer (keyboardMidi, 0, numSamples, true);
    if (keyboardMidi.getNumEvents() == read)
        return;

    // Notes were played on the keyboard: the block becomes the keyboard's copy with the long messages put back.
    for (const auto metadata : midi)
        if (metadata.numBytes > longestInPlace)
            keyboardMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    midi.clear();
    midi.addEvents (keyboardMidi, 0, -1, 0);
}

void SorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Saves the floating-point mode, flushes denormals for the call and restores the mode on return.
    juce::ScopedNoDenormals noDenormals;
    audioActivity.blockStarted();

    const auto numSamples = buffer.getNumSamples();
    buffer.clear();
    updateKeyboard (midi, numSamples);
    if (killRequest.exchange (false))
        takeKillRequest();

    blockParameters.load();
    applyPerformanceSwitches();
    requestWeek();
    readPlayHead (numSamples);
    // The take once a block: every later step of the block reads takeForAudio.
    adoptTake();
    rebuildModulation();
    applyVoiceSettings();
    updateWeekPosition();

    const auto target = blendedTarget();

    updateLiveVoicing (target);
    setLevelTarget();

    // The voices, between the MIDI events, so that every event acts at its own sample.
    int rendered = 0;
    for (const auto metadata : midi)
    {
        const auto position = std::clamp (metadata.samplePosition, 0, numSamples);
        if (position > rendered)
        {
            synth.render (buffer, rendered, position - rendered, liveVoicing);
            rendered = position;
        }
        handleMidiEvent (metadata.data, metadata.numBytes);
    }
    if (rendered < numSamples)
        synth.render (buffer, rendered, numSamples - rendered, liveVoicing);

    runOutputChain (buffer);
    publishEndOfBlock();
}

void SorvaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Only short messages are kept (three bytes at most), which the buffer holds in the room reserved at prepare.
    bypassMidi.clear();
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 2 || metadata.numBytes > 3)
            continue;
        const auto status = data[0] & 0xF0;
        const auto endsNote = status == 0x80 || (status == 0x90 && metadata.numBytes == 3 && (data[2] & 0x7F) == 0);
        const auto controller = status == 0xB0 && metadata.numBytes == 3 ? data[1] & 0x7F : -1;
        if (endsNote || controller == 64 || controller == 120 || controller == 123)
            bypassMidi.addEvent (data, metadata.numBytes, metadata.samplePosition);
    }

    processBlock (buffer, bypassMidi);
    buffer.clear();
}

double SorvaneProcessor::getTailLengthSeconds() const
{
    return engine::tailLengthSeconds (moonbounceSettings (hostBpm.load(), false));
}

void SorvaneProcessor::requestWeek()
{
    if (askForWeek (blockParameters.rawValue (renderParameterIndices().week)))
        requestHandOver();
}

bool SorvaneProcessor::askForWeek (float weekValue) noexcept
{
    if (! std::isfinite (weekValue))
        return false;

    const auto week = (int) weekValue;
    if (week == loadedWeekIndex.load() || week == pendingWeekIndex.load())
        return false;

    pendingWeekIndex.exchange (week);
    return true;
}

void SorvaneProcessor::readPlayHead (int numSamples) noexcept
{
    timing = {};
    timing.numSamples = numSamples;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                timing.ppq = *ppq;
                timing.ppqValid = true;
            }

            // A tempo of zero, below zero or not finite is no tempo at all.
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            {
                timing.bpm = *bpm;
                hostBpm.store (*bpm);
            }

            if (const auto signature = position->getTimeSignature())
                if (signature->numerator >= 1 && signature->denominator >= 1)
                    timing.beatsPerBar = 4.0 * signature->numerator / signature->denominator;

            timing.isPlaying = position->getIsPlaying();
        }
    }

    const auto orbit = blockParameters.choice (renderParameterIndices().orbit, 0, (int) params::orbitLengths.size() - 1);
    timing.orbitBars = (double) params::orbitLengths[(size_t) orbit];
}

void SorvaneProcessor::updateLiveVoicing (engine::Voicing target) noexcept
{
    engine::applyVoicingEdits (target, voiceSettings.edits);
    modulators.envelope.releaseSeconds = target.release; // the envelope modulator's release from the next block

    // A 25 ms one-pole at block rate; the voices then ramp per sample toward the result.
    const auto share = (float) (1.0 - std::exp (-(double) timing.numSamples / renderRate / 0.025));
    engine::smoothVoicing (liveVoicing, target, share);

    liveVoicing.pairInterval = engine::intervalSemitones (voiceSettings.interval);
    liveVoicing.pairLevel = target.pairLevel * voiceSettings.pairLevel;
    liveVoicing.waveLevel = target.waveLevel * voiceSettings.waveLevel;
}
} // namespace sorvane
