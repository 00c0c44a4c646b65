#pragma once

#include "engine/BodyResonator.h"
#include "engine/EngineFunctions.h"
#include "engine/LadderFilter.h"
#include "engine/TakeReader.h"
#include "engine/Voicing.h"
#include "engine/WaveTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace sorvane::engine
{
/** Where a voice's envelope is. */
enum EnvelopeStage : int
{
    idle = 0,
    attack = 1,
    decay = 2,
    sustain = 3,
    release = 4
};

/** The envelope's one-pole coefficient for a time in seconds at a rate: exp (-1 / (max (seconds, 0.5 ms) x rate)). */
inline float envelopeCoefficient (float seconds, double rate) noexcept
{
    return (float) std::exp (-1.0 / ((double) std::max (seconds, 0.0005f) * rate));
}

/** Envelope coefficients kept for one sample, one per stage, so that voices in the same stage with the same time
    work the exponential out once between them. Each entry is only used for the time and rate it was worked out for. */
struct SharedEnvelopeCoefficients
{
    struct Entry
    {
        float seconds = -1.0f, value = 0.0f;
        double rate = 0.0;
    };
    std::array<Entry, 5> entries {};

    /** envelopeCoefficient (seconds, rate), taken from the stage's entry when that holds the same time and rate. */
    float get (int stage, float seconds, double rate) noexcept
    {
        auto& e = entries[(size_t) std::clamp (stage, 0, 4)];
        if (seconds != e.seconds || rate != e.rate)
        {
            e.seconds = seconds;
            e.rate = rate;
            e.value = envelopeCoefficient (seconds, rate);
        }
        return e.value;
    }
};

/** The per-sample modulation every voice shares, built by the synth. */
struct VoiceContext
{
    float driftLfo = 0.0f;          ///< first shared LFO, -1..1
    float swellLfo = 0.0f;          ///< second shared LFO, -1..1
    float bend = 0.0f;              ///< pitch bend, semitones
    float wander = 0.0f;            ///< the "wander" amount
    const float* temperament = nullptr; ///< 12 semitone offsets from the root, or null
    int temperamentRoot = 0;        ///< pitch class of the temperament's root
    const float* scala = nullptr;   ///< 128 semitone offsets, one per MIDI note, or null

    /** The frequency ratios every voice shares at this sample, worked out once by the synth: 2^((driftPitch x driftLfo
        + bend) / 12), 2^(waveDetune / 1200) and 2^((pairDetune / 100 + pairInterval) / 12). A value of 0 or below
        means not given: the voice works it out itself. */
    float pitchRatio = 0.0f, detuneRatio = 0.0f, pairRatio = 0.0f;

    /** The envelope coefficients the voices share at this sample, or null: each voice works its own out. */
    SharedEnvelopeCoefficients* envelope = nullptr;
};

/** What a voice hands its filter path for one sample. */
struct VoiceSource
{
    float left = 0.0f, right = 0.0f; ///< the two inputs of drive and ladder (equal unless the take is stereo)
    float cutoff = 0.0f;             ///< the ladder's cutoff, Hz
    float amplitude = 0.0f;          ///< envelope, velocity, swell and gain
    bool stereo = false;             ///< whether the right path runs (a stereo take)
};

/** One voice: two wavetable oscillators on one wave, their ring product, noise and the take, through drive, a
    ladder low-pass, an exponential envelope and a small body resonator. Runs on the audio thread. */
struct Voice
{
    double waveEnergy = 0.0, pairEnergy = 0.0, takeEnergy = 0.0; ///< meter sums since the last read

    const WaveTable* wave = nullptr;     ///< the wave both oscillators read
    const WaveTable* transitA = nullptr; ///< Transit: the wave being left (null when Transit is off)
    const WaveTable* transitB = nullptr; ///< Transit: the wave being approached
    float transitMix = 0.0f;             ///< Transit crossfade, 0 (A) .. 1 (B)

    EnvelopeStage stage = idle;
    float level = 0.0f;
    double envRate = 44100.0;

    BodyResonator bodyLeft, bodyRight;
    LadderFilter ladderLeft, ladderRight;
    float rightOut = 0.0f;

    TakeReader reader; ///< the voice's take player; its ratio is the take playback ratio

    float takeFadeGain = 1.0f, takeFadeTarget = 1.0f, takeFadeStep = 0.001f;
    float takeGate = 1.0f, takeGateStep = 0.001f;
    bool takeGateClosing = false;

    const ostvel::VoiceSample* take = nullptr; ///< the take of the current block (null for none)

    double sampleRate = 44100.0;
    float wavePhase = 0.0f, pairPhase = 0.0f; ///< cycles, 0 <= phase < 1
    float velocity = 1.0f, velocityToTone = 0.0f;
    float waveFreq = 0.0f, pairFreq = 0.0f;
    int waveMip = 0, pairMip = 0;

    int note = 60;
    std::uint32_t noiseState = 22222;
    float pitch = 60.0f;      ///< MIDI note number, gliding
    float glideSlope = 0.0f;  ///< semitones per sample
    int glideFrom = 60;

    std::uint32_t seed = 1;   ///< fixed seed; also the wander generator's state
    float wanderState = 0.0f, wanderCoef = 0.0f, wanderScale = 0.0f;
    KeptExp2 baseExp2, cutoffExp2; ///< the pitch and cutoff exponents' last values

    /** The envelope coefficient last worked out and the time (seconds) and rate it was worked out for. */
    float coefficientSeconds = -1.0f, coefficientValue = 0.0f;
    double coefficientRate = 0.0;

    int rootNote = 60;        ///< "sampleRoot"
    float sampleTune = 0.0f;  ///< modulated "sampleTune", semitones

    //==================================================================================================================
    /** Starts or retargets the voice: note (MIDI), velocity (after the curve), legato (keep phases and filters),
        glide start note (-1 none) and time in seconds, keepEnvelope (mono legato: the envelope carries on).
        Audio thread. */
    void start (int newNote, float newVelocity, bool legato, int glideStart, float glideSeconds,
                bool keepEnvelope) noexcept;

    /** Renders one sample with the ramped voicing and the shared context; returns the left sample and leaves the
        right one in rightOut. Audio thread; allocation-free. */
    float render (const Voicing& v, const VoiceContext& c) noexcept;

    /** Everything of one sample up to the filter path: envelope, pitch, oscillators, take and mix, cutoff and
        amplitude, meters. Returns false when the voice is idle after it (it sounds nothing this sample; `level` and
        `rightOut` are 0). render() is this followed by the filter path. Audio thread; allocation-free. */
    bool source (const Voicing& v, const VoiceContext& c, VoiceSource& out) noexcept;

    /** Whether the envelope is not idle. */
    bool isSounding() const noexcept { return stage != idle; }

    /** The tuning of note n in semitones from equal temperament: the Scala table's, else the temperament's, else 0. */
    float tuningOffset (int n, const VoiceContext& c) const noexcept;

private:
    float oscillator (float frame, float phase, int mip) const noexcept;
    float channel (float x, float drive, float gain, float feedback, float body, float amplitude,
                   LadderFilter& ladder, BodyResonator& bodyResonator) noexcept;
};
} // namespace sorvane::engine

// Voice::source is defined inline, for the synth's stretch loop to take it in.
#include "engine/VoiceSourceInline.h"
