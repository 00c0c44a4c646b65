/*
 * Checks how the position in a looping week is found and what is read from the events around it.
 * advanceWeekPosition sets the orbit from the song position, or from the tempo when the transport
 * is stopped, and returns whether the display should snap. The measure functions then weight the
 * events near that position, and the results are smoothed by updateDisplay and smoothSkyFeatures,
 * which take raw values unsmoothed at first. Positions are fractions of a loop, so distances wrap
 * at the ends.
 */
#include "engine/WeekPosition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::engine
{
namespace
{
constexpr double pi = 3.14159265358979323846;

ostvel::WeekEvent event (double phase, float nearness, float speed, float size, bool hazardous = false)
{
    ostvel::WeekEvent e;
    e.phase = phase;
    e.nearness = nearness;
    e.speed = speed;
    e.size = size;
    e.hazardous = hazardous;
    return e;
}

ostvel::Week weekOf (std::vector<ostvel::WeekEvent> events)
{
    ostvel::Week w;
    w.events = std::move (events);
    // Gives approaches one default entry per event, so an index valid in one list is valid in the
    // other.
    w.approaches.resize (w.events.size());
    return w;
}

// Leaves weekOffset and beatsPerBar at their defaults; tests that need others set them on the
// result.
WeekTiming timingFor (int numSamples, double bpm, double ppq, bool running, double bars = 8.0)
{
    WeekTiming t;
    t.numSamples = numSamples;
    t.sampleRate = 48000.0;
    t.bpm = bpm;
    t.ppq = ppq;
    t.transportRunning = running;
    t.orbitBars = bars;
    return t;
}

TEST (WeekWindow, WeightsAcrossTheWeeksSeam)
{
    EXPECT_NEAR (circularDistance (0.01, 0.99), 0.02, 1.0e-12);
    // The weight is a raised cosine, 1 at the event and 0 from 0.035 on. Across the seam 0.01 and
    // 0.99 are 0.02 apart, not 0.98, which gives about 0.39.
    EXPECT_NEAR (windowWeight (circularDistance (0.01, 0.99)), 0.5 + 0.5 * std::cos (pi * 0.02 / 0.035), 1.0e-9);
    EXPECT_EQ (windowWeight (0.0), 1.0);
    EXPECT_EQ (windowWeight (0.035), 0.0);
    EXPECT_EQ (windowWeight (0.2), 0.0);

    const auto w = weekOf ({ event (0.5, 1.0f, 0.5f, 0.5f) });
    EXPECT_EQ (measureDisplay (&w, 0.535).passingIndex, -1); // exactly at the edge: no part
    EXPECT_EQ (measureDisplay (&w, 0.52).passingIndex, 0);
}

TEST (SkyMeasure, NoWeekGivesTheRestingValues)
{
    const auto f = measureFeatures (nullptr, 0.3);
    // Amounts rest at 0, while pace, bulk and balance rest at 0.5, their middle; a passingIndex of
    // -1 means that no event is in the window.
    EXPECT_EQ (f.nearness, 0.0f);
    EXPECT_EQ (f.hazard, 0.0f);
    EXPECT_EQ (f.density, 0.0f);
    EXPECT_EQ (f.pace, 0.5f);
    EXPECT_EQ (f.bulk, 0.5f);
    EXPECT_EQ (f.spread, 0.0f);
    EXPECT_EQ (f.balance, 0.5f);
    const auto d = measureDisplay (nullptr, 0.3);
    EXPECT_EQ (d.passingIndex, -1);
    EXPECT_EQ (d.pull + d.speed + d.mass + d.corona, 0.0f);
}

TEST (SkyMeasure, OneApproachMovesTheFeaturesOnlyInItsWindow)
{
    const auto w = weekOf ({ event (0.5, 0.4f, 0.9f, 0.7f, true) });
    struct Case
    {
        double x;
        bool inWindow;
        bool ahead;
    };
    for (const auto c : { Case { 0.49, true, true }, Case { 0.51, true, false }, Case { 0.5, true, true },
                          Case { 0.6, false, false }, Case { 0.1, false, false } })
    {
        SCOPED_TRACE (c.x);
        const auto f = measureFeatures (&w, c.x);
        const auto weight = windowWeight (circularDistance (c.x, 0.5));
        // At 0.49 the event is 0.01 away and weighs about 0.81, so density is about 0.135,
        // nearness 0.325 and hazard 0.81.
        EXPECT_NEAR (f.density, weight / 6.0, 1.0e-6);
        EXPECT_EQ (f.spread, 0.0f);
        if (! c.inWindow)
        {
            EXPECT_EQ (f.pace, 0.5f);
            EXPECT_EQ (f.bulk, 0.5f);
            EXPECT_EQ (f.balance, 0.5f);
            EXPECT_EQ (f.hazard, 0.0f);
            continue;
        }
        EXPECT_NEAR (f.nearness, weight * 0.4, 1.0e-6);
        EXPECT_NEAR (f.hazard, weight, 1.0e-6);
        // The window weight is absent here: a lone event gives pace 0.75 and bulk 0.65 anywhere
        // inside its window.
        EXPECT_NEAR (f.pace, 0.5 + 0.5 * (0.9 - 0.4), 1.0e-6);
        EXPECT_NEAR (f.bulk, 0.5 + 0.5 * (0.7 - 0.4), 1.0e-6);
        // An event exactly at the position counts as ahead, so balance is 1 at 0.5 and 0 at 0.51.
        EXPECT_EQ (f.balance, c.ahead ? 1.0f : 0.0f);
    }
}

TEST (SkyMeasure, DisplayTakesTheStrongestApproachAndItsShareOfSpeedAndMass)
{
    const auto w = weekOf ({ event (0.30, 0.2f, 0.8f, 0.1f), event (0.31, 0.9f, 0.2f, 0.6f, true) });
    const auto d = measureDisplay (&w, 0.31);
    EXPECT_EQ (d.passingIndex, 1);
    // The second event is at full weight and gives 0.9; the first gives only about 0.81 * 0.2 =
    // 0.16.
    EXPECT_NEAR (d.pull, 0.9f, 1.0e-6f);
    EXPECT_NEAR (d.corona, 1.0f, 1.0e-6f);

    const auto w0 = windowWeight (0.01);
    // Each event's strength is its weight times (0.75 * nearness + 0.25): about 0.325 and 0.925
    // here. Speed and mass are averages by strength, scaled by the strongest, which gives about
    // 0.33 and 0.43.
    const auto q0 = w0 * (0.75 * 0.2 + 0.25), q1 = 0.75 * 0.9 + 0.25;
    EXPECT_NEAR (d.speed, (q0 * 0.8 + q1 * 0.2) / (q0 + q1) * q1, 1.0e-5);
    EXPECT_NEAR (d.mass, (q0 * 0.1 + q1 * 0.6) / (q0 + q1) * q1, 1.0e-5);
}

TEST (OrbitProfile, StepsPerLoopAndTheLargerValueOnAShared)
{
    struct Case
    {
        double bars;
        int steps;
    };
    // Sixteen steps to a bar, held within 16..4096: 0.1 bars would give under 2 steps and 1000
    // bars would give 16000.
    for (const auto c : { Case { 2.0, 32 }, Case { 8.0, 128 }, Case { 64.0, 1024 }, Case { 0.1, 16 },
                          Case { 1000.0, 4096 } })
        EXPECT_EQ (orbitProfileSteps (c.bars), c.steps) << c.bars;

    const auto w = weekOf ({ event (0.0, 0.5f, 0.5f, 0.2f), event (0.25, 0.5f, 0.5f, 0.5f),
                             event (0.251, 0.5f, 0.5f, 0.9f), event (0.999, 0.5f, 0.5f, 0.0f) });
    std::vector<float> profile;
    buildOrbitProfile (profile, &w, 2.0);
    ASSERT_EQ (profile.size(), 32u);
    EXPECT_FLOAT_EQ (profile[8], 0.22f + 0.62f * 0.9f);   // two approaches on one step: the larger
    EXPECT_FLOAT_EQ (profile[0], 0.22f + 0.62f * 0.2f);   // 0.999 rounds to step 32, which wraps to 0
    // An untouched step is 0, while even an approach of size 0 gives 0.22, so the two can be told
    // apart.
    EXPECT_EQ (profile[1], 0.0f);

    // Reuses the filled vector, so the call has to resize it and also clear the old values.
    buildOrbitProfile (profile, nullptr, 4.0);
    ASSERT_EQ (profile.size(), 64u);
    for (auto v : profile)
        EXPECT_EQ (v, 0.0f);
}

TEST (WeekPositionTest, TheLoopFollowsTheSongPosition)
{
    WeekPosition pos;
    double orbit = 0.77;
    // 8 bars of 4 beats: 32 quarter notes a loop.
    for (double ppq : { 0.0, 8.0, 16.0, 40.0, 31.0 })
    {
        SCOPED_TRACE (ppq);
        advanceWeekPosition (pos, orbit, timingFor (512, 120.0, ppq, true));
        // While the transport runs the orbit comes from ppq alone, so the starting 0.77 leaves no
        // trace: 40 / 32 wraps to 0.25, and stepping back to 31 gives 0.96875.
        EXPECT_NEAR (orbit, std::fmod (ppq / 32.0, 1.0), 1.0e-12);
        EXPECT_NEAR (pos.weekPosition, orbit, 1.0e-12);
    }

    auto t = timingFor (512, 120.0, 8.0, true);
    t.weekOffset = 0.9;
    advanceWeekPosition (pos, orbit, t);
    // The offset is added after the loop position and wraps too: 0.25 + 0.9 = 1.15, which becomes
    // 0.15.
    EXPECT_NEAR (pos.weekPosition, 0.15, 1.0e-12);

    // A 6/8 bar has 3 beats.
    t = timingFor (512, 120.0, 12.0, true);
    t.beatsPerBar = 3.0;
    advanceWeekPosition (pos, orbit, t);
    // Eight bars of 3 beats make a loop of 24 quarter notes, and 12 / 24 = 0.5.
    EXPECT_NEAR (orbit, 0.5, 1.0e-12);
}

TEST (WeekPositionTest, StoppedItRunsOnAtTheTempo)
{
    for (double bpm : { 120.0, 90.0 })
    {
        SCOPED_TRACE (bpm);
        WeekPosition pos;
        double orbit = 0.0;
        // One loop of 2 bars of 4 beats takes 8 beats.
        const auto quarterLoopSamples = (int) std::round (8.0 * 60.0 / bpm * 48000.0 / 4.0);
        for (int b = 0; b < quarterLoopSamples / 500; ++b)
            advanceWeekPosition (pos, orbit, timingFor (500, bpm, 0.0, false, 2.0));
        EXPECT_NEAR (orbit, 0.25, 1.0e-6);
    }
}

TEST (WeekPositionTest, TheDisplaySnapsOnStartAndRelocationButNotForASmallTempoChange)
{
    WeekPosition pos;
    double orbit = 0.0;
    EXPECT_TRUE (advanceWeekPosition (pos, orbit, timingFor (512, 120.0, 0.0, false))); // never set
    // Set by hand because updateDisplay, which normally marks the display as primed, is not called
    // in this test. Without it the next call would still ask for a snap.
    pos.displayPrimed = true;
    EXPECT_FALSE (advanceWeekPosition (pos, orbit, timingFor (512, 120.0, 0.0, false)));
    EXPECT_TRUE (advanceWeekPosition (pos, orbit, timingFor (512, 120.0, 0.0, true)));  // transport starts

    // 512 samples at 120 bpm is 0.0213 quarter notes.
    double ppq = 0.0;
    for (int b = 0; b < 5; ++b)
    {
        ppq += 512.0 / 48000.0 * 2.0;
        EXPECT_FALSE (advanceWeekPosition (pos, orbit, timingFor (512, 120.0, ppq, true)));
    }
    // At 126 bpm a block is 0.0224 quarter notes and this step is 0.0235, close enough to count as
    // normal playback. The later step of 0.5 is more than twenty times a block.
    ppq += 512.0 / 48000.0 * 2.2;
    EXPECT_FALSE (advanceWeekPosition (pos, orbit, timingFor (512, 126.0, ppq, true)));
    ppq += 0.5; // a relocation
    EXPECT_TRUE (advanceWeekPosition (pos, orbit, timingFor (512, 126.0, ppq, true)));
}

TEST (WeekPositionTest, DisplayValuesSnapOnAJumpAndGlideOtherwise)
{
    WeekPosition pos;
    SkyDisplay raw;
    raw.pull = 1.0f;
    raw.corona = 1.0f;
    raw.passingIndex = 3;
    const auto t = timingFor (512, 120.0, 0.0, false);
    updateDisplay (pos, raw, true, t);
    EXPECT_EQ (pos.shownPull, 1.0f);
    EXPECT_TRUE (pos.displayPrimed);

    raw = {};
    updateDisplay (pos, raw, false, t);
    // The index is no quantity to glide, so it changes at once while the shown values are still
    // falling.
    EXPECT_EQ (pos.passingIndex, -1);
    // u = 32 beats x 0.5 s / 32 = 0.5 s; pull falls over 0.06 s, corona over 0.75 s.
    const auto dt = 512.0f / 48000.0f;
    // One block is about 0.0107 s, which leaves pull at about 0.84 and corona at about 0.99 of
    // their start.
    EXPECT_NEAR (pos.shownPull, std::exp (-dt / 0.06f), 1.0e-5f);
    EXPECT_NEAR (pos.shownCorona, std::exp (-dt / 0.75f), 1.0e-5f);
}

TEST (SkyFeaturesTest, TheFirstBlockTakesTheRawValuesThenTheySmooth)
{
    SkyFeatures f;
    f.reset (48000.0);
    SkyFeatures raw;
    raw.nearness = 1.0f;
    raw.balance = 1.0f;
    const auto t = timingFor (480, 120.0, 0.0, false);
    smoothSkyFeatures (f, raw, t);
    EXPECT_TRUE (f.primed);
    EXPECT_EQ (f.nearness, 1.0f);
    // raw was never reset, so the first block must take over its measured values but leave the
    // rate set by reset alone.
    EXPECT_EQ (f.sampleRate, 48000.0);

    raw = {};
    smoothSkyFeatures (f, raw, t);
    // L = 8 x 4 x 0.5 / 32 = 0.5 s; nearness over clamp(0.06, 0.02, 0.4), balance over clamp(0.1, 0.03, 0.6).
    EXPECT_NEAR (f.nearness, std::exp (-0.01f / 0.06f), 1.0e-5f);
    // Balance falls towards its resting 0.5, not 0, so after 0.01 s it is about 0.95.
    EXPECT_NEAR (f.balance, 0.5f + 0.5f * std::exp (-0.01f / 0.1f), 1.0e-5f);
}
} // namespace
} // namespace sorvane::engine
