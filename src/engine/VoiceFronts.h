#pragma once

#include "engine/FilterLanes.h"
#include "engine/Voice.h"

#include <array>
#include <cstdint>

namespace sorvane::engine
{
/** The fronts of the voices (envelope, wander, cutoff, pitch, oscillators, noise, mix and meters: Voice::source) for
    a stretch of samples, eight voices side by side in each vector. Every lane does what source() does for its
    sample, with the same operations in the same order, so the filter lanes receive the same inputs and the voices
    keep the same state. A group is eight consecutive voices; only voices that sound, have no glide, and read the same
    take and tables at the same rates as the group's first member, go in (the others run source() sample by sample).
    Only the AVX2 build runs groups: in the baseline one the lane-by-lane loads cost more than the vectors save, so
    without AVX2 every voice runs alone. Audio thread; allocation-free. */
class VoiceFronts
{
public:
    static constexpr int width = 8;
    static constexpr int groups = FilterLanes::voices / width;

    /** The members of each group for the next stretch: bit i of group g is voice width g + i. */
    static std::array<std::uint32_t, groups> members (const std::array<Voice, FilterLanes::voices>& voices) noexcept;

    /** The voices' own (MPE) bends, as the synth keeps them: each voice's smoothed bend in semitones moves toward
        its target by the coefficient in every sample the voice enters, and adds to the shared bend. */
    struct OwnBends
    {
        float* smoothed = nullptr;      ///< per voice; moved on
        const float* targets = nullptr; ///< per voice
        float coefficient = 1.0f;
    };

    /** Runs the members of group g through samples 0 .. length - 1 (length <= FilterLanes::stretch), each with its
        voicing and context, writing the filter lanes' inputs and run marks of every sample a voice sounds. Each
        member's bit j of entered[k] is set for every sample it enters not idle (the samples it sounds, and the one
        it falls idle in). The lanes' marks of the members must be cleared before. With own bends (MPE; null for
        none) each voice works its pitch ratio out from the shared bend plus its own. */
    static void run (std::array<Voice, FilterLanes::voices>& voices, int g, std::uint32_t memberBits,
                     const Voicing* voicings, const VoiceContext* contexts, int length, FilterLanes& lanes,
                     std::uint64_t* entered, const OwnBends* ownBends) noexcept;
};
} // namespace sorvane::engine
