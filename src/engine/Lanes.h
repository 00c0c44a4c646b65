#pragma once

#include "engine/CpuPaths.h"

#include <cstdint>
#include <cstring>

namespace sorvane::engine
{
/** Four floats side by side in one vector register; arithmetic on them is lane by lane and rounds as the scalar
    operation does. */
using Float4 = float __attribute__ ((vector_size (16)));
/** Two doubles side by side. */
using Double2 = double __attribute__ ((vector_size (16)));
/** Four 32-bit integers side by side: a comparison of Float4 gives -1 (true) or 0 per lane. */
using Int4 = std::int32_t __attribute__ ((vector_size (16)));
/** Two 64-bit integers side by side. */
using Int64x2 = std::int64_t __attribute__ ((vector_size (16)));
/** Eight floats side by side: one AVX register in the AVX2 builds, two in the baseline ones, with the same bits. */
using Float8 = float __attribute__ ((vector_size (32)));
/** Four doubles side by side: two registers in the baseline build, one in the AVX2 build, with the same bits. */
using Double4 = double __attribute__ ((vector_size (32)));
/** Four 64-bit integers side by side: a comparison of Double4 gives -1 (true) or 0 per lane. */
using Int64x4 = std::int64_t __attribute__ ((vector_size (32)));

/** Loads four consecutive floats (any alignment). */
SORVANE_INLINE Float4 loadFloat4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

/** Stores four consecutive floats (any alignment). */
SORVANE_INLINE void storeFloat4 (float* p, Float4 v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

/** The same value in all four lanes. */
SORVANE_INLINE Float4 splat (float x) noexcept
{
    return Float4 { x, x, x, x };
}

/** The integer lanes a comparison of V gives: -1 (true) or 0 per lane. */
template <typename V>
using IntsOf = decltype (V {} < V {});

/** Per lane: a where the mask is true (-1), else b; for vectors of floats or of integers. */
template <typename V>
SORVANE_INLINE V select (IntsOf<V> mask, V a, V b) noexcept
{
    return (V) ((mask & (IntsOf<V>) a) | (~mask & (IntsOf<V>) b));
}

/** Loads a whole vector of V from p (any alignment). */
template <typename V>
SORVANE_INLINE V loadLanes (const void* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

/** Stores a whole vector of V at p (any alignment). */
template <typename V>
SORVANE_INLINE void storeLanes (void* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

/** The same value in every lane of V. */
template <typename V>
SORVANE_INLINE V splatLanes (float x) noexcept
{
    return V {} + x;
}

/** Catmull-Rom between y0 and y1 at t (0..1), from the neighbours ym1 and y2: for one float, or lane by lane for a
    vector of floats with the same operations in the same order, so every form gives the same bits. */
template <typename V>
SORVANE_INLINE V catmullRom (V ym1, V y0, V y1, V y2, V t) noexcept
{
    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}
} // namespace sorvane::engine
