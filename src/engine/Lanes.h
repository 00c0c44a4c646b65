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

/** Per lane: a where the mask is true (-1), else b. */
SORVANE_INLINE Float4 select (Int4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4) ((mask & (Int4) a) | (~mask & (Int4) b));
}

/** The same value in all four lanes. */
SORVANE_INLINE Float4 splat (float x) noexcept
{
    return Float4 { x, x, x, x };
}
} // namespace sorvane::engine
