#pragma once

// Voice::source, the per-sample front of a voice, defined here so that the synth's stretch loop can inline it (the
// call and its spills cost a tenth of its instructions). Voice.h includes it at its end.
#include "engine/CpuPaths.h"
#include "engine/Voice.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace voiceSteps
{
/** Keeps a phase in 0..1 whatever was added to it; a NaN phase restarts at 0. */
SORVANE_INLINE float wrapPhase (float phase) noexcept
{
    if (phase >= 1.0f)
        phase -= std::floor (phase);
    return phase >= 0.0f && phase < 1.0f ? phase : 0.0f;
}

SORVANE_INLINE float nextNoise (std::uint32_t& state) noexcept
{
    state = state * 1664525u + 1013904223u;
    return ((float) (state >> 9) - 4194304.0f) * 0x1.0p-22f;
}

/** The first mip level whose highest harmonic stays below Nyquist at frequency f. */
SORVANE_INLINE int chooseMip (double sampleRate, float f) noexcept
{
    const auto harmonicsBelowNyquist = 0.5 * sampleRate / std::max ((double) f, 1.0);
    for (int m = 0; m < WaveTable::mipLevels; ++m)
        if (harmonicsBelowNyquist >= (double) (1024 >> m))
            return m;
    return WaveTable::mipLevels - 1;
}

// The steps below run for one voice (V = float) or for several side by side (V a vector of floats, lane by lane),
// with the same operations in the same order, so every form gives the same bits.

/** The cutoff's modulation in octaves, before velocity to tone and key tracking. */
template <typename V>
SORVANE_INLINE V cutoffOctaves (const Voicing& v, const VoiceContext& c, V level) noexcept
{
    return v.driftCutoff * c.driftLfo * 4.0f + v.filterEnv * 6.0f * level + c.swellLfo * v.swellCutoff * 3.0f;
}

/** The two oscillators, their ring product and the noise, mixed. */
template <typename V>
SORVANE_INLINE V mixSources (const Voicing& v, V noise, V main, V pair) noexcept
{
    const auto a = v.waveLevel, p = v.pairLevel;
    const auto both = a > 0.0f && p > 0.0f ? 1.0f : 0.0f;
    const auto any = a > 0.0f || p > 0.0f ? 1.0f : 0.0f;
    return noise * v.noiseLevel * any + p * pair + a * main + pair * main * v.ringLevel * 1.6f * both;
}

/** Envelope, velocity, swell and gain. */
template <typename V>
SORVANE_INLINE V voiceAmplitude (const Voicing& v, const VoiceContext& c, V level, V velocity) noexcept
{
    const auto swell = 1.0f - v.swellLevel * 0.5f * (1.0f - c.swellLfo);
    return level * velocity * swell * v.gain;
}
} // namespace voiceSteps

SORVANE_INLINE float Voice::tuningOffset (int n, const VoiceContext& c) const noexcept
{
    if (c.scala != nullptr)
        return c.scala[std::clamp (n, 0, 127)];
    if (c.temperament != nullptr)
        return c.temperament[((n - c.temperamentRoot) % 12 + 12) % 12];
    return 0.0f;
}

// Inlined into both oscillator reads of source(): the call and its spills cost more than the checks.
SORVANE_INLINE float Voice::oscillator (float frame, float phase, int mip) const noexcept
{
    if (transitA != nullptr && transitB != nullptr)
        return WaveTable::readBlend (*transitA, *transitB, transitMix, frame, phase, mip);
    return wave != nullptr ? wave->read (frame, phase, mip) : 0.0f;
}

