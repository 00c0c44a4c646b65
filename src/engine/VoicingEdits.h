#pragma once

#include "engine/Voicing.h"

namespace sorvane::engine
{
/** The user's sound parameters that edit the blended voicing, read (modulated unless noted) once a block. */
struct VoicingEdits
{
    float sampleLevel = 0.0f; ///< "sampleLevel"
    bool muteFile = false;    ///< raw "muteFile" above 0.5
    bool fileBoost = false;   ///< raw "fileBoost" above 0.5
    float edge = 0.3f;        ///< "edge", 0..1
    float detune = 0.0f;      ///< "detune", cents of spread
    float pitch = 0.0f;       ///< "pitch", semitones
    float frame = 0.0f;       ///< "frame", -1..1
    float tone = 0.0f;        ///< "tone", -1..1
    float space = 0.5f;       ///< "space", 0..1
    float shimmer = 0.5f;     ///< "shimmer", 0..1
    float attack = 0.0f, release = 0.0f, decay = 0.0f; ///< -1..1: divide by 32 .. multiply by 4
    float body = 0.0f;        ///< "body"
    float sustain = 0.0f;     ///< "sustain", added
};

/** Applies the parameter edits to a blended target voicing, in their fixed order. Any thread; no allocation. */
void applyVoicingEdits (Voicing& target, const VoicingEdits& edits) noexcept;

/** Moves live a step of share a (0..1) toward target: log fields in the log domain, the rest linearly. Any thread. */
void smoothVoicing (Voicing& live, const Voicing& target, float a) noexcept;

/** The pair interval in semitones of an "interval" choice index (clamped to 0..4): -24, -12, 0, 12, 24. */
float intervalSemitones (int index) noexcept;
} // namespace sorvane::engine
