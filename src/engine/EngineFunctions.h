#pragma once

#include "engine/Exp2.h"

#include <array>
#include <cmath>
#include <limits>
#include <cstdint>

namespace sorvane::engine
{
/** 2^x that keeps its last argument and answer: a pitch or cutoff that holds from one sample to the next costs a
    comparison instead of a call, with the same value. Audio thread (one owner). */
struct KeptExp2
{
    float argument = std::numeric_limits<float>::quiet_NaN(); ///< NaN never compares equal, so the first call works
    float value = 1.0f;

    float operator() (float x) noexcept
    {
        if (! (x == argument))
        {
            argument = x;
            value = exp2Float (x);
        }
        return value;
    }
};

/** The eight levels every feature curve maps onto: 0, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99, 1. */
extern const std::array<float, 8> percentileLevels;

/** One feature curve: eight ascending breakpoints that land on the eight percentile levels. */
using FeatureCurve = std::array<float, 8>;

/** The five sky-feature curves, in the order nearness, pace, density, spread, balance. */
extern const std::array<FeatureCurve, 5> featureCurves;

/** The LFO wave for a shape index (0 sine, 1 triangle, 2 saw, 3 square, 4 sample and hold; anything else sine).
    phase is in cycles, cycle the LFO's whole-cycle count, lfoIndex 0..3 (seeds the sample and hold).
    Returns -1..1. Any thread; allocation-free. */
float lfoShape (int shape, double phase, std::int64_t cycle, int lfoIndex) noexcept;

/** One-pole step of value toward target with separate rise and fall times (seconds) for a step of dt seconds.
    Returns the coefficient used. Any thread. */
float smoothToward (float dt, float& value, float target, float riseTime, float fallTime) noexcept;

/** One-pole step whose time constant is clamp(factor x scale, minimum, maximum) seconds. Returns the coefficient.
    Any thread. */
float smoothScaled (float dt, float scale, float& value, float target, float factor, float minimum,
                    float maximum) noexcept;

/** Maps x through a feature curve onto 0..1: 0 at or below the first breakpoint, 1 above the last, linear between
    the levels in between. Any thread. */
float percentile (float x, const FeatureCurve& curve) noexcept;

/** Bits 0..63 of the note set's half (0: notes 0..63, 1: notes 64..127). notes holds two words, bit n = note n. */
std::uint64_t heldNoteWord (const std::array<std::uint64_t, 2>& notes, int half) noexcept;

/** A table sine of a phase in cycles, 0 <= phase < 1 (not wrapped). The table is filled once on first use.
    Any thread. */
float fastSin (float phase) noexcept;
} // namespace sorvane::engine
