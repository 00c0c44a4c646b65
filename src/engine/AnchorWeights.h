#pragma once

#include "engine/Voicing.h"
#include "engine/WeekPosition.h"

#include <array>

namespace sorvane::engine
{
/** The places of Drift, Halo, Glass, Tide, Iron and Hollow in the space of the mapped features, in the order
    nearness, pace, density, spread, balance. Flare has no place: hazardous approaches give it its share. */
extern const std::array<std::array<float, 5>, 6> anchorPositions;

/** The parameters the weights read this block: "gravity" and the seven biases modulated, the rest raw. */
struct AnchorWeightParams
{
    float gravity = 1.0f;
    std::array<float, numAnchors> biases {}; ///< Drift .. Flare, -1..1
    bool blendRest = false;                  ///< "neutral" BLEND: the sky is pulled to the middle as gravity falls
    bool wide = false;                       ///< "hull" WIDE
};

/** The seven anchor weights the sky gives (summing to 1): the six placed anchors by softmax over their distance to
    the mapped features and their biases, then Flare's share from the hazard. These are the weights the views show.
    Any thread; allocation-free. */
std::array<float, numAnchors> anchorWeights (const SkyFeatures& sky, const AnchorWeightParams& params) noexcept;

/** With Gravity Rest HOLLOW, pulls shown weights toward Hollow as gravity falls (gravity 0: Hollow alone); with
    BLEND returns them unchanged. */
std::array<float, numAnchors> restingWeights (const std::array<float, numAnchors>& weights,
                                              const AnchorWeightParams& params) noexcept;

/** The blended target voicing of the weights, in the table of the texture set (WIDE uses the widened anchors). */
Voicing blendedVoicing (const std::array<float, numAnchors>& weights, bool wide) noexcept;
} // namespace sorvane::engine
