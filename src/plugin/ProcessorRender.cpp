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

    // In real time the block is one part, and what its events ask of the message thread lands there by a later
    // block. Rendering offline, the block is cut just before each event that hands work over (a program change, a
    // learnt controller): each part starts with what the events before it asked for applied, so the change sounds
    // from its event's sample, whatever the clock.
    const auto offline = isNonRealtime();
    auto next = midi.cbegin();
    int start = 0;
    do
    {
        const auto end = offline ? partEnd (next, midi.cend(), start, numSamples) : numSamples;
        renderPart (buffer, start, end, next, midi.cend(), offline);
        start = end;
    } while (start < numSamples);
}

int SorvaneProcessor::partEnd (juce::MidiBufferIterator from, juce::MidiBufferIterator last, int start,
                               int numSamples) const noexcept
{
    for (auto event = from; event != last; ++event)
    {
        const auto metadata = *event;
        const auto position = std::clamp (metadata.samplePosition, 0, numSamples);
        if (position > start && position < numSamples && handsOver (metadata.data, metadata.numBytes))
            return position;
    }
    return numSamples;
}

void SorvaneProcessor::renderPart (juce::AudioBuffer<float>& block, int start, int end,
                                   juce::MidiBufferIterator& next, juce::MidiBufferIterator last, bool offline)
{
    const auto blockSamples = block.getNumSamples();
    const auto numSamples = end - start;

    // Offline, the events at the part's first sample up to the last that hands work over come first, and what they
    // (or a restore between blocks, or the "week" parameter) asked for is applied before the part reads anything.
    if (offline)
    {
        auto through = next;
        for (auto event = next; event != last && std::clamp ((*event).samplePosition, 0, blockSamples) <= start; ++event)
            if (handsOver ((*event).data, (*event).numBytes))
                through = std::next (event);
        for (; next != through; ++next)
            handleMidiEvent ((*next).data, (*next).numBytes);
        serveBlockRequests();
    }

    if (killRequest.exchange (false))
        takeKillRequest();

    blockParameters.load();
    applyPerformanceSwitches();
    requestWeek();
    if (offline)
        serveBlockRequests(); // the week the block's "week" value names, before the part adopts its week
    readPlayHead (start, numSamples);
    timing.blockSamples = blockSamples;
    timing.endsBlock = end == blockSamples;
    // The take once a block: every later step of the block reads takeForAudio.
    adoptTake();
    rebuildModulation();
    applyVoiceSettings();
    updateWeekPosition();

    const auto target = blendedTarget();

    updateLiveVoicing (target);
    setLevelTarget();

    if (numSamples == blockSamples)
    {
        renderVoices (block, start, blockSamples, next, last);
        runOutputChain (block);
    }
    else
    {
        // The part of the block's buffer this part fills: the block's own channels, from the part's first sample.
        juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), block.getNumChannels(), start, numSamples);
        renderVoices (part, start, blockSamples, next, last);
        runOutputChain (part);
    }
    publishEndOfBlock();
}

void SorvaneProcessor::renderVoices (juce::AudioBuffer<float>& part, int start, int blockSamples,
                                     juce::MidiBufferIterator& next, juce::MidiBufferIterator last) noexcept
{
    // The voices, between the MIDI events, so that every event acts at its own sample. A part that ends before the
    // block does leaves the events from its end on to the next part; the block's last part takes every event left,
    // those placed at or after the block's end included.
    const auto numSamples = part.getNumSamples();
    const auto end = start + numSamples;
    int rendered = 0;
    for (; next != last; ++next)
    {
        const auto metadata = *next;
        const auto position = std::clamp (metadata.samplePosition, 0, blockSamples);
        if (position >= end && end < blockSamples)
            break;
        const auto at = std::clamp (position - start, 0, numSamples);
        if (at > rendered)
        {
            synth.render (part, rendered, at - rendered, liveVoicing);
            rendered = at;
        }
        handleMidiEvent (metadata.data, metadata.numBytes);
    }
    if (rendered < numSamples)
        synth.render (part, rendered, numSamples - rendered, liveVoicing);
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

void SorvaneProcessor::readPlayHead (int offset, int numSamples) noexcept
{
    timing = {};
    timing.numSamples = numSamples;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            // A tempo of zero, below zero or not finite is no tempo at all.
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            {
                timing.bpm = *bpm;
                hostBpm.store (*bpm);
            }

            // A part of a block that starts after its first sample is that much further into the song.
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                timing.ppq = *ppq + (double) offset / renderRate * timing.bpm / 60.0;
                timing.ppqValid = true;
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
