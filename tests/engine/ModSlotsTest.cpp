/*
 * Checks the parts of the modulation that keep state from block to block: held notes, slot
 * offsets, the envelope and the LFO. The tests set fields or pass variables in, advance by a given
 * time or number of samples, and compare with values worked out by hand. The order of the calls is
 * part of what is tested, since each one continues from the level, stage or phase left by the one
 * before.
 */
#include "engine/EngineFunctions.h"
#include "engine/ModSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::engine
{
namespace
{
TEST (NoteSet, AddRemoveAndLowestFirst)
{
    NoteSet s;
    EXPECT_TRUE (s.empty());
    // The picks cover both ends of the range and the two sides of a 64-bit word boundary, 63 and
    // 64. The two numbers outside 0 to 127 must be ignored.
    for (int n : { 127, 64, 0, 63, 60, -1, 128 })
        s.add (n);
    EXPECT_FALSE (s.contains (-1));
    EXPECT_FALSE (s.contains (128));
    EXPECT_TRUE (s.contains (63) && s.contains (64));

    std::vector<int> seen;
    // Each note is removed while it is being visited, so the walk must neither skip nor repeat a
    // note when the set shrinks under it.
    s.forEachLowestFirst ([&] (int n) { seen.push_back (n); s.remove (n); });
    EXPECT_EQ (seen, (std::vector<int> { 0, 60, 63, 64, 127 }));
    EXPECT_TRUE (s.empty());
}

TEST (ModSlots, OffsetsAddAndClampToTheLaterSlotsRange)
{
    ModSlots slots;
    EXPECT_EQ (slots.apply (5, 0.3f), 0.3f); // no slot: the raw value
    EXPECT_EQ (slots.apply (-1, 0.3f), 0.3f);

    slots.set (1, "edge", 5, 0.4f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (slots.apply (5, 0.3f), 0.7f);

    // Both slots aim at parameter 5, so their offsets add up: 0.3 + 0.4 + 0.2 is 0.9, and the
    // limit of 0.8 wins over the first slot's 1.0.
    slots.set (6, "edge", 5, 0.2f, 0.0f, 0.8f);
    EXPECT_FLOAT_EQ (slots.apply (5, 0.3f), 0.8f); // 0.9, clamped to the later slot's maximum
    // -0.9 + 0.6 is -0.3, which the range lifts to 0.
    EXPECT_FLOAT_EQ (slots.apply (5, -0.9f), 0.0f); // below the minimum
    EXPECT_FLOAT_EQ (slots.apply (7, 0.3f), 0.3f);  // another parameter

    slots.clear (1);
    slots.clear (6);
    EXPECT_EQ (slots.apply (5, 0.3f), 0.3f);
    EXPECT_EQ (slots.slot (1).destination, nullptr);
    EXPECT_EQ (slots.slot (1).offset, 0.0f);
}

TEST (ModSlots, ANonFiniteOffsetOrRawValueGivesTheRawValueUntouched)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float raw, offset, expected;
    };
    // The last row is the counterpart: a finite offset is still added, 0.3 + 0.2.
    const Case cases[] = { { 0.3f, nan, 0.3f }, { 0.3f, inf, 0.3f }, { 0.3f, -inf, 0.3f }, { 0.3f, 0.2f, 0.5f } };
    for (const auto& c : cases)
    {
        ModSlots slots;
        slots.set (2, "edge", 5, c.offset, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ (slots.apply (5, c.raw), c.expected) << c.offset;
    }
}

TEST (EnvelopeModulator, AttackDecayHoldAndRelease)
{
    EnvelopeModulator env;
    env.releaseSeconds = 0.5f;
    env.notes.add (60);
    env.trigger = true;

    // The arguments are attack, decay, sustain level and elapsed time. Half of the 0.1 s attack
    // passes here, so the level rises from 0 to 0.5, and the next call completes it.
    env.advance (0.1f, 0.2f, 0.5f, 0.05f);
    EXPECT_EQ (env.stage, EnvelopeModulator::attack);
    EXPECT_FLOAT_EQ (env.level, 0.5f);
    env.advance (0.1f, 0.2f, 0.5f, 0.05f);
    EXPECT_EQ (env.stage, EnvelopeModulator::decay);
    EXPECT_EQ (env.level, 1.0f);

    // Five seconds of a 0.2 s decay bring the level down to the sustain level. This also shows
    // that a trigger works once: if it were still set, the attack would start again on each call.
    for (int i = 0; i < 100; ++i)
        env.advance (0.1f, 0.2f, 0.5f, 0.05f);
    EXPECT_EQ (env.stage, EnvelopeModulator::decay); // stays while the note is held
    EXPECT_NEAR (env.level, 0.5f, 1.0e-4f);

    // A new note restarts the attack from where the level is.
    env.trigger = true;
    // 0.01 s of a 0.1 s attack adds 0.1 to the 0.5 already reached; starting from zero would give
    // 0.1.
    env.advance (0.1f, 0.2f, 0.5f, 0.01f);
    EXPECT_EQ (env.stage, EnvelopeModulator::attack);
    EXPECT_NEAR (env.level, 0.6f, 1.0e-4f);

    env.notes.clear();
    const auto before = env.level;
    // With no note held, this call both enters the release and already applies it: a fifth of the
    // release time leaves exp(-1), so 0.6 falls to about 0.22.
    env.advance (0.1f, 0.2f, 0.5f, 0.1f);
    EXPECT_EQ (env.stage, EnvelopeModulator::release);
    EXPECT_NEAR (env.level, before * std::exp (-5.0f * 0.1f / 0.5f), 1.0e-5f);

    // An exponential never quite reaches zero, so the envelope has to end it by itself and set the
    // level to exactly 0. The count keeps the loop finite if it does not.
    for (int i = 0; i < 100 && env.stage != EnvelopeModulator::idle; ++i)
        env.advance (0.1f, 0.2f, 0.5f, 0.1f);
    EXPECT_EQ (env.stage, EnvelopeModulator::idle);
    EXPECT_EQ (env.level, 0.0f);
}

TEST (EnvelopeModulator, AShortReleaseTimeCountsAsTenMilliseconds)
{
    for (float releaseSeconds : { 0.0f, 0.005f, 0.01f })
    {
        SCOPED_TRACE (releaseSeconds);
        EnvelopeModulator env;
        env.releaseSeconds = releaseSeconds;
        env.stage = EnvelopeModulator::release;
        env.level = 1.0f;
        // All three times must leave exp(-0.5), about 0.607, after one millisecond. For 0 this
        // also means that nothing is divided by zero.
        env.advance (0.1f, 0.1f, 0.5f, 0.001f);
        EXPECT_NEAR (env.level, std::exp (-5.0f * 0.001f / 0.01f), 1.0e-6f);
    }
}

TEST (Lfo, FollowsTheSongWhileTheTransportRunsAndRunsOnWhenItStops)
{
    // This starting phase must not matter, because the running transport sets the phase from the
    // song position: 9.25 quarter notes are 4.625 s, or 9.25 cycles.
    double phase = 0.3;
    std::int64_t cycles = 0;
    // 2 Hz at 120 bpm: quarter note 9 is 4.5 s, 9 cycles.
    advanceLfo (phase, cycles, 2.0, true, 9.25, 120.0, 512, 48000.0);
    EXPECT_NEAR (phase, 0.25, 1.0e-9);
    EXPECT_EQ (cycles, 9);

    // The same position always gives the same phase, whatever came before.
    double other = 0.9;
    std::int64_t otherCycles = 55;
    advanceLfo (other, otherCycles, 2.0, true, 9.25, 120.0, 512, 48000.0);
    EXPECT_EQ (other, phase);
    EXPECT_EQ (otherCycles, cycles);

    // Stopped: on from the last phase by rate x block length.
    advanceLfo (phase, cycles, 2.0, false, 0.0, 120.0, 24000, 48000.0);
    EXPECT_NEAR (phase, 0.25, 1.0e-9);
    EXPECT_EQ (cycles, 10);
    // An eighth of a second at 2 Hz adds a quarter of a cycle. The song position of 0 is ignored
    // while stopped.
    advanceLfo (phase, cycles, 2.0, false, 0.0, 120.0, 6000, 48000.0);
    EXPECT_NEAR (phase, 0.5, 1.0e-9);
}

TEST (Lfo, SteppedShapesAreSoftenedOverAboutSixMillisecondsPerBlock)
{
    const double rate = 48000.0;
    struct Case
    {
        int shape;
        bool softened;
    };
    for (const auto c : { Case { 0, false }, Case { 1, false }, Case { 2, true }, Case { 3, true }, Case { 4, true } })
    {
        SCOPED_TRACE (c.shape);
        float held = 0.0f;
        const auto v = lfoBlockValue (c.shape, 0.1, 3, 0, held, 64, rate);
        const auto exact = lfoShape (c.shape, 0.1, 3, 0);
        // 64 samples against a time of 288 cover about 0.2 of the way from 0 to the exact value,
        // so the square's 1 comes out as about 0.2.
        if (c.softened)
            EXPECT_NEAR (v, exact * (1.0f - (float) std::exp (-64.0 / (0.006 * rate))), 1.0e-6f);
        else
            EXPECT_EQ (v, exact);
        // The held value follows the output for the smooth shapes too, so the next block has it to
        // start from.
        EXPECT_EQ (held, v);
    }

    // A square's edge over many 64-sample blocks lands within a few blocks (6 ms is 288 samples).
    float held = 1.0f;
    // 60 blocks are 3840 samples, over 13 time constants, so almost nothing of the step from 1 to
    // -1 remains.
    for (int block = 0; block < 60; ++block)
        lfoBlockValue (3, 0.75, 0, 0, held, 64, rate);
    EXPECT_NEAR (held, -1.0f, 1.0e-3f);
}

TEST (Lfo, SmoothInputIsAOnePoleOverItsTime)
{
    // 1440 samples are exactly 0.03 s at this rate, one time constant, which covers about 63
    // percent of the way.
    EXPECT_NEAR (smoothInput (0.0f, 1.0f, 1440, 48000.0, 0.03), 1.0f - std::exp (-1.0f), 1.0e-6f);
    // An input already at its target must come back unchanged, without rounding drift.
    EXPECT_EQ (smoothInput (0.4f, 0.4f, 512, 48000.0, 0.03), 0.4f);
}
} // namespace
} // namespace sorvane::engine
