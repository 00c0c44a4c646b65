/*
 * Adds modulation offsets to parameter values and moves the modulators on by one block at a time.
 * Slots are written by slot number but searched by parameter index, so several of them can add up
 * on one parameter. The envelope, the LFO phase and the smoothers start from the state the
 * previous block left and scale their step by the block's length, so their speed hardly depends on
 * the block size.
 */
#include "engine/ModSlots.h"

#include "engine/EngineFunctions.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
ModSlots::ModSlots() noexcept
{
    for (int k = 0; k < numModSlots; ++k)
        clear (k);
}

// The range stays as it was; with index -1 no lookup in apply reaches it.
void ModSlots::clear (int k) noexcept
{
    const auto i = (size_t) k;
    indices[i].store (-1, std::memory_order_relaxed);
    destinations[i].store (nullptr, std::memory_order_relaxed);
    offsets[i].store (0.0f, std::memory_order_relaxed);
}

void ModSlots::set (int k, const char* id, int index, float offset, float min, float max) noexcept
{
    const auto i = (size_t) k;
    offsets[i].store (offset, std::memory_order_relaxed);
    minimums[i].store (min, std::memory_order_relaxed);
    maximums[i].store (max, std::memory_order_relaxed);
    destinations[i].store (id, std::memory_order_relaxed);
    indices[i].store (index, std::memory_order_relaxed);
}

ModSlot ModSlots::slot (int k) const noexcept
{
    const auto i = (size_t) k;
    return { destinations[i].load (std::memory_order_relaxed), offsets[i].load (std::memory_order_relaxed),
             minimums[i].load (std::memory_order_relaxed), maximums[i].load (std::memory_order_relaxed) };
}

float ModSlots::apply (int index, float raw) const noexcept
{
    // Empty slots hold -1, so a negative index would match them.
    if (index < 0)
        return raw;

    auto sum = raw;
    int last = -1;
    for (int k = 0; k < numModSlots; ++k)
    {
        if (indices[(size_t) k].load (std::memory_order_relaxed) != index)
            continue;
        sum += offsets[(size_t) k].load (std::memory_order_relaxed);
        last = k;
    }
    if (last < 0)
        return raw;

    if (! std::isfinite (sum))
        return raw;
    const auto lo = minimums[(size_t) last].load (std::memory_order_relaxed);
    const auto hi = maximums[(size_t) last].load (std::memory_order_relaxed);
    // Offsets of 0.4 and 0.3 on a raw 0.5 with the range 0..1 sum to 1.2 and give 1.0. Clamping
    // only the final sum lets a later negative offset pull an overshoot back.
    return sum < lo ? lo : std::min (sum, hi);
}

void EnvelopeModulator::advance (float attackSeconds, float decaySeconds, float sustainLevel, float dt) noexcept
{
    const auto releaseTime = releaseSeconds > 0.01f ? releaseSeconds : 0.01f;

    if (trigger)
    {
        // The level is kept, so a retriggered envelope climbs on from where it stands.
        stage = attack;
        trigger = false;
    }
    if (notes.empty() && stage != idle && stage != release)
        stage = release;

    switch (stage)
    {
        case attack:
            level += dt / std::max (attackSeconds, 0.001f);
            if (level >= 1.0f)
            {
                level = 1.0f;
                stage = decay;
            }
            break;
        // With e^-5 at about 0.007, less than 1% of the distance to the sustain level is left
        // after decaySeconds.
        case decay:
            // Settles on the sustain level while notes are held.
            level = sustainLevel + std::exp (-5.0f * dt / std::max (decaySeconds, 0.005f)) * (level - sustainLevel);
            break;
        case release:
            level *= std::exp (-5.0f * dt / releaseTime);
            // The exponential only approaches 0, so a threshold has to end the stage.
            if (level < 0.0001f)
            {
                level = 0.0f;
                stage = idle;
            }
            break;
        default:
            level = 0.0f;
            break;
    }

    if (! std::isfinite (level))
        level = 0.0f;
}

void advanceLfo (double& runPhase, std::int64_t& cycles, double rateHz, bool transportRunning, double ppq, double bpm,
                 int numSamples, double sampleRate) noexcept
{
    if (transportRunning)
    {
        // Locked to the song: the same bar always gives the same phase.
        const auto t = rateHz * ppq * 60.0 / bpm;
        runPhase = t;
        // At 2 Hz, ppq 2.5 and 120 bpm, t is 2.5: cycle 2 and, after the wrap below, phase 0.5.
        cycles = std::isfinite (t) ? (std::int64_t) std::floor (t) : 0;
    }
    else
    {
        runPhase += rateHz * numSamples / sampleRate;
        // Counted before the wrap: 0.9 + 0.3 gives 1.2, so one more cycle and phase 0.2.
        cycles += std::isfinite (runPhase) ? (std::int64_t) std::floor (runPhase) : 0;
    }

    if (! std::isfinite (runPhase))
        runPhase = 0.0;
    runPhase -= std::floor (runPhase);
}

float lfoBlockValue (int shape, double x, std::int64_t cycles, int lfoIndex, float& held, int numSamples,
                     double sampleRate) noexcept
{
    const auto v = lfoShape (shape, x, cycles, lfoIndex);
    if (shape >= 2 && shape <= 4)
    {
        // Stepped shapes: soften their edges once a block rather than jumping.
        held = v + (float) std::exp (-numSamples / (0.006 * sampleRate)) * (held - v);
        return held;
    }
    // Keeps held current, so a change to a stepped shape glides from this value.
    held = v;
    return v;
}

float smoothInput (float smoothed, float target, int numSamples, double sampleRate, double seconds) noexcept
{
    return target + (float) std::exp (-numSamples / (seconds * sampleRate)) * (smoothed - target);
}
} // namespace sorvane::engine