SORVANE_INLINE bool Voice::source (const Voicing& v, const VoiceContext& c, VoiceSource& out) noexcept
{
    // 1. Envelope.
    // The times only move while the voicing glides: the last coefficient is kept for an unchanged time and rate.
    // Voices in the same stage usually have the same time: the synth's shared entries work it out once for all.
    const auto coefficient = [this, &c] (float seconds)
    {
        if (seconds != coefficientSeconds || envRate != coefficientRate)
        {
            coefficientSeconds = seconds;
            coefficientRate = envRate;
            coefficientValue = c.envelope != nullptr ? c.envelope->get (stage, seconds, envRate)
                                                     : envelopeCoefficient (seconds, envRate);
        }
        return coefficientValue;
    };

    switch (stage)
    {
        case idle:
            level = 0.0f;
            rightOut = 0.0f;
            return false;

        case attack:
            level += (1.0f - coefficient (v.attack)) * (1.3f - level);
            if (level >= 0.999f)
            {
                level = 1.0f;
                stage = decay;
            }
            break;

        case decay:
            level += (1.0f - coefficient (v.decay)) * (v.sustain - level);
            if (std::abs (level - v.sustain) <= 0.001f)
                stage = sustain;
            break;

        case sustain:
            level += (v.sustain - level) * 0.001f;
            break;

        case release:
            level *= coefficient (v.release);
            if (level < 0.0002f)
            {
                stage = idle;
                level = 0.0f;
                rightOut = 0.0f;
                return false;
            }
            break;
    }

    // 2. Glide.
    if (glideSlope != 0.0f)
    {
        pitch += glideSlope;
        if ((glideSlope > 0.0f && pitch >= (float) note) || (glideSlope < 0.0f && pitch <= (float) note))
        {
            pitch = (float) note;
            glideSlope = 0.0f;
        }
    }

    // 3. Wander: low-passed noise from the voice's own generator.
    float wanderOffset = 0.0f;
    if (c.wander > 0.0f)
    {
        const auto u = voiceSteps::nextNoise (seed);
        wanderState += (u - wanderState) * wanderCoef;
        wanderOffset = wanderState * c.wander * wanderScale;
    }

    // Cutoff and take need nothing of the pitch or the oscillators; they run first so that few values live across
    // their calls (the cutoff's exponential and the take reader).
    // 15. Cutoff, keyed to the target note rather than the gliding pitch.
    auto octaves = voiceSteps::cutoffOctaves (v, c, level);
    if (velocityToTone > 0.0f)
        octaves += (velocity - 0.4f) * velocityToTone * 3.2f;
    const auto cutoff = v.cutoff * cutoffExp2 ((float) (note - 60) * v.keyTrack / 12.0f + octaves);

    // 10. Take fade and gate.
    if (takeFadeTarget < takeFadeGain)
        takeFadeGain = std::max (takeFadeGain - takeFadeStep, takeFadeTarget);
    takeGate = takeGateClosing ? std::max (takeGate - takeGateStep, 0.0f) : std::min (takeGate + takeGateStep, 1.0f);

    // 12. Take.
    float takeLeft = 0.0f, takeRight = 0.0f;
    const bool stereoTake = take != nullptr && take->audio.getNumChannels() > 1;
    if (v.takeLevel > 0.0f && takeFadeGain > 0.0f && takeGate > 0.0f)
    {
        const auto scale = v.takeLevel * v.takeGain * takeFadeGain * takeGate;
        takeLeft = reader.next (take) * scale;
        takeRight = stereoTake ? reader.rightOut * scale : takeLeft;
    }

    // 4.-6. Pitch.
    const auto shared = c.pitchRatio > 0.0f ? c.pitchRatio : exp2Float ((v.driftPitch * c.driftLfo + c.bend) / 12.0f);
    auto tuning = tuningOffset (note, c);
    if (glideSlope != 0.0f && note != glideFrom)
    {
        const auto from = tuningOffset (glideFrom, c);
        tuning = from + (tuning - from) * std::clamp ((pitch - (float) glideFrom) / (float) (note - glideFrom), 0.0f, 1.0f);
    }

    const auto base = baseExp2 ((pitch - 69.0f + wanderOffset + tuning) / 12.0f) * 440.0f * shared;
    const auto fm = (c.detuneRatio > 0.0f ? c.detuneRatio : std::exp2 (v.waveDetune / 1200.0f)) * base;
    const auto fp = (c.pairRatio > 0.0f ? c.pairRatio : std::exp2 ((v.pairDetune / 100.0f + v.pairInterval) / 12.0f))
                    * base;

    // 7. Mip levels, chosen afresh only when the frequency moved by more than 2 %.
    if (! (std::abs (fm - waveFreq) <= 0.02f * waveFreq))
    {
        waveMip = voiceSteps::chooseMip (sampleRate, fm);
        waveFreq = fm;
    }
    if (! (std::abs (fp - pairFreq) <= 0.02f * pairFreq))
    {
        pairMip = voiceSteps::chooseMip (sampleRate, fp);
        pairFreq = fp;
    }

    // 8.-9. Oscillators.
    const auto frameOffset = v.driftFrame * c.driftLfo;
    const auto main = oscillator (frameOffset + v.waveFrame, wavePhase, waveMip);
    const auto pair = oscillator (frameOffset + v.pairFrame, pairPhase, pairMip);
    const auto rate = (float) sampleRate;
    wavePhase = voiceSteps::wrapPhase (wavePhase + fm / rate);
    pairPhase = voiceSteps::wrapPhase (pairPhase + fp / rate);

    // 11. Noise.
    const auto noise = voiceSteps::nextNoise (noiseState);

    // 13. Mix.
    const auto mix = voiceSteps::mixSources (v, noise, main, pair);

    // 16.-17. Amplitude and meters.
    const auto a = v.waveLevel, p = v.pairLevel;
    const auto amplitude = voiceSteps::voiceAmplitude (v, c, level, velocity);
    waveEnergy += (double) (a * main * amplitude) * (double) (a * main * amplitude);
    pairEnergy += (double) (p * pair * amplitude) * (double) (p * pair * amplitude);
    takeEnergy += (double) (amplitude * takeLeft) * (double) (amplitude * takeLeft);

    out.left = mix + takeLeft;
    out.right = mix + takeRight;
    out.cutoff = cutoff;
    out.amplitude = amplitude;
    out.stereo = stereoTake;
    return true;
}
} // namespace sorvane::engine
