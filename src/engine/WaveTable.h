#pragma once

#include "engine/CpuPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace sorvane::engine
{
/** One wave of morph frames, each band-limited into eleven mip levels of one 2048-sample cycle. */
struct WaveTable
{
    static constexpr int cycleLength = 2048;
    static constexpr int mipLevels = 11;
    static constexpr int framesPerWave = 16;

    /** Number of morph frames: 16 for a built wave, 0 for a table never built (reads silence). */
    int frameCount = 0;

    /** frameCount x 11 cycles indexed by frame x 11 + mip; each holds 2048 samples plus a copy of sample 0. */
    std::vector<std::vector<float>> levels;

    /** One interpolated sample. frame (0..1) is clamped; phase is in cycles and wrapped into 0..1 whatever its
        value; mip is clamped to 0..10. Audio thread; only reads. */
    inline float read (float frame, float phase, int mip) const noexcept;

    /** What read() gives for table a crossfaded towards table b: a + (b - a) x mix, sample for sample the same, with
        the position worked out once when both tables have the same number of frames. Audio thread; only reads. */
    static inline float readBlend (const WaveTable& a, const WaveTable& b, float mix, float frame, float phase,
                                   int mip) noexcept;

    /** Where a read lands: the two frames' cycles, the sample index in them and the two interpolation fractions. */
    struct Position
    {
        int first = 0, second = 0, index = 0;
        float sampleFraction = 0.0f, frameFraction = 0.0f;
    };

    /** The frame part of a position: the two frames' first cycles (mip level 0) and the fraction between them. */
    struct FramePosition
    {
        int first = 0, second = 0;
        float fraction = 0.0f;
    };

    /** Where frame (0..1, clamped; NaN reads frame 0) lands (frameCount > 0). */
    inline FramePosition locateFrame (float frame) const noexcept;

    /** A phase wrapped into 0..1 whatever its value (NaN and infinities read 0). */
    static inline float wrapForRead (float phase) noexcept;

    /** The position of a read (frameCount > 0). */
    inline Position locate (float frame, float phase, int mip) const noexcept;

    /** The interpolated sample at a position located in a table with as many frames. */
    inline float fetch (const Position& p) const noexcept;
};

// The reads run twice per oscillator sample in every voice: they live here so that the voice inlines them.
SORVANE_INLINE WaveTable::FramePosition WaveTable::locateFrame (float frame) const noexcept
{
    const auto fr = frame >= 0.0f ? std::min (frame, 1.0f) : 0.0f; // NaN reads frame 0
    const auto f = (float) (frameCount - 1) * fr;
    const auto f0 = (int) f;
    const auto f1 = std::min (f0 + 1, frameCount - 1);
    return { f0 * mipLevels, f1 * mipLevels, f - (float) f0 };
}

SORVANE_INLINE float WaveTable::wrapForRead (float phase) noexcept
{
    // Wrap the phase completely, so that no note, interval or bend can index past the cycle. A phase already inside
    // (0, 1), as the voices keep theirs, is its own wrap (its floor is 0).
    if (phase > 0.0f && phase < 1.0f)
        return phase;
    const auto wrapped = phase - std::floor (phase);
    return wrapped >= 0.0f && wrapped < 1.0f ? wrapped : 0.0f;
}

SORVANE_INLINE WaveTable::Position WaveTable::locate (float frame, float phase, int mip) const noexcept
{
    const auto f = locateFrame (frame);
    const auto s = wrapForRead (phase) * (float) cycleLength;
    const auto i = std::min ((int) s, cycleLength - 1);
    const auto m = std::clamp (mip, 0, mipLevels - 1);

    return { f.first + m, f.second + m, i, s - (float) i, f.fraction };
}

SORVANE_INLINE float WaveTable::fetch (const Position& p) const noexcept
{
    const auto* a = levels[(size_t) p.first].data();
    const auto* b = levels[(size_t) p.second].data();
    const auto i = p.index;
    const auto y0 = a[i] + (a[i + 1] - a[i]) * p.sampleFraction;
    const auto y1 = b[i] + (b[i + 1] - b[i]) * p.sampleFraction;
    return y0 + (y1 - y0) * p.frameFraction;
}

inline float WaveTable::read (float frame, float phase, int mip) const noexcept
{
    if (frameCount <= 0)
        return 0.0f;
    return fetch (locate (frame, phase, mip));
}

SORVANE_INLINE float WaveTable::readBlend (const WaveTable& a, const WaveTable& b, float mix, float frame,
                                          float phase, int mip) noexcept
{
    if (a.frameCount <= 0 || a.frameCount != b.frameCount)
    {
        const auto x = a.read (frame, phase, mip);
        return x + (b.read (frame, phase, mip) - x) * mix;
    }
    const auto p = a.locate (frame, phase, mip);
    const auto x = a.fetch (p);
    return x + (b.fetch (p) - x) * mix;
}

/** The number of waves the bank holds. */
inline constexpr int numWaves = 9;

/** One raw (not band-limited) cycle of additive wave `wave` (any wave but 4) at morph position x (0..1). */
std::array<float, WaveTable::cycleLength> waveSpectrum (int wave, float x);

/** One raw cycle of the phase-distorted sine (wave 4) at morph position x (0..1). */
std::array<float, WaveTable::cycleLength> phaseCycle (float x);

/** Turns 16 raw cycles into the table's 16 x 11 band-limited levels and normalises the whole table. Allocates;
    message thread. */
void bandLimit (WaveTable& table, const std::vector<std::array<float, WaveTable::cycleLength>>& raw);

/** Fills table with the 16 frames x 11 levels of wave index 0..8. Allocates; message thread. */
void buildWave (WaveTable& table, int wave);

/** The nine waves, built once on first use and shared, read-only, by every processor in the module. The first call
    builds them under the thread-safe initialisation of a function-local static; call it from the message thread
    (the processor constructor) so that the audio thread never builds them. */
const std::array<WaveTable, numWaves>& sharedWaves();
} // namespace sorvane::engine
