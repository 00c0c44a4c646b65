/*
 * Checks how the features of a sky become weights for the anchors, and how gravity then draws
 * those weights towards a resting state. Skies are built backwards from the mapped levels wanted,
 * passed through anchorWeights, and where gravity matters on through restingWeights and
 * blendedVoicing. Apart from the flare's share, which comes from the hazard, the weights depend on
 * where the five mapped features lie relative to the anchors' positions.
 */
#include "engine/AnchorWeights.h"
#include "engine/EngineFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace sorvane::engine
{
namespace
{
/** A sky whose mapped features land on the given places (each mapped back through its curve's breakpoints). */
SkyFeatures skyAt (const std::array<float, 5>& levels)
{
    // Inverse of the curve for a level: walk the breakpoints.
    const auto unmap = [] (float level, const FeatureCurve& curve)
    {
        // Finds the first segment whose upper level reaches the one wanted. A level above the last
        // breakpoint falls through to the end of the curve.
        for (size_t k = 1; k < curve.size(); ++k)
            if (level <= percentileLevels[k])
            {
                // The fraction of the way between two levels is applied to the matching pair of
                // curve values, so a level midway between breakpoints gives a feature midway
                // between their values.
                const auto t = (level - percentileLevels[k - 1]) / (percentileLevels[k] - percentileLevels[k - 1]);
                return curve[k - 1] + t * (curve[k] - curve[k - 1]);
            }
        return curve.back();
    };
    SkyFeatures s;
    // The order of the levels must match that of featureCurves. The hazard has no curve here and
    // keeps its default.
    s.nearness = unmap (levels[0], featureCurves[0]);
    s.pace = unmap (levels[1], featureCurves[1]);
    s.density = unmap (levels[2], featureCurves[2]);
    s.spread = unmap (levels[3], featureCurves[3]);
    s.balance = unmap (levels[4], featureCurves[4]);
    return s;
}

TEST (AnchorWeights, AnAnchorsOwnPlaceGivesItTheLargestWeight)
{
    // Only the first six anchors are tried at their own places; the flare's weight must stay
    // exactly zero without a hazard.
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        AnchorWeightParams params;
        const auto w = anchorWeights (skyAt (anchorPositions[(size_t) k]), params);
        EXPECT_EQ (std::max_element (w.begin(), w.end()) - w.begin(), k);
        EXPECT_NEAR (std::accumulate (w.begin(), w.end(), 0.0f), 1.0f, 1.0e-5f);
        EXPECT_EQ (w[flare], 0.0f);
    }
}

TEST (AnchorWeights, BiasesAndTheWideSpreadMoveTheWeights)
{
    const auto sky = skyAt (anchorPositions[hollow]);
    AnchorWeightParams params;
    const auto plain = anchorWeights (sky, params);
    params.biases[drift] = 1.0f;
    const auto biased = anchorWeights (sky, params);
    EXPECT_GT (biased[drift], plain[drift]);
    // The bias stays set, so the comparison with biased shows the effect of the wide setting
    // alone.
    params.wide = true;
    const auto wide = anchorWeights (sky, params);
    EXPECT_GT (wide[drift], biased[drift]);
}

TEST (AnchorWeights, FlareTakesItsShareFromTheHazard)
{
    struct Case
    {
        float bias, hazard, flare;
    };
    // The expected shares fit 0.45 * (1 + bias) * hazard squared: a bias of 0 with a hazard of 0.5
    // gives 0.45 * 0.25 = 0.1125, and a bias of -1 removes the flare whatever the hazard.
    for (const auto c : { Case { 1.0f, 1.0f, 0.9f }, Case { -1.0f, 1.0f, 0.0f }, Case { 0.0f, 1.0f, 0.45f },
                          Case { 0.0f, 0.5f, 0.1125f }, Case { -0.5f, 1.0f, 0.225f }, Case { 1.0f, 0.0f, 0.0f } })
    {
        SCOPED_TRACE (::testing::Message() << c.bias << " " << c.hazard);
        AnchorWeightParams params;
        params.biases[flare] = c.bias;
        auto sky = skyAt (anchorPositions[tide]);
        sky.hazard = c.hazard;
        const auto w = anchorWeights (sky, params);
        EXPECT_NEAR (w[flare], c.flare, 1.0e-6f);
        // The other weights must shrink to make room for the flare, keeping the sum at one.
        EXPECT_NEAR (std::accumulate (w.begin(), w.end(), 0.0f), 1.0f, 1.0e-5f);
    }
}

TEST (AnchorWeights, GravityZeroRestsOnHollowOrOnTheMiddleOfTheSky)
{
    SkyFeatures wild;
    wild.nearness = 0.9f;
    wild.pace = 0.95f;
    wild.density = 0.9f;
    wild.spread = 0.05f;
    wild.balance = 0.05f;

    AnchorWeightParams hollowRest;
    hollowRest.gravity = 0.0f;
    const auto shown = anchorWeights (wild, hollowRest);
    const auto rest = restingWeights (shown, hollowRest);
    for (int k = 0; k < numAnchors; ++k)
        EXPECT_EQ (rest[(size_t) k], k == hollow ? 1.0f : 0.0f);
    // The views still see where the sky would go.
    EXPECT_LT (shown[hollow], 0.5f);

    const auto v = blendedVoicing (rest, false);
    EXPECT_FLOAT_EQ (v.cutoff, anchorVoicings[hollow].cutoff);
    EXPECT_FLOAT_EQ (v.attack, anchorVoicings[hollow].attack);
    EXPECT_FLOAT_EQ (blendedVoicing (rest, true).cutoff, 2400.0f);

    // Gravity is still zero in this copy. With blendRest the pull already happens in
    // anchorWeights, so the wild sky gives exactly the weights of the middle one, and
    // restingWeights must not change them again.
    AnchorWeightParams blendRest = hollowRest;
    blendRest.blendRest = true;
    SkyFeatures middle;
    middle.nearness = middle.pace = middle.density = middle.spread = middle.balance = 0.5f;
    EXPECT_EQ (anchorWeights (wild, blendRest), anchorWeights (middle, blendRest));
    EXPECT_EQ (restingWeights (anchorWeights (wild, blendRest), blendRest), anchorWeights (wild, blendRest));
}

TEST (AnchorWeights, HalfGravityPullsHalfwayToHollow)
{
    SkyFeatures sky = skyAt (anchorPositions[iron]);
    AnchorWeightParams params;
    params.gravity = 0.5f;
    const auto w = anchorWeights (sky, params);
    const auto rest = restingWeights (w, params);
    // Each weight moves halfway to its target, which is one for hollow and zero for the others:
    // 0.6 on iron would become 0.3, and 0.1 on hollow would become 0.55.
    EXPECT_NEAR (rest[iron], 0.5f * w[iron], 1.0e-7f);
    EXPECT_NEAR (rest[hollow], 1.0f + 0.5f * (w[hollow] - 1.0f), 1.0e-7f);
    EXPECT_NEAR (std::accumulate (rest.begin(), rest.end(), 0.0f), 1.0f, 1.0e-5f);
}

TEST (AnchorWeights, OutOfRangeFeaturesMapToTheCurveEnds)
{
    SkyFeatures below, way;
    below.nearness = below.pace = below.density = below.spread = below.balance = -5.0f;
    way.nearness = way.pace = way.density = way.spread = way.balance = 0.0f;
    way.pace = 0.1f; // below pace's first breakpoint 0.274
    AnchorWeightParams params;
    // Exact equality shows that values below a curve's start are clamped rather than extrapolated;
    // otherwise -5 and 0 would map to different levels.
    EXPECT_EQ (anchorWeights (below, params), anchorWeights (way, params));
}
} // namespace
} // namespace sorvane::engine
