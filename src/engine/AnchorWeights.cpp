/*
 * Turns the features of the sky into shares of seven sound characters and blends their voicings by
 * those shares. Six anchors compete by their distance to the mapped features; the hazard then
 * takes Flare's share off the top. Gravity acts in just one of two places, chosen by blendRest: on
 * the features before the weights, or on the finished weights.
 */
#include "engine/AnchorWeights.h"

#include "engine/EngineFunctions.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
// clang-format off
const std::array<std::array<float, 5>, 6> anchorPositions { {
    //  nearness pace   density spread balance
    { { 0.15f,   0.5f,  0.1f,   0.2f,  0.45f } }, // Drift
    { { 0.3f,    0.6f,  0.2f,   0.25f, 0.88f } }, // Halo
    { { 0.4f,    0.88f, 0.55f,  0.3f,  0.6f  } }, // Glass
    { { 0.55f,   0.12f, 0.3f,   0.35f, 0.15f } }, // Tide
    { { 0.88f,   0.55f, 0.85f,  0.8f,  0.5f  } }, // Iron
    { { 0.5f,    0.5f,  0.5f,   0.5f,  0.5f  } }, // Hollow
} };
// clang-format on

std::array<float, numAnchors> anchorWeights (const SkyFeatures& sky, const AnchorWeightParams& params) noexcept
{
    const auto g = std::isfinite (params.gravity) ? params.gravity : 0.0f;
    std::array<float, 5> x { sky.nearness, sky.pace, sky.density, sky.spread, sky.balance };
    for (size_t i = 0; i < x.size(); ++i)
    {
        // At gravity 0.5 a feature of 0.9 becomes 0.7.
        if (params.blendRest)
            x[i] = 0.5f + (x[i] - 0.5f) * g;
        x[i] = percentile (x[i], featureCurves[i]);
    }

    const auto spread = params.wide ? 8.0f : 3.0f;
    std::array<float, 6> scores {};
    for (size_t k = 0; k < scores.size(); ++k)
    {
        float d2 = 0.0f;
        for (size_t i = 0; i < x.size(); ++i)
            d2 += (x[i] - anchorPositions[k][i]) * (x[i] - anchorPositions[k][i]);
        const auto bias = std::isfinite (params.biases[k]) ? params.biases[k] : 0.0f;
        // A full bias multiplies an anchor's share against the others by e to the 3, about 20, or
        // by e to the 8 with wide. A distance of 0.4 divides it by e.
        scores[k] = spread * bias - d2 / 0.16f;
    }

    const auto top = *std::max_element (scores.begin(), scores.end());
    std::array<float, numAnchors> w {};
    float sum = 0.0f;
    for (size_t k = 0; k < scores.size(); ++k)
    {
        // Measured from the top score, the largest term is 1: the sum cannot be zero and no
        // exponential overflows.
        w[k] = std::exp (scores[k] - top);
        sum += w[k];
    }

    auto b = std::isfinite (params.biases[flare]) ? std::clamp (params.biases[flare], -1.0f, 1.0f) : 0.0f;
    // Only raising is tripled. At hazard 1 a bias of -1 gives no Flare, 0 gives 0.45, and 1 gives
    // 1.8, clamped to 0.9.
    if (b >= 0.0f)
        b *= 3.0f;
    const auto hazard = std::isfinite (sky.hazard) ? sky.hazard : 0.0f;
    const auto flareShare = std::clamp ((b + 1.0f) * hazard * hazard * 0.45f, 0.0f, 0.9f);

    for (size_t k = 0; k < scores.size(); ++k)
        w[k] = w[k] / sum * (1.0f - flareShare);
    w[flare] = flareShare;
    return w;
}

std::array<float, numAnchors> restingWeights (const std::array<float, numAnchors>& weights,
                                              const AnchorWeightParams& params) noexcept
{
    // Gravity already moved the features in this mode and must not count twice.
    if (params.blendRest)
        return weights;

    const auto g = std::isfinite (params.gravity) ? params.gravity : 0.0f;
    auto w = weights;
    // Weights that sum to 1 still do: at gravity 0.5 a Hollow of 0.2 becomes 0.6 and the others
    // halve to 0.4.
    for (size_t k = 0; k < w.size(); ++k)
        w[k] = k == (size_t) hollow ? 1.0f + g * (w[k] - 1.0f) : g * w[k];
    return w;
}

Voicing blendedVoicing (const std::array<float, numAnchors>& weights, bool wide) noexcept
{
    return blendAnchors (wide ? widenedAnchors() : anchorVoicings, weights);
}
} // namespace sorvane::engine
