/*
 * Reshapes a blended voicing by the user's parameters, then eases the playing voicing toward the
 * result. applyVoicingEdits changes its target in place, and many of its edits multiply or add, so
 * each call needs a freshly blended target or the edits compound. smoothVoicing walks
 * voicingFields, so a field takes part only through its row there.
 */
#include "engine/VoicingEdits.h"

#include "engine/Tilt.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
/** A time scaled by q^amount, q = 32 below 0 (down to a 32nd) and 4 above (up to four times). */
float scaleTime (float seconds, float amount, float minimum, float maximum) noexcept
{
    const auto q = amount < 0.0f ? 32.0f : 4.0f;
    return std::clamp (seconds * std::pow (q, amount), minimum, maximum);
}
} // namespace

void applyVoicingEdits (Voicing& t, const VoicingEdits& e) noexcept
{
    t.takeLevel = (e.muteFile ? 0.0f : 1.0f) * e.sampleLevel;
    t.takeGain = e.fileBoost ? std::pow (10.0f, 8.0f / 20.0f) : 1.0f;

    t.drive *= e.edge;
    t.ringLevel *= e.edge;
    t.noiseLevel *= e.edge;
    // The push grows from 0 at edge 0.35, so there is no step there: a drive of 0 stays 0 up to
    // that point and reaches 0.55 at edge 1.
    if (e.edge > 0.35f)
    {
        const auto m = (e.edge - 0.35f) / 0.65f;
        t.drive = std::clamp (t.drive + 0.55f * m, 0.0f, 1.0f);
        t.ringLevel = std::clamp (t.ringLevel + 0.3f * m, 0.0f, 1.0f);
        t.noiseLevel = std::clamp (t.noiseLevel + 0.25f * m, 0.0f, 1.0f);
    }

    t.waveDetune = -e.detune / 2.0f;
    t.pairDetune = std::clamp (t.pairDetune + e.detune / 2.0f, -50.0f, 50.0f);
    const auto cents = std::round (e.pitch * 100.0f); // halves away from zero
    if (cents != 0.0f)
    {
        // Added after the clamp to 50 cents, which would otherwise cut a transposition of 12
        // semitones (1200 cents).
        t.waveDetune += cents;
        t.pairDetune += cents;
    }

    if (e.frame != 0.0f)
    {
        t.waveFrame = params::tilt (t.waveFrame, e.frame);
        t.pairFrame = params::tilt (t.pairFrame, e.frame);
    }

    t.cutoff = std::clamp (t.cutoff * std::exp2 (2.0f * e.tone), 30.0f, 16000.0f);

    // Both branches give 1 at 0.5, and k tops out at 1.6: a mix of 0.5 becomes 0.8 at full space.
    const auto k = e.space < 0.5f ? 2.0f * e.space : 1.0f + (e.space - 0.5f) * 1.2f;
    t.spaceMix = std::clamp (k * t.spaceMix, 0.0f, 1.0f);

    // Below 0.5 this scales toward 0, above it closes the gap to 1: 0.15 at 0.75 gives 0.15 + 0.5
    // x 0.85 = 0.575.
    t.shimmer = e.shimmer < 0.5f ? t.shimmer * 2.0f * e.shimmer : t.shimmer + 2.0f * (e.shimmer - 0.5f) * (1.0f - t.shimmer);
    t.shimmer = std::clamp (t.shimmer, 0.0f, 1.0f);

    t.attack = scaleTime (t.attack, e.attack, 0.002f, 12.0f);
    t.release = scaleTime (t.release, e.release, 0.01f, 20.0f);
    t.decay = scaleTime (t.decay, e.decay, 0.005f, 20.0f);

    t.body = e.body;
    t.sustain = std::clamp (t.sustain + e.sustain, 0.0f, 1.0f);
}

void smoothVoicing (Voicing& live, const Voicing& target, float a) noexcept
{
    for (const auto& row : voicingFields)
    {
        auto& l = live.*row.field;
        const auto t = target.*row.field;
        if (row.logBlend)
        {
            // The floor keeps the log finite for a field at 0. Steps are equal ratios: half way
            // from 100 to 400 is 200.
            const auto from = std::log (std::max (l, 1.0e-6f));
            l = std::exp (from + a * (std::log (std::max (t, 1.0e-6f)) - from));
        }
        else
        {
            l += a * (t - l);
        }
        // A non-finite value never stays: it would hold every later blend at NaN. The live value takes the
        // target when that is finite, else what the field starts at.
        if (! std::isfinite (l))
            l = std::isfinite (t) ? t : Voicing {}.*row.field;
    }
}

float intervalSemitones (int index) noexcept
{
    static constexpr float semitones[] = { -24.0f, -12.0f, 0.0f, 12.0f, 24.0f };
    return semitones[std::clamp (index, 0, 4)];
}
} // namespace sorvane::engine
