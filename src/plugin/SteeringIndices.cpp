/*
 * Resolves string parameter IDs into flat indices and ranges once, so later reads need no further
 * ID lookup. Two function-local statics hold the results, one of indices and one of destination
 * ranges. The two functions at the end turn a raw choice value into a pointer into the range
 * table, or null, which callers must check.
 */
#include "plugin/SteeringIndices.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{
int find (const char* id)
{
    // An unknown ID stops at the assertion in debug builds; in release its -1 becomes 0, so the
    // result is never negative.
    const auto index = params::parameterIndex (id);
    jassert (index >= 0);
    return std::max (index, 0);
}
} // namespace

const SteeringIndices& steeringIndices()
{
    static const auto indices = []
    {
        SteeringIndices i {};
        for (size_t k = 0; k < i.lfos.size(); ++k)
        {
            const auto& ids = params::lfoIds[k];
            i.lfos[k] = { find (ids.dest), find (ids.depth), find (ids.rate),
                          find (ids.sync), find (ids.phase), find (ids.shape) };
        }
        i.pressureDest = find ("pressureDest");
        i.pressureAmount = find ("pressureAmount");
        i.wheelDest = find ("modWheelDest");
        i.wheelAmount = find ("modWheelAmount");
        i.envDest = find ("envDest");
        i.envAmount = find ("envAmount");
        i.envAttack = find ("envAttack");
        i.envDecay = find ("envDecay");
        i.envSustain = find ("envSustain");
        i.mpeSlideDest = find ("mpeSlideDest");
        i.hold = find ("hold");
        i.gravity = find ("gravity");
        i.neutral = find ("neutral");
        for (size_t k = 0; k < i.biases.size(); ++k)
            i.biases[k] = find (params::biasIds[k]);
        return i;
    }();
    return indices;
}

const std::array<DestinationRange, params::numDestinations>& destinationRanges()
{
    static const auto table = []
    {
        std::array<DestinationRange, params::numDestinations> t {};
        for (size_t k = 0; k < t.size(); ++k)
        {
            const auto* id = params::destinationTargets[k];
            const auto index = id != nullptr ? params::parameterIndex (id) : -1;
            // A skipped entry keeps its null `id`, which the lookups below report as no
            // destination, and the later positions still match the choice list.
            if (index < 0)
                continue;
            const auto& spec = params::parameterSpecs[(size_t) index];
            t[k] = { id, index, spec.start, spec.end };
        }
        return t;
    }();
    return table;
}

const DestinationRange* destinationFor (float rawChoice) noexcept
{
    // Converting NaN or an infinity to int is undefined, so this test precedes the cast.
    if (! std::isfinite (rawChoice))
        return nullptr;
    const auto k = std::clamp ((int) rawChoice, 0, params::numDestinations - 1);
    const auto& d = destinationRanges()[(size_t) k];
    return d.id != nullptr ? &d : nullptr;
}

const DestinationRange* wheelDestinationFor (float rawChoice) noexcept
{
    if (! std::isfinite (rawChoice) || rawChoice < 2.0f || rawChoice >= (float) (params::numDestinations + 1))
        return nullptr;
    // The bounds above keep this index within the table: 2.0 picks entry 1, and 60.0 picks entry
    // 59 of 60.
    const auto& d = destinationRanges()[(size_t) ((int) rawChoice - 1)];
    return d.id != nullptr ? &d : nullptr;
}
} // namespace sorvane
