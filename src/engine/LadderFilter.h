#pragma once

#include "engine/CpuPaths.h"
#include "engine/Lanes.h"
#include "engine/Tangent.h"

namespace sorvane::engine
{
/** A four-stage transistor-style ladder low-pass with tanh feedback, one sample at a time. */
struct LadderFilter
{
    double sampleRate = 44100.0;
    float stages[4] {};
    float lastOut = 0.0f;

    /** Filters one sample. cutoff in Hz, clamped to 20 Hz .. 0.45 x the rate; resonance 0..1 (clamped).
        Audio thread; allocation-free. */
    float process (float input, float cutoff, float resonance) noexcept;

    /** Filters one sample with coefficients worked out by gainFor() and feedbackFor(), for filters that share them.
        Audio thread. */
    float processWith (float input, float gain, float feedback) noexcept;

    /** The one-pole gain g / (1 + g), g = tan (pi f / rate), of a cutoff in Hz at a rate (Hz). */
    static float gainFor (float cutoff, double sampleRate) noexcept;

    /** gainFor() in four lanes with the same result bits; inline, so that each build of a lane loop has its own. */
    static SORVANE_INLINE Float4 gainFor (Float4 cutoff, double sampleRate) noexcept
    {
        const auto rate = (float) sampleRate;
        const auto highest = splat (0.45f * rate);
        const auto clamped = select (cutoff < highest, cutoff, highest); // std::min keeps the cutoff unless above
        const auto f = select (cutoff >= splat (20.0f), clamped, splat (20.0f));
        const auto g = tanRounded (3.14159265f * f / rate);
        return g / (1.0f + g);
    }

    /** The feedback amount of a resonance (0..1, clamped). */
    static float feedbackFor (float resonance) noexcept;

    /** Clears the stage states and the feedback. */
    void reset() noexcept;
};
} // namespace sorvane::engine
