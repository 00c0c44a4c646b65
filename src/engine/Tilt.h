#pragma once

#include <algorithm>

namespace sorvane::params
{
/** Moves value (0..1) towards 0 for a negative amount or towards 1 for a positive one; the result stays in 0..1. */
inline float tilt (float value, float amount)
{
    const auto moved = amount < 0.0f ? value * (1.0f + amount) : value + (1.0f - value) * amount;
    return std::clamp (moved, 0.0f, 1.0f);
}
} // namespace sorvane::params
