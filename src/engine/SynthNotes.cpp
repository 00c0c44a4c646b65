/*
 * Turns note events into voice starts and releases, either polyphonically over a pool of voices or
 * in mono on voice 0 alone. noteOn records the note and a rising age for the voice it starts, and
 * voice stealing and noteOff later read those records. A voiceNotes entry of -1 marks a voice that
 * no key holds, though it may still be sounding its release.
 */
#include "engine/Synth.h"

#include <algorithm>

namespace sorvane::engine
{
int Synth::chooseVoice() const noexcept
{
    for (auto k : voiceOrder)
        if (voices[(size_t) k].stage == idle)
            return k;

    // No idle voice: steal the earliest-started released one, else the earliest-started of all.
    int best = -1;
    for (int k = 0; k < numVoices; ++k)
        if (voiceNotes[(size_t) k] == -1 && (best < 0 || voiceAges[(size_t) k] < voiceAges[(size_t) best]))
            best = k;
    if (best >= 0)
        return best;

    best = 0;
    for (int k = 1; k < numVoices; ++k)
        if (voiceAges[(size_t) k] < voiceAges[(size_t) best])
            best = k;
    return best;
}

int Synth::noteOn (int note, float velocity)
{
    if (mono)
    {
        // Removing the note first keeps it in the stack only once, so a repeated note moves to the
        // back as the newest.
        monoStack.erase (std::remove (monoStack.begin(), monoStack.end(), note), monoStack.end());
        monoStack.push_back (note);
        // Legato needs another held key: with 60 sounding and held, pressing 64 makes the stack
        // 60, 64 and glides from 60.
        const bool legato = monoStack.size() >= 2 && monoNote >= 0 && voices[0].stage != idle;
        voices[0].start (note, velocity, legato, legato ? monoNote : -1, glideSeconds, legato);
        monoNote = note;
        monoVelocity = velocity;
        lastNote = note;
        voiceNotes[0] = note;
        voiceAges[0] = ++ageCounter;
        assignChannel (0);
        return 0;
    }

    const auto k = chooseVoice();
    if (fileRetrig)
        for (int other = 0; other < numVoices; ++other)
            if (other != k)
                voices[(size_t) other].takeFadeTarget = 0.0f;

    auto& voice = voices[(size_t) k];
    const bool legato = voice.stage != idle;
    voice.start (note, velocity, legato, glideSeconds > 0.0f ? lastNote : -1, glideSeconds, false);
    lastNote = note;
    voiceNotes[(size_t) k] = note;
    voiceAges[(size_t) k] = ++ageCounter;
    assignChannel (k);
    return k;
}

void Synth::noteOff (int note) noexcept
{
    if (mono)
    {
        monoStack.erase (std::remove (monoStack.begin(), monoStack.end(), note), monoStack.end());
        if (note == monoNote)
        {
            if (monoStack.empty())
            {
                if (voices[0].stage != idle)
                    voices[0].stage = release;
                voices[0].reader.loop = false;
                monoNote = -1;
                voiceNotes[0] = -1;
            }
            else
            {
                const auto newest = monoStack.back();
                // Returns to the newest key still held, gliding from the released one. It gets the
                // velocity of the latest noteOn, since the stack keeps notes only.
                voices[0].start (newest, monoVelocity, true, note, glideSeconds, true);
                monoNote = newest;
                voiceNotes[0] = newest;
            }
            return;
        }
    }

    // Mono also gets here when the released note is not monoNote, so another voice still holding
    // that note is let go.
    for (int k = 0; k < numVoices; ++k)
    {
        if (voiceNotes[(size_t) k] != note)
            continue;
        if (voices[(size_t) k].stage != idle)
            voices[(size_t) k].stage = release;
        voices[(size_t) k].reader.loop = false;
        voiceNotes[(size_t) k] = -1;
    }
}

void Synth::releaseAll() noexcept
{
    for (auto& v : voices)
        if (v.stage != idle)
            v.stage = release;
    for (auto& v : voices)
        v.reader.loop = false;
    voiceNotes.fill (-1);
    forgetHeldNotes();
}

void Synth::forgetHeldNotes() noexcept
{
    monoStack.clear();
    monoNote = -1;
}
} // namespace sorvane::engine
