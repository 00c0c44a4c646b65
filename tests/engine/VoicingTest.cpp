/*
 * Checks how weighted anchors blend into one Voicing and how a live Voicing glides towards a
 * target. Several tests walk voicingFields, whose rows pair a member pointer with its blend rule,
 * so a field added to that table is covered by them without a new case. Log fields blend through
 * their logarithms, dead-zone fields read zero up to 0.06, and the others are plain weighted sums.
 */
#include "engine/Voicing.h"
#include "engine/VoicingEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::engine
{
namespace
{
std::array<float, numAnchors> only (Anchor a)
{
    std::array<float, numAnchors> w {};
    w[(size_t) a] = 1.0f;
    return w;
}

TEST (Voicing, FieldTableMarksTheLogAndDeadZoneFields)
{
    int logs = 0, deadZones = 0;
    for (const auto& row : voicingFields)
    {
        logs += row.logBlend ? 1 : 0;
        deadZones += row.deadZone ? 1 : 0;
    }
    // The counts fail when a row gains or loses a flag; the fixed indexes below fail when rows are
    // reordered.
    EXPECT_EQ (logs, 6);
    EXPECT_EQ (deadZones, 3);
    EXPECT_TRUE (voicingFields[8].logBlend && voicingFields[8].field == &Voicing::cutoff);
    EXPECT_TRUE (voicingFields[22].deadZone && voicingFields[22].field == &Voicing::drive);
}

TEST (Voicing, OneAnchorAloneGivesThatAnchor)
{
    for (int a = 0; a < numAnchors; ++a)
    {
        SCOPED_TRACE (a);
        const auto v = blendAnchors (anchorVoicings, only ((Anchor) a));
        const auto& anchor = anchorVoicings[(size_t) a];
        for (const auto& row : voicingFields)
        {
            // The dead zone takes off 0.06 and stretches the rest back to full range: 0.04 gives
            // 0, 0.53 gives 0.5 and 1.0 stays 1.0.
            const auto expected = row.deadZone ? std::max (anchor.*row.field - 0.06f, 0.0f) / 0.94f : anchor.*row.field;
            // The tolerance is absolute up to 1 and relative above it, so a cutoff of 2000 may be
            // off by 0.2.
            EXPECT_NEAR (v.*row.field, expected, 1.0e-4f * std::max (1.0f, std::abs (expected)));
        }
    }

    const auto hollowAlone = blendAnchors (anchorVoicings, only (hollow));
    EXPECT_EQ (hollowAlone.noiseLevel, 0.0f);
    EXPECT_EQ (hollowAlone.ringLevel, 0.0f);
    EXPECT_EQ (hollowAlone.drive, 0.0f);

    EXPECT_EQ (blendAnchors (anchorVoicings, only (iron)).ringLevel, 0.0f);
    const auto flareAlone = blendAnchors (anchorVoicings, only (flare));
    EXPECT_NEAR (flareAlone.ringLevel, 0.0f, 1.0e-7f);
    EXPECT_NEAR (flareAlone.drive, 0.0f, 1.0e-7f);
}

TEST (Voicing, EqualWeightsTakeTheGeometricMeanOfLogFields)
{
    std::array<float, numAnchors> w;
    // Averaging logarithms gives the geometric mean: 1000 and 4000 would meet at 2000, not 2500.
    // The linear waveFrame is the plain mean, 4.72 / 7, about 0.674.
    w.fill (1.0f / 7.0f);
    const auto v = blendAnchors (anchorVoicings, w);
    EXPECT_NEAR (v.cutoff, 1424.0f, 1.0f);
    EXPECT_NEAR (v.waveFrame, (0.82f + 0.68f + 0.52f + 0.86f + 0.66f + 0.7f + 0.48f) / 7.0f, 1.0e-5f);
}

TEST (Voicing, ZeroWeightsGiveOneForLogFieldsAndZeroElsewhere)
{
    // With no weight the sum of logarithms is 0 and exp(0) is 1. The weights are not divided by
    // their sum, which would be 0 / 0 here.
    const auto v = blendAnchors (anchorVoicings, {});
    for (const auto& row : voicingFields)
        EXPECT_EQ (v.*row.field, row.logBlend ? 1.0f : 0.0f);
}

TEST (Voicing, TheWidenedTableChangesOnlyItsListedValues)
{
    const auto& wide = widenedAnchors();
    // The same address on both calls shows that the table is shared, not rebuilt or returned by
    // value.
    EXPECT_EQ (&wide, &widenedAnchors());
    EXPECT_FLOAT_EQ (wide[glass].reverbSize, 0.22f);
    EXPECT_FLOAT_EQ (wide[drift].reverbSize, 0.82f);
    EXPECT_FLOAT_EQ (wide[hollow].cutoff, 2400.0f);
    EXPECT_FLOAT_EQ (wide[hollow].spaceMix, 0.34f);
    EXPECT_FLOAT_EQ (wide[drift].cutoff, anchorVoicings[drift].cutoff);
    EXPECT_FLOAT_EQ (wide[tide].attack, anchorVoicings[tide].attack);
}

TEST (Voicing, DefaultsAreHollowAsTheBlendGivesIt)
{
    const Voicing defaults;
    const auto hollowAlone = blendAnchors (anchorVoicings, only (hollow));
    for (const auto& row : voicingFields)
        EXPECT_NEAR (defaults.*row.field, hollowAlone.*row.field, 1.0e-4f * std::max (1.0f, std::abs (defaults.*row.field)));
}
TEST (Voicing, ANonFiniteTargetLeavesNoTraceOnceTheTargetIsFiniteAgain)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const auto value : bad)
        for (const auto& row : voicingFields)
        {
            Voicing live {}, target {};
            target.*row.field = value;
            smoothVoicing (live, target, 0.3f);
            // The second step starts from whatever the first left in live, so a NaN or infinity
            // stored there would show up.
            smoothVoicing (live, target, 0.3f);
            EXPECT_TRUE (std::isfinite (live.*row.field)) << value << " in field " << (&row - voicingFields.data());

            const Voicing finite {};
            // One finite step must leave each field finite, not just the one that had the bad
            // target. A NaN kept in live would survive it, since arithmetic on NaN gives NaN.
            smoothVoicing (live, finite, 0.3f);
            for (const auto& other : voicingFields)
                EXPECT_TRUE (std::isfinite (live.*other.field))
                    << value << " in field " << (&row - voicingFields.data()) << ", then a finite target";
        }
}

} // namespace
} // namespace sorvane::engine
