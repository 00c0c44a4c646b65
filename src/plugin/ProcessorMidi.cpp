// MIDI on the audio thread: the performance switches read at the start of a block, and every event of the block
// (notes, pitch bend, pressure, controllers, program changes), read in place from the MIDI buffer.

#include "plugin/SorvaneProcessor.h"

#include "plugin/ChoiceLists.h"

#include "engine/EngineFunctions.h"
#include "plugin/SteeringIndices.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
void SorvaneProcessor::applyPerformanceSwitches() noexcept
{
    const auto& id = renderParameterIndices();
    const auto& p = blockParameters;

    // While a release of the switch waits for the message thread, the airlock counts as off. The message thread
    // switches the parameter off before it clears the release, so the release is read first and the parameter after
    // it, as it is now: the block's copy of the parameter may be older than the clearing.
    const auto released = airlockReleased.load();
    const auto engaged = ! released && p.isOn (id.airlock) && p.sources[(size_t) id.airlock].load() > 0.5f;
    if (engaged && ! synth.droneOn)
        synth.engageDrone();
    synth.droneOn = engaged;
    for (auto& v : synth.voices)
        v.takeGateClosing = engaged;

    synth.bendRange = (float) params::bendRanges[(size_t) p.choice (id.bendRange, 0, (int) params::bendRanges.size() - 1)];

    const auto mpeOn = p.isOn (id.mpe);
    if (synth.mpe && ! mpeOn)
        synth.channelBends.fill (0.0f);
    synth.mpe = mpeOn;

    synth.mpeBendRange =
        (float) params::mpeBendRanges[(size_t) p.choice (id.mpeBend, 0, (int) params::mpeBendRanges.size() - 1)];

    const auto hold = p.isOn (steeringIndices().hold);
    if (hold != holdOn)
    {
        holdOn = hold;
        if (hold)
            heldNotes = notesDown;
        else
            releaseLatchedNotes();
    }
}

void SorvaneProcessor::clearNoteSets() noexcept
{
    notesDown.clear();
    heldNotes.clear();
    publishHeldNotes();
    // The envelope modulator follows only notes the sets above still hold: one it kept following would hold it open
    // for good, no key or latch being left to let it go. Its running stage and level are left to release.
    modulators.envelope.notes.clear();

    // A host sends no MIDI while the plug-in is inactive, so a pedal lifted meanwhile was never seen: a prepared
    // plug-in starts with the pedal up and nothing waiting for it.
    sustainPedal = false;
    sustainedNotes.clear();
    for (auto& set : memberSustained)
        set.clear();
}

engine::NoteSet& SorvaneProcessor::sustainedSet (int member) noexcept
{
    return member >= 1 && member < (int) memberSustained.size() && ! synth.mono ? memberSustained[(size_t) member]
                                                                                : sustainedNotes;
}

void SorvaneProcessor::publishHeldNotes() noexcept
{
    for (int half = 0; half < 2; ++half)
        readout.heldNoteWords[(size_t) half] = engine::heldNoteWord (heldNotes.words, half);
}

void SorvaneProcessor::releaseLatchedNotes() noexcept
{
    // Latched notes whose key is still down keep sounding.
    heldNotes.forEachLowestFirst ([this] (int note)
    {
        if (notesDown.contains (note))
            return;
        synth.noteOff (note);
        modulators.envelope.notes.remove (note);
    });
    heldNotes.clear();
}

void SorvaneProcessor::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    // The event's bytes are read where the MIDI buffer holds them: nothing is copied, whatever the length.
    if (numBytes < 1)
        return;

    const auto status = data[0] & 0xF0;
    const auto channel = (data[0] & 0x0F) + 1;
    const auto member = synth.mpe && channel >= 2 ? channel : 0;
    const auto first = numBytes > 1 ? data[1] & 0x7F : 0;
    const auto second = numBytes > 2 ? data[2] & 0x7F : 0;

    switch (status)
    {
        case 0x90:
            if (numBytes < 3)
                break;
            if (second > 0)
                handleNoteOn (first, second, member, channel);
            else
                handleNoteOff (first, member);
            break;

        case 0x80:
            if (numBytes >= 2)
                handleNoteOff (first, member);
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
            if (numBytes >= 3)
                handleController (first, second, member);
            break;

        case 0xD0:
            if (numBytes >= 2)
                modulators.pressureTarget = (float) first / 127.0f;
            break;

        case 0xA0:
            // One pressure value for all notes, whichever note it came with.
            if (numBytes >= 3)
                modulators.pressureTarget = (float) second / 127.0f;
            break;

        case 0xC0:
            if (numBytes >= 2)
            {
                pendingProgram.store (first);
                requestHandOver();
            }
            break;

        default:
            break;
    }
}

bool SorvaneProcessor::handsOver (const juce::uint8* data, int numBytes) const noexcept
{
    // As handleMidiEvent and handleController decide: a program change, or a controller that sets a bound parameter
    // (not one of the fixed ones, not an MPE member's slide, not one being learnt).
    if (numBytes < 2)
        return false;
    const auto status = data[0] & 0xF0;
    if (status == 0xC0)
        return true;
    if (status != 0xB0 || numBytes < 3)
        return false;

    const auto controller = data[1] & 0x7F;
    const auto member = synth.mpe && (data[0] & 0x0F) >= 1;
    if ((controller == 74 && member) || controller == 64 || controller >= 120 || learnTarget.load() >= 0)
        return false;
    const auto index = ccMap.boundTo (controller);
    return index >= 0 && index < (int) pendingValues.size();
}

