/*
 * Starts a voice on a note and renders it one sample at a time. render lets source work out the
 * envelope, pitch, oscillators and take, then sends the result through channel once, or twice for
 * a stereo take. The ladders and body resonators keep state between samples, so start clears them
 * unless the note is legato or keeps its envelope.
 */
#include "engine/Voice.h"

#include "engine/CpuPaths.h"
#include "engine/Tanh.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{

void Voice::start (int newNote, float newVelocity, bool legato, int glideStart, float glideSeconds,
                   bool keepEnvelope) noexcept
{
    // From note 60 to 72 in 0.5 s at 48 kHz the slope is 12 / 24000 = 0.0005 semitones per sample.
    // The floor of one sample bounds the division.
    if (glideStart >= 0 && glideSeconds > 0.0f)
    {
        glideFrom = glideStart;
        pitch = (float) glideStart;
        glideSlope = (float) (newNote - glideStart) / (float) std::max ((double) glideSeconds * sampleRate, 1.0);
    }
    else
    {
        glideFrom = newNote;
        pitch = (float) newNote;
        glideSlope = 0.0f;
    }

    note = newNote;
    waveFreq = 0.0f;
    velocity = newVelocity;
    reader.ratio = std::exp2 (((float) (newNote - rootNote) + sampleTune) / 12.0f);

    if (legato || keepEnvelope)
    {
        takeFadeTarget = takeFadeGain = 1.0f;
        reader.loop = true;
        reader.finished = false;
        if (keepEnvelope)
            return;
    }
    else
    {
        wavePhase = pairPhase = 0.0f;
        ladderLeft.reset();
        ladderRight.reset();
        bodyLeft.reset();
        bodyRight.reset();
        reader.reset();
        takeFadeTarget = takeFadeGain = 1.0f;
        reader.loop = true;
        reader.finished = false;
    }

    // The level is left alone, so the attack climbs from wherever the envelope stands.
    stage = attack;
}

float Voice::channel (float x, float drive, float gain, float feedback, float body, float amplitude,
                      LadderFilter& ladder, BodyResonator& bodyResonator) noexcept
{
    // The shaped signal is blended in up to drive 1/3 and replaces the dry one from there on.
    if (drive > 0.0f)
        x += (tanhRounded ((5.0f * drive + 1.0f) * x) / (1.6f * drive + 1.0f) - x) * std::clamp (3.0f * drive, 0.0f, 1.0f);

    // Amplitude comes before the body, so the resonator is fed the enveloped signal.
    auto out = ladder.processWith (x, gain, feedback) * amplitude;
    if (body > 0.0f)
        out = bodyResonator.process (out, body);
    return out;
}

float Voice::render (const Voicing& v, const VoiceContext& c) noexcept
{
    VoiceSource in;
    if (! source (v, c, in))
        return 0.0f;

    // 14., 18.-19. Drive, ladder and body; the second path runs only for a stereo take, with the same coefficients.
    const auto gain = LadderFilter::gainFor (in.cutoff, ladderLeft.sampleRate);
    const auto feedback = LadderFilter::feedbackFor (v.resonance);
    const auto left = channel (in.left, v.drive, gain, feedback, v.body, in.amplitude, ladderLeft, bodyLeft);
    rightOut = in.stereo ? channel (in.right, v.drive, gain, feedback, v.body, in.amplitude, ladderRight, bodyRight)
                         : left;
    return left;
}

} // namespace sorvane::engine
