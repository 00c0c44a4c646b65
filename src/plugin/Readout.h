#pragma once

#include "engine/AnchorWeights.h"
#include "engine/ModSlots.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace sorvane
{
/** One value the audio thread publishes for the views: a relaxed atomic that reads and writes like a plain field.
    Readers on other threads see a whole value, never a torn one, and take no lock; fields of two consecutive blocks
    may be seen together. */
template <typename T>
struct ReadoutValue
{
    std::atomic<T> value {};

    ReadoutValue() = default;
    ReadoutValue (T initial) noexcept : value (initial) {}

    ReadoutValue& operator= (T v) noexcept
    {
        value.store (v, std::memory_order_relaxed);
        return *this;
    }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }
};

/** Samples kept by the scope ring. */
inline constexpr int scopeSize = 4096;

/** The values the audio thread publishes for the views, written during each block and at its end; the editor's timer
    and the views read them without a lock. */
struct Readout
{
    /** Weights of Drift, Halo, Glass, Tide, Iron, Hollow, Flare after the Flare share, before the Hollow pull. */
    std::array<ReadoutValue<float>, engine::numAnchors> anchorWeights {};
    /** Play position in the week, 0..1; also written by setWeekOffset on the message thread. */
    ReadoutValue<float> shownPosition { 0.0f };
    /** Place of the sounding take, 0..1 of its steady stretch (the sync loop phase while synced), -1 for none. */
    ReadoutValue<float> takePlayhead { -1.0f };
    /** Current slot offset of LFO 1..4 (0 when its slot is empty). */
    std::array<ReadoutValue<float>, engine::numLfos> lfoOffsets {};
    /** Level of the envelope modulator, 0..1. */
    ReadoutValue<float> envelopeLevel { 0.0f };
    /** Depth of LFO 1..4 after the sky sync. */
    std::array<ReadoutValue<float>, engine::numLfos> lfoDepths {};
    /** Voices whose envelope is not idle. */
    ReadoutValue<int> activeVoices { 0 };
    /** Grains per second of the noise cloud (also while it is off). */
    ReadoutValue<float> noiseRate { 0.5f };
    /** RMS of the four sources over the last block. */
    ReadoutValue<float> meterWave { 0.0f }, meterPair { 0.0f }, meterTake { 0.0f }, meterNoise { 0.0f };
    /** Transit list position plus its crossfade fraction, -1 when Transit is off. */
    ReadoutValue<float> transitPosition { -1.0f };
    /** The approach with the strongest window weight, -1 for none. */
    ReadoutValue<int> passingIndex { -1 };
    /** The four sky meters. */
    ReadoutValue<float> shownPull { 0.0f }, shownSpeed { 0.0f }, shownMass { 0.0f }, shownCorona { 0.0f };
    /** Temperature plus its LFO, -1 (cool) .. 1 (hot). */
    ReadoutValue<float> temperatureNow { 0.0f };
    /** Share of the temperature LFO's depth the sky lets through (0 when its depth is 0). */
    ReadoutValue<float> skyLetThrough { 0.0f };
    /** The last scopeSize mono samples after the voices and the noise, written round from scopeWrite. */
    std::array<ReadoutValue<float>, scopeSize> scopeRing {};
    /** Index of the next sample to be written into scopeRing. */
    ReadoutValue<int> scopeWrite { 0 };
    /** Pitch in Hz of the lowest sounding oscillator of the last note, 0 when no voice sounds. */
    ReadoutValue<float> fundamental { 0.0f };
    /** The last global pitch bend, -1..1, and the smoothed mod wheel, 0..1, for the bend disc. */
    ReadoutValue<float> pitchBend { 0.0f }, modWheel { 0.0f };
    /** The notes latched by "hold": note n is bit n % 64 of word n / 64. */
    std::array<ReadoutValue<std::uint64_t>, 2> heldNoteWords {};
};
} // namespace sorvane
