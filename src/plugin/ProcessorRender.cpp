#include "plugin/SorvaneProcessor.h"

#include "engine/Moonbounce.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{
/** Gain of a level in dB; at or below -100 dB silence. */
float decibelGain (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}
} // namespace

void SorvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports no usable rate gets the fallback for everything that derives from the rate.
    renderRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;

    levelReset = true;
    for (auto& word : heldNotes)
        word.store (0);

    synth.prepare (renderRate, &wavetables[0]);

    prepareOutputChain (renderRate, samplesPerBlock);
    reverbSizeFollow.store (true);

    std::array<float, engine::numAnchors> hollowAlone {};
    hollowAlone[engine::hollow] = 1.0f;
    liveVoicing = engine::blendAnchors (engine::anchorVoicings, hollowAlone);
}

void SorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Saves the floating-point mode, flushes denormals for the call and restores the mode on return.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    buffer.clear();
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    blockParameters.load();
    applyPerformanceSwitches();
    requestWeek();
    readPlayHead (numSamples);
    applyVoiceSettings();

    const auto target = blendedTarget();

    // The audio thread's own reference: a replaced take is released here when this was its last holder.
    takeForAudio = currentTake();
    synth.setTake (takeForAudio.get());

    updateLiveVoicing (target);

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

    // The output level.
    const auto gain = decibelGain (voiceSettings.level);
    if (levelReset)
    {
        outputGain = gain;
        levelReset = false;
    }
    if (numSamples > 0)
        buffer.applyGainRamp (0, numSamples, outputGain, gain);
    outputGain = gain;
}

double SorvaneProcessor::getTailLengthSeconds() const
{
    return engine::tailLengthSeconds (moonbounceSettings (hostBpm.load(), false));
}

void SorvaneProcessor::applyPerformanceSwitches() noexcept
{
    const auto& id = renderParameterIndices();
    const auto& p = blockParameters;

    // While a release of the switch waits for the message thread, the airlock counts as off.
    const auto engaged = p.isOn (id.airlock) && ! airlockReleased.load();
    if (engaged && ! synth.droneOn)
        synth.engageDrone();
    synth.droneOn = engaged;
    for (auto& v : synth.voices)
        v.takeGateClosing = engaged;

    static constexpr float bendRanges[] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 12.0f, 24.0f };
    synth.bendRange = bendRanges[p.choice (id.bendRange, 0, 7)];

    const auto mpeOn = p.isOn (id.mpe);
    if (synth.mpe && ! mpeOn)
        synth.channelBends.fill (0.0f);
    synth.mpe = mpeOn;

    static constexpr float mpeRanges[] = { 12.0f, 24.0f, 48.0f, 96.0f };
    synth.mpeBendRange = mpeRanges[p.choice (id.mpeBend, 0, 3)];
}

void SorvaneProcessor::requestWeek()
{
    const auto value = blockParameters.rawValue (renderParameterIndices().week);
    if (! std::isfinite (value))
        return;

    const auto week = (int) value;
    if (week != loadedWeekIndex && week != pendingWeekIndex.load())
    {
        pendingWeekIndex.exchange (week);
        triggerAsyncUpdate();
    }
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

    static constexpr double orbitLengths[] = { 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };
    timing.orbitBars = orbitLengths[blockParameters.choice (renderParameterIndices().orbit, 0, 5)];
}

engine::Voicing SorvaneProcessor::blendedTarget() const noexcept
{
    // With no sky the voicing rests on Hollow alone, in the table of the chosen texture set.
    std::array<float, engine::numAnchors> weights {};
    weights[engine::hollow] = 1.0f;
    const auto& table = blockParameters.isOn (renderParameterIndices().hull) ? engine::widenedAnchors()
                                                                             : engine::anchorVoicings;
    return engine::blendAnchors (table, weights);
}

void SorvaneProcessor::updateLiveVoicing (engine::Voicing target) noexcept
{
    engine::applyVoicingEdits (target, voiceSettings.edits);

    // A 25 ms one-pole at block rate; the voices then ramp per sample toward the result.
    const auto share = (float) (1.0 - std::exp (-(double) timing.numSamples / renderRate / 0.025));
    engine::smoothVoicing (liveVoicing, target, share);

    liveVoicing.pairInterval = engine::intervalSemitones (voiceSettings.interval);
    liveVoicing.pairLevel = target.pairLevel * voiceSettings.pairLevel;
    liveVoicing.waveLevel = target.waveLevel * voiceSettings.waveLevel;
}

void SorvaneProcessor::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 1)
        return;

    const auto status = data[0] & 0xF0;
    const auto channel = (data[0] & 0x0F) + 1;
    const auto member = synth.mpe && channel >= 2 ? channel : 0;
    const auto first = numBytes > 1 ? data[1] & 0x7F : 0;
    const auto second = numBytes > 2 ? data[2] & 0x7F : 0;

    const auto noteOff = [this, member] (int note)
    {
        if (member == 0 || synth.mono)
        {
            synth.noteOff (note);
            return;
        }
        for (int k = 0; k < engine::numVoices; ++k)
        {
            if (synth.voiceNotes[(size_t) k] != note || synth.voiceChannels[(size_t) k] != member)
                continue;
            auto& voice = synth.voices[(size_t) k];
            if (voice.stage != engine::idle)
                voice.stage = engine::release;
            voice.reader.loop = false;
            synth.voiceNotes[(size_t) k] = -1;
        }
    };

    switch (status)
    {
        case 0x90:
            if (numBytes < 3)
                break;
            if (second > 0)
            {
                auto velocity = (float) second / 127.0f;
                if (synth.velocityExponent != 1.0f)
                    velocity = std::pow (std::clamp (velocity, 0.0f, 1.0f), synth.velocityExponent);
                synth.currentChannel = member;
                synth.noteOn (first, velocity);
            }
            else
            {
                noteOff (first);
            }
            break;

        case 0x80:
            if (numBytes >= 2)
                noteOff (first);
            break;

        case 0xE0:
        {
            if (numBytes < 3)
                break;
            const auto v = second * 128 + first - 8192;
            const auto bend = v >= 0 ? (float) v / 8191.0f : (float) v / 8192.0f;
            if (member == 0)
                synth.bendTarget = bend;
            else
                synth.channelBends[(size_t) member] = bend;
            break;
        }

        case 0xB0:
            if (numBytes < 3)
                break;
            if (first == 123)
                synth.releaseAll();
            else if (first == 121)
                synth.bendTarget = 0.0f;
            break;

        default:
            break;
    }
}
} // namespace sorvane
