#pragma once

#include <cmath>

namespace sorvane::engine
{
/** The rate a DSP unit runs at: the given sample rate when it is a positive finite number, else 48000 Hz.
    Any thread. */
inline double safeRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
}

/** The value when it is finite, else the fallback. Any thread. */
template <typename T>
inline T finiteOr (T value, T fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** The value limited to lo..hi, with a non-finite value replaced by the fallback first. Any thread. */
template <typename T>
inline T clampFinite (T value, T lo, T hi, T fallback) noexcept
{
    const auto v = finiteOr (value, fallback);
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace sorvane::engine
