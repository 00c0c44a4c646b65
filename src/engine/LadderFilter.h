#pragma once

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

    /** Clears the stage states and the feedback. */
    void reset() noexcept;
};
} // namespace sorvane::engine
