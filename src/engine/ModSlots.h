#pragma once

#include "engine/NoteSet.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace sorvane::engine
{
/** How many modulation slots there are, and the fixed role of each. */
inline constexpr int numModSlots = 8;
inline constexpr int numLfos = 4;

enum ModSlotRole
{
    lfoSlot = 0,      ///< slots 0..3: LFO 1..4
    pressureSlot = 4,
    wheelSlot = 5,
    envelopeSlot = 6,
    slideSlot = 7
};

/** One slot as a plain record: the destination parameter ID (null when empty), the offset in the destination's own
    units and the destination's range. */
struct ModSlot
{
    const char* destination = nullptr;
    float offset = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};

/** The eight slots as parallel arrays. The audio thread writes them once a block; the views read them for their
    displays from the message thread, so every entry is a relaxed atomic. The destination's flat parameter index
    (-1 for an empty slot) is kept beside its ID so that lookups compare integers. */
struct ModSlots
{
    std::array<std::atomic<const char*>, numModSlots> destinations {};
    std::array<std::atomic<int>, numModSlots> indices {};
    std::array<std::atomic<float>, numModSlots> offsets {}, minimums {}, maximums {};

    ModSlots() noexcept;

    /** Empties slot k: no destination, offset 0. Audio thread. */
    void clear (int k) noexcept;

    /** Fills slot k. Audio thread. */
    void set (int k, const char* id, int index, float offset, float min, float max) noexcept;

    /** Slot k as a record. Any thread. */
    ModSlot slot (int k) const noexcept;

    /** raw plus the offsets of every slot on the parameter of flat index `index`, taken in slot order; when any slot
        matched, the sum is clamped to the range of the last matching one. raw unchanged when none matched.
        Any thread; allocation-free. */
    float apply (int index, float raw) const noexcept;
};

/** The global envelope that follows the notes played and feeds slot 6. Audio thread. */
struct EnvelopeModulator
{
    enum Stage
    {
        idle = 0,
        attack = 1,
        decay = 2,
        release = 3
    };

    NoteSet notes;              ///< the notes it follows (written by the MIDI handling)
    bool trigger = false;       ///< a note started since the last block
    int stage = idle;
    float level = 0.0f;         ///< 0..1
    float releaseSeconds = 0.0f; ///< the voicing's release time after the previous block's edits

    /** Runs one block of dt seconds: a trigger restarts the attack; with no note followed the envelope releases.
        attack and decay in seconds, sustain a level. */
    void advance (float attackSeconds, float decaySeconds, float sustainLevel, float dt) noexcept;
};

/** The modulators' running state, kept from block to block (prepare leaves it alone). Audio thread. */
struct Modulators
{
    std::array<double, numLfos> lfoRunPhase {};     ///< 0..1
    std::array<std::int64_t, numLfos> lfoCycles {}; ///< whole cycles run
    std::array<float, numLfos> lfoHeld {};          ///< last output value (softened for the stepped shapes)

    float pressureTarget = 0.0f, pressureSmoothed = 0.0f;
    float wheelTarget = 0.0f, wheelSmoothed = 0.0f;
    float slideTarget = 0.5f, slideSmoothed = 0.5f;
    EnvelopeModulator envelope;
};

/** Advances an LFO's run phase for one block: with the transport running it is the song position in seconds times
    the rate (cycles counted from the song start); otherwise it runs on by rate x numSamples / sampleRate. The phase
    is left in 0..1. */
void advanceLfo (double& runPhase, std::int64_t& cycles, double rateHz, bool transportRunning, double ppq, double bpm,
                 int numSamples, double sampleRate) noexcept;

/** The LFO's value for this block at phase x (cycles): the shape's value, softened once a block over about 6 ms for
    the stepped shapes (saw, square, sample and hold). held carries the last value. */
float lfoBlockValue (int shape, double x, std::int64_t cycles, int lfoIndex, float& held, int numSamples,
                     double sampleRate) noexcept;

/** One block of a one-pole smoother with time constant `seconds`: returns the new smoothed value. */
float smoothInput (float smoothed, float target, int numSamples, double sampleRate, double seconds) noexcept;
} // namespace sorvane::engine
