#pragma once

#include "engine/Lanes.h"
#include "engine/Voice.h"

#include <array>
#include <cstdint>

namespace sorvane::engine
{
/** The voices' filter paths (drive, ladder, amplitude, body) for a stretch of samples, four voices side by side in
    each vector: lane group g holds channel g / 6 (0 left, 1 right) of voices 4 (g mod 6) .. 4 (g mod 6) + 3.
    Every lane does exactly what Voice's own path does for its sample, so the output is the same sample for sample;
    the samples of all groups are interleaved so that their feedback chains overlap in time. The states are taken
    from the voices before a stretch and handed back after it. Audio thread; allocation-free. */
struct FilterLanes
{
    static constexpr int voices = 24;
    static constexpr int groups = 2 * voices / 4;
    static constexpr int stretch = 64; ///< the longest stretch, samples

    // Inputs, written by the voices' source() per sample and voice.
    alignas (16) float input[2][stretch][voices] {};
    alignas (16) float cutoff[stretch][voices] {};
    alignas (16) float amplitude[stretch][voices] {};
    alignas (16) std::int32_t runs[2][stretch][voices] {}; ///< -1 where the path runs this sample, else 0

    /** The ladders' rate, Hz. */
    double sampleRate = 48000.0;

    // The shared settings of each sample.
    float drive[stretch] {}, feedback[stretch] {}, body[stretch] {};

    /** The outputs: 0 where the path did not run. */
    alignas (16) float output[2][stretch][voices] {};

    /** Which groups have a lane that runs in the stretch. */
    std::array<bool, groups> active {};

    /** Takes the filter states of the active groups' voices. */
    void gather (const std::array<Voice, voices>& from) noexcept;

    /** Runs `count` (<= stretch) samples of the active groups. */
    void run (int count) noexcept;

    /** Hands the active groups' filter states back to their voices. */
    void scatter (std::array<Voice, voices>& to) const noexcept;

    /** The lane groups' filter states and body coefficients, working storage between gather() and scatter(). */
    struct Lane
    {
        float stages[4][4];
        float last[4];
        float b0[4][4], b2[4][4], a1[4][4], a2[4][4], z1[4][4], z2[4][4]; // [section][lane]
    };
    alignas (16) Lane lanes[groups] {};
};
} // namespace sorvane::engine
