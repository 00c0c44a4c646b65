/*
 * Holds the table of anchor voicings and blends them into one voicing by a weight per anchor. One
 * list of field pointers drives both jobs: it sets the order in which an anchor's numbers are
 * read, and it tells the blend how to treat each field. A second table, built once from the first,
 * changes the reverb sizes and retunes one anchor; the blend takes either.
 */
#include "engine/Voicing.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
// The flags are logBlend, then deadZone, as blendAnchors reads them. The row order is the column
// order of anchorVoicings, so moving a row here without moving its column puts values into the
// wrong fields. No row sets both flags; the blend would ignore the dead zone of a logarithmic one.
const std::array<VoicingField, numVoicingFields> voicingFields { {
    { &Voicing::waveFrame, false, false },  { &Voicing::pairFrame, false, false },
    { &Voicing::pairInterval, false, false }, { &Voicing::pairDetune, false, false },
    { &Voicing::waveLevel, false, false },  { &Voicing::pairLevel, false, false },
    { &Voicing::noiseLevel, false, true },  { &Voicing::ringLevel, false, true },
    { &Voicing::cutoff, true, false },      { &Voicing::resonance, false, false },
    { &Voicing::filterEnv, false, false },  { &Voicing::attack, true, false },
    { &Voicing::decay, true, false },       { &Voicing::sustain, false, false },
    { &Voicing::release, true, false },     { &Voicing::driftRate, true, false },
    { &Voicing::driftFrame, false, false }, { &Voicing::driftPitch, false, false },
    { &Voicing::driftCutoff, false, false }, { &Voicing::swellRate, true, false },
    { &Voicing::swellLevel, false, false }, { &Voicing::swellCutoff, false, false },
    { &Voicing::drive, false, true },       { &Voicing::gain, false, false },
    { &Voicing::cloudSend, false, false },  { &Voicing::reverbSize, false, false },
    { &Voicing::reverbDecay, false, false }, { &Voicing::shimmer, false, false },
    { &Voicing::spaceMix, false, false },   { &Voicing::keyTrack, false, false },
    { &Voicing::takeLevel, false, false },  { &Voicing::waveDetune, false, false },
    { &Voicing::takeGain, false, false },   { &Voicing::body, false, false },
} };

namespace
{
/** One anchor from its 34 values in field order. */
Voicing makeVoicing (const std::array<float, numVoicingFields>& values)
{
    Voicing v;
    // Values are matched by position alone. A list that is too short still compiles and leaves its
    // last fields at 0.
    for (size_t i = 0; i < voicingFields.size(); ++i)
        v.*voicingFields[i].field = values[i];
    return v;
}
} // namespace

