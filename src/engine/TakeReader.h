#pragma once

#include "engine/VoiceSample.h"

#include <array>
#include <vector>

namespace sorvane::engine
{
/** One grain of a take reader: a Hann-windowed stretch of the take played at the reader's pitch ratio. */
struct Grain
{
    bool active = false;
    /** Read position, an absolute sample index into the take's audio. */
    double position = 0.0;
    /** Samples played so far, and the grain's length, in output samples. */
    float age = 0.0f;
    float length = 0.0f;
};

/** The Hann window values of grains, kept as they are worked out: entry i holds the window at age i for the grain
    length it was last worked out for. Every reader of a synth plays grains of the same length, so after the first
    grain each value is a lookup of exactly what the cosine gave. Sized off the audio thread; used on it. */
struct GrainWindows
{
    struct Entry
    {
        float length = 0.0f; ///< the grain length the value belongs to; 0 for none
        float value = 0.0f;
    };

    std::vector<Entry> entries;

    /** Room for grains up to `longest` output samples, all entries cleared. Allocates; not on the audio thread. */
    void prepare (int longest);

    /** 0.5 - 0.5 cos (2 pi age / length), as the formula gives it, for a grain of `length` (> 0) at `age`.
        Audio thread. */
    float at (float age, float length) noexcept;
};

/** The granular take player inside every voice and the airlock drone.

    Every quarter grain it starts a Hann-windowed grain at a read head that walks through the take's steady stretch;
    every grain plays at the pitch ratio, so pitch and speed are independent. Without sync the read head walks at
    the pitch ratio; with sync (`syncSpeed` > 0) it walks at that speed and each new grain is nudged by a short
    correlation search so it splices onto the previous one. Audio thread; allocation-free.
*/
struct TakeReader
{
    /** Read-head speed in take samples per output sample while sync is on; 0 or less means no sync. */
    double syncSpeed = 0.0;

    /** A request to move the read head to a fraction 0..1 of the steady stretch, served by the next sample. */
    double seekPosition = 0.0;
    bool seekRequest = false;

    /** The read head as a fraction 0..1 of the steady stretch, published for the take display. */
    double playhead = 0.0;

    /** Right sample of the last call to next(). */
    float rightOut = 0.0f;

    /** Whether the read head wraps at the end of the steady stretch; `finished` is set when it ran off the end
        without looping. */
    bool loop = true;
    bool finished = false;

    /** Index of the most recently started grain, -1 for none. */
    int lastGrain = -1;

    /** Samples since the last grain start, and whether any grain has started since the reset. */
    float sinceSpawn = 0.0f;
    bool started = false;

    /** Grain length in milliseconds (20..200). */
    float grainMs = 60.0f;

    std::array<Grain, 8> grains {};

    /** Output sample rate in Hz. */
    double sampleRate = 48000.0;

    /** Grain length in output samples (`grainMs` x 0.001 x `sampleRate`). */
    float grainLength = 2880.0f;

    /** Output samples until the next grain is due. */
    float countdown = 1.0f;

    /** The read head, in take samples from the start of the steady stretch. */
    double position = 0.0;

    /** Pitch ratio, 2^((note - root + tune) / 12). */
    float ratio = 1.0f;

    /** The window values shared with the other readers, or null to work each one out. */
    GrainWindows* windows = nullptr;

    //==================================================================================================================
    TakeReader() = default;

    /** Sets the output rate (48000 when not positive), the grain length from `grainMs`, and resets. Not on the
        audio thread while it plays. */
    void prepare (double newSampleRate) noexcept;

    /** All grains inactive and cleared, `countdown` 1, `sinceSpawn` 0, `started` false, `position` 0, `lastGrain`
        -1. `loop`, `finished`, `ratio` and `grainMs` stay as they were. Audio thread. */
    void reset() noexcept;

    /** One output sample of the take (null for none): returns the left sample and leaves the right one in
        `rightOut`. Silent for an empty take. Audio thread. */
    float next (const ostvel::VoiceSample* take) noexcept;

    /** The grain start used in sync mode: the offset within 10 ms (plus 3 samples) of `plannedStart` whose first
        half-grain correlates best with the continuation of the previous grain at `previousPosition`, both walking
        at `speed` take samples per output sample. Channel 0 only. Audio thread. */
    double findSplice (const ostvel::VoiceSample& take, double plannedStart, double previousPosition,
                       double speed) const noexcept;
};
} // namespace sorvane::engine