void SorvaneProcessor::handleNoteOn (int note, int velocity, int member, int channel) noexcept
{
    // A new chord under hold replaces the latched one.
    const auto newChord = holdOn && notesDown.empty();
    notesDown.add (note);
    if (holdOn)
    {
        if (newChord)
            heldNotes.clear();
        heldNotes.add (note);
    }

    auto& env = modulators.envelope;
    if (newChord)
    {
        synth.releaseAll();
        env.notes.clear();
    }
    env.notes.add (note);
    env.trigger = true;
    sustainedSet (member).remove (note); // only this channel's key is down again
    capture.noteStarted (note); // FREEZE takes the lowest note of the phrase as its root

    auto v = (float) velocity / 127.0f;
    if (synth.velocityExponent != 1.0f)
        v = std::pow (std::clamp (v, 0.0f, 1.0f), synth.velocityExponent);
    synth.currentChannel = member;
    const auto voice = synth.noteOn (note, v);
    if (voice >= 0 && voice < engine::numVoices)
        voiceMidiChannels[(size_t) voice] = channel;
}

void SorvaneProcessor::handleNoteOff (int note, int member) noexcept
{
    if (sustainPedal)
    {
        sustainedSet (member).add (note);
        return;
    }

    notesDown.remove (note);
    if (holdOn)
        return;

    releaseNote (note, member);
    modulators.envelope.notes.remove (note);
}

void SorvaneProcessor::releaseNote (int note, int member) noexcept
{
    if (member == 0 || synth.mono)
    {
        synth.noteOff (note);
        return;
    }

    // An MPE member channel releases only its own notes: those it started as a member, and those it started while
    // MPE was off (they carry no member channel, but their note-off arrives as a member's once MPE is on).
    for (int k = 0; k < engine::numVoices; ++k)
    {
        const auto own = synth.voiceChannels[(size_t) k] == member
                         || (synth.voiceChannels[(size_t) k] == 0 && voiceMidiChannels[(size_t) k] == member);
        if (synth.voiceNotes[(size_t) k] != note || ! own)
            continue;
        auto& voice = synth.voices[(size_t) k];
        if (voice.stage != engine::idle)
            voice.stage = engine::release;
        voice.reader.loop = false;
        synth.voiceNotes[(size_t) k] = -1;
    }
}

void SorvaneProcessor::handleController (int controller, int value, int member) noexcept
{
    auto& env = modulators.envelope;

    if (controller == 74 && member >= 1)
    {
        modulators.slideTarget = (float) value / 127.0f;
        return;
    }

    switch (controller)
    {
        case 64:
            if (value >= 64)
            {
                sustainPedal = true;
                return;
            }
            sustainPedal = false;
            // Channel 1 (and everything without MPE) first, then each member channel releases its own voices.
            for (int channel = 0; channel < (int) memberSustained.size(); ++channel)
            {
                auto& waiting = channel == 0 ? sustainedNotes : memberSustained[(size_t) channel];
                waiting.forEachLowestFirst ([this, &env, channel] (int note)
                {
                    notesDown.remove (note);
                    if (! holdOn)
                    {
                        releaseNote (note, channel);
                        // The same note may still be down on another member channel.
                        const auto& playing = synth.voiceNotes;
                        if (channel == 0 || std::find (playing.begin(), playing.end(), note) == playing.end())
                            env.notes.remove (note);
                    }
                });
                waiting.clear();
            }
            return;

        case 120:
            killFromController();
            return;

        case 121:
            synth.bendTarget = 0.0f;
            return;

        case 123:
            notesDown.clear();
            heldNotes.clear();
            sustainedNotes.clear();
            for (auto& set : memberSustained)
                set.clear();
            synth.releaseAll();
            env.notes.clear();
            return;

        default:
            break;
    }

    if (controller >= 120)
        return;

    const auto v = (float) value / 127.0f;
    if (controller == 1)
        modulators.wheelTarget = v;

    const auto target = learnTarget.exchange (-1);
    if (target >= 0)
    {
        // Learning binds this controller; its value is not applied.
        unbindParameter (target);
        ccMap.slots[(size_t) controller].exchange (target);
        return;
    }

    const auto index = ccMap.boundTo (controller);
    if (index >= 0 && index < (int) pendingValues.size())
    {
        pendingValues[(size_t) index].exchange (v);
        requestHandOver();
    }
}

void SorvaneProcessor::killFromController() noexcept
{
    // A kill already asked for (the KILL button, or a patch change) is served by this one, as the next block would
    // have served it: it may release the airlock unless a patch change raised it. Otherwise this kill is the player's
    // own, and a patch change that has raised its mark but not yet its request keeps the mark for the kill it asks
    // for next: taking the mark here would make that patch's kill count as a manual one.
    if (killRequest.exchange (false))
        takeKillRequest();
    else
        startKill (true);
}
} // namespace sorvane
