#pragma once

#include <array>

namespace sorvane::engine
{
/** The 34 numbers that shape every voice and the Space. The defaults are Hollow's voicing as the blend gives it
    alone (its dead-zone fields 0). */
struct Voicing
{
    float waveFrame = 0.7f;     ///< morph position of the main oscillator, 0..1
    float pairFrame = 0.78f;    ///< morph position of the pair oscillator, 0..1
    float pairInterval = -12.0f; ///< pair interval, semitones
    float pairDetune = 5.0f;    ///< pair detune, cents
    float waveLevel = 0.52f;    ///< main oscillator level
    float pairLevel = 0.44f;    ///< pair oscillator level
    float noiseLevel = 0.0f;    ///< white noise in the voice
    float ringLevel = 0.0f;     ///< ring product level (sounds at 1.6 x)
    float cutoff = 1400.0f;     ///< ladder cutoff, Hz
    float resonance = 0.16f;    ///< ladder resonance, 0..1
    float filterEnv = 0.24f;    ///< envelope to cutoff, units of 6 octaves
    float attack = 2.0f;        ///< s
    float decay = 3.0f;         ///< s
    float sustain = 0.8f;       ///< sustain level
    float release = 6.0f;       ///< s
    float driftRate = 0.1f;     ///< first shared voice LFO, Hz
    float driftFrame = 0.14f;   ///< first LFO to both morph positions
    float driftPitch = 0.0f;    ///< first LFO to pitch, semitones
    float driftCutoff = 0.08f;  ///< first LFO to cutoff, units of 4 octaves
    float swellRate = 0.3f;     ///< second shared voice LFO, Hz
    float swellLevel = 0.05f;   ///< second LFO to amplitude
    float swellCutoff = 0.03f;  ///< second LFO to cutoff, units of 3 octaves
    float drive = 0.0f;         ///< tanh drive before the filter
    float gain = 0.87f;         ///< voice output gain
    float cloudSend = 0.14f;    ///< Space: cloud amount
    float reverbSize = 0.66f;   ///< Space: size
    float reverbDecay = 0.58f;  ///< Space: decay
    float shimmer = 0.15f;      ///< Space: octave share and shimmer feedback
    float spaceMix = 0.5f;      ///< Space: dry/wet
    float keyTrack = 0.0f;      ///< cutoff key tracking around note 60 (1 = an octave per octave)
    float takeLevel = 0.0f;     ///< take level
    float waveDetune = 0.0f;    ///< main oscillator detune, cents
    float takeGain = 1.0f;      ///< take gain
    float body = 0.0f;          ///< body resonator amount
};

/** The number of Voicing fields. */
inline constexpr int numVoicingFields = 34;
static_assert (sizeof (Voicing) == numVoicingFields * sizeof (float));

/** How a field blends and smooths: logBlend fields in the log domain, deadZone fields through the dead zone. */
struct VoicingField
{
    float Voicing::*field;
    bool logBlend;
    bool deadZone;
};

/** One row per Voicing field, in field order. */
extern const std::array<VoicingField, numVoicingFields> voicingFields;

/** The anchor order of weights and tables. */
enum Anchor
{
    drift,
    halo,
    glass,
    tide,
    iron,
    hollow,
    flare,
    numAnchors
};

using AnchorTable = std::array<Voicing, numAnchors>;

/** The seven anchor voicings, Drift to Flare. */
extern const AnchorTable anchorVoicings;

/** The anchor table of the WIDE texture set: a copy of anchorVoicings with the wider reverb sizes and Hollow's own
    changes. Built once on first use (thread-safe static initialisation) and shared for the life of the module. */
const AnchorTable& widenedAnchors();

/** Blends the seven anchors of table with seven weights (anchor order; they need not sum to 1): weighted geometric
    mean for log fields, weighted sum for the others, with the dead zone for the dead-zone fields. Any thread. */
Voicing blendAnchors (const AnchorTable& table, const std::array<float, numAnchors>& weights) noexcept;
} // namespace sorvane::engine