// clang-format off
const AnchorTable anchorVoicings {
    //            frame pframe intv  det  wlev  plev  noise ring  cutoff res   fenv  att  dec  sus   rel  drate dframe dpitch dcut  srate slev  scut  drive gain   cloud size  decay shim  mix   ktrk tlev wdet tgain body
    makeVoicing ({ 0.82f, 0.74f, -12, 4, 0.55f, 0.45f, 0.0f,  0.0f,  900,  0.1f,  0.2f,  3.0f, 4.0f, 0.85f, 7.0f, 0.05f, 0.1f,  0, 0.06f, 0.13f, 0.03f, 0.0f,  0.02f, 0.813f, 0.12f, 0.68f, 0.62f, 0.14f, 0.52f, 0, 0, 0, 1, 0 }),
    makeVoicing ({ 0.68f, 0.9f,  -12, 5, 0.45f, 0.5f,  0.0f,  0.0f,  2200, 0.14f, 0.26f, 4.0f, 5.0f, 0.88f, 8.0f, 0.04f, 0.2f,  0, 0.1f,  0.09f, 0.06f, 0.04f, 0.02f, 0.72f,  0.18f, 0.74f, 0.66f, 0.2f,  0.58f, 0, 0, 0, 1, 0 }),
    makeVoicing ({ 0.52f, 0.64f, -12, 6, 0.48f, 0.38f, 0.0f,  0.0f,  3400, 0.18f, 0.3f,  1.2f, 2.0f, 0.72f, 5.0f, 0.45f, 0.2f,  0, 0.12f, 0.95f, 0.05f, 0.05f, 0.03f, 1.015f, 0.16f, 0.6f,  0.55f, 0.22f, 0.46f, 0, 0, 0, 1, 0 }),
    makeVoicing ({ 0.86f, 0.94f, -12, 6, 0.4f,  0.68f, 0.0f,  0.0f,  420,  0.26f, 0.36f, 4.5f, 5.5f, 0.88f, 9.0f, 0.03f, 0.14f, 0, 0.12f, 0.07f, 0.04f, 0.03f, 0.03f, 0.737f, 0.1f,  0.76f, 0.66f, 0.1f,  0.56f, 0, 0, 0, 1, 0 }),
    makeVoicing ({ 0.66f, 0.76f, -12, 8, 0.52f, 0.48f, 0.01f, 0.02f, 1000, 0.26f, 0.34f, 1.4f, 2.4f, 0.76f, 5.5f, 0.28f, 0.22f, 0, 0.16f, 0.7f,  0.07f, 0.07f, 0.05f, 0.899f, 0.16f, 0.62f, 0.56f, 0.16f, 0.48f, 0, 0, 0, 1, 0 }),
    makeVoicing ({ 0.7f,  0.78f, -12, 5, 0.52f, 0.44f, 0.0f,  0.0f,  1400, 0.16f, 0.24f, 2.0f, 3.0f, 0.8f,  6.0f, 0.1f,  0.14f, 0, 0.08f, 0.3f,  0.05f, 0.03f, 0.02f, 0.87f,  0.14f, 0.66f, 0.58f, 0.15f, 0.5f,  0, 0, 0, 1, 0 }),
    makeVoicing ({ 0.48f, 0.6f,  -12, 7, 0.44f, 0.4f,  0.02f, 0.06f, 3000, 0.28f, 0.44f, 0.8f, 1.8f, 0.6f,  5.0f, 0.8f,  0.28f, 0, 0.22f, 1.5f,  0.1f,  0.1f,  0.06f, 1.461f, 0.2f,  0.64f, 0.58f, 0.24f, 0.5f,  0, 0, 0, 1, 0 }),
};
// clang-format on

const AnchorTable& widenedAnchors()
{
    // Built on the first call and shared by reference afterwards. The lambda works on a copy, so
    // anchorVoicings keeps its own values.
    static const auto table = []
    {
        auto t = anchorVoicings;
        // One size per anchor in table order, so a new anchor needs an entry here too. The first
        // anchor goes from 0.68 to 0.82.
        static constexpr float sizes[] = { 0.82f, 0.92f, 0.22f, 0.88f, 0.45f, 0.40f, 0.30f };
        for (size_t k = 0; k < t.size(); ++k)
            t[k].reverbSize = sizes[k];

        // Only the fields set here differ from the base anchor, besides the reverb size from the
        // loop above.
        auto& h = t[hollow];
        h.cutoff = 2400.0f;
        h.resonance = 0.3f;
        h.attack = 1.1f;
        h.release = 3.6f;
        h.shimmer = 0.09f;
        h.spaceMix = 0.34f;
        return t;
    }();
    return table;
}

// The weights are used as given, not normalised: they should sum to 1 for a true average. With all
// weights at 0, the logarithmic fields come out as 1 and the others as 0.
Voicing blendAnchors (const AnchorTable& table, const std::array<float, numAnchors>& weights) noexcept
{
    Voicing out;
    for (const auto& row : voicingFields)
    {
        if (row.logBlend)
        {
            // A weighted geometric mean, which suits frequencies and times: cutoffs of 900 and
            // 3400 at half weight each give about 1749, where a plain average gives 2150. The
            // floor keeps the logarithm finite for a value of 0.
            float sum = 0.0f;
            for (size_t k = 0; k < table.size(); ++k)
                sum += weights[k] * std::log (std::max (table[k].*row.field, 1.0e-6f));
            out.*row.field = std::exp (sum);
            continue;
        }

        float sum = 0.0f;
        for (size_t k = 0; k < table.size(); ++k)
            sum += weights[k] * (table[k].*row.field);
        // With a dead zone, sums up to 0.06 become exactly 0 and the rest is stretched so that 1
        // stays 1: 0.53 gives 0.5. Small blended amounts thus switch off fully.
        out.*row.field = row.deadZone ? std::max (sum - 0.06f, 0.0f) / 0.94f : sum;
    }
    return out;
}
} // namespace sorvane::engine
