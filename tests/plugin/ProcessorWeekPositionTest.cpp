#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

/** A prepared processor with the host's play head; its week is chosen by the "week" parameter, as a host would. */
struct WeekRig
{
    SorvaneProcessor p;
    FakePlayHead head;
    juce::AudioBuffer<float> block { 2, 512 };

    explicit WeekRig (int week = 0)
    {
        head.bpm = 120.0;
        p.setPlayHead (&head);
        preparePlainSine (p, 48000.0, 512);
        setParameter (p, "week", (float) week);
        run();
        p.handleAsyncUpdate(); // the message thread loads the requested week
    }

    void run (int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            p.processBlock (block, midi);
        }
    }
};

TEST (ProcessorWeekPosition, TwoWeeksGiveDifferentVoicingsAtTheSamePosition)
{
    WeekRig a (0), b (12);
    for (auto* r : { &a, &b })
    {
        r->head.playing = true;
        r->head.ppq = 10.0;
        r->run (60); // the song stands still at one position; the features and the voicing settle
    }
    ASSERT_NE (a.p.playedWeek, nullptr);
    ASSERT_NE (b.p.playedWeek, nullptr);
    EXPECT_NE (a.p.playedWeek, b.p.playedWeek);
    EXPECT_EQ (a.p.skyPosition.weekPosition, b.p.skyPosition.weekPosition);

    float weightDifference = 0.0f;
    for (int k = 0; k < engine::numAnchors; ++k)
        weightDifference += std::abs (a.p.readout.anchorWeights[(size_t) k] - b.p.readout.anchorWeights[(size_t) k]);
    EXPECT_GT (weightDifference, 0.05f);

    // What a listener hears: the filter and the envelope differ measurably.
    const auto cutoffRatio = a.p.liveVoicing.cutoff / b.p.liveVoicing.cutoff;
    const auto attackRatio = a.p.liveVoicing.attack / b.p.liveVoicing.attack;
    EXPECT_GT (std::max ({ std::abs (std::log2 (cutoffRatio)), std::abs (std::log2 (attackRatio)) }), 0.05f)
        << a.p.liveVoicing.cutoff << " Hz vs " << b.p.liveVoicing.cutoff << " Hz";
}

TEST (ProcessorWeekPosition, TheSameWeekAtTheSamePositionGivesTheSameVoicing)
{
    WeekRig a (5), b (5);
    a.head.playing = b.head.playing = true;
    a.head.ppq = 100.0; // a different history ...
    a.run (20);
    a.head.ppq = b.head.ppq = 7.0; // ... then one position
    a.run (200);
    b.run (200);
    EXPECT_NEAR (a.p.liveVoicing.cutoff, b.p.liveVoicing.cutoff, 0.01f);
    for (int k = 0; k < engine::numAnchors; ++k)
        EXPECT_NEAR (a.p.readout.anchorWeights[(size_t) k], b.p.readout.anchorWeights[(size_t) k], 1.0e-4f);
}

TEST (ProcessorWeekPosition, TheLoopFollowsTheSongPosition)
{
    struct Case
    {
        double ppq;
        int orbit; ///< index: 2, 4, 8, 16, 32, 64 bars
        int numerator, denominator;
        double position;
    };
    for (const auto c : { Case { 0.0, 2, 4, 4, 0.0 }, Case { 8.0, 2, 4, 4, 0.25 }, Case { 40.0, 2, 4, 4, 0.25 },
                          Case { 4.0, 0, 4, 4, 0.5 }, Case { 12.0, 2, 6, 8, 0.5 }, Case { 12.0, 2, 0, 8, 0.375 },
                          Case { 96.0, 5, 3, 4, 0.5 } })
    {
        SCOPED_TRACE (::testing::Message() << c.ppq << " " << c.orbit << " " << c.numerator << "/" << c.denominator);
        WeekRig r;
        setParameter (r.p, "orbit", (float) c.orbit);
        r.head.playing = true;
        r.head.ppq = c.ppq;
        r.head.signature = juce::AudioPlayHead::TimeSignature { c.numerator, c.denominator };
        r.run();
        EXPECT_NEAR (r.p.skyPosition.weekPosition, c.position, 1.0e-9);
        EXPECT_NEAR (r.p.readout.shownPosition.load(), c.position, 1.0e-6);
        EXPECT_NEAR (r.p.orbitPhase.load(), c.position, 1.0e-9);
    }
}

TEST (ProcessorWeekPosition, TheOffsetMovesThePositionAndAStoppedHostRunsOn)
{
    WeekRig r;
    r.head.playing = true;
    r.head.ppq = 8.0; // a quarter of the 8-bar loop
    r.run();
    r.p.setWeekOffset (0.6f); // the week shown at 0.6 from here on
    r.run();
    EXPECT_NEAR (r.p.skyPosition.weekPosition, 0.6, 1.0e-6);

    // Stopped (or with no position at all) it runs on at the host's tempo: one 8-bar loop is 64 s at 30 bpm.
    r.head.playing = false;
    r.head.bpm = 30.0;
    r.run (375); // 4 s
    EXPECT_NEAR (r.p.skyPosition.weekPosition, 0.6 + 4.0 / 64.0, 1.0e-6);
    r.head.reportsPosition = false; // 120 bpm: 16 s a loop
    r.run (375);
    EXPECT_NEAR (r.p.skyPosition.weekPosition, 0.6 + 4.0 / 64.0 + 4.0 / 16.0, 1.0e-6);
}

TEST (ProcessorWeekPosition, ANewWeekIsAdoptedAtTheNextBlockWithoutTheMessageThread)
{
    WeekRig r;
    const auto* first = r.p.playedWeek;
    ASSERT_NE (first, nullptr);
    const auto serial = r.p.publishedWeeks.adopted.load();

    ostvel::Week week;
    week.events.resize (3);
    week.approaches.resize (3);
    const auto published = r.p.publishedWeeks.publish (std::move (week));
    EXPECT_EQ (r.p.playedWeek, first);
    r.run();
    EXPECT_EQ (r.p.playedWeek, published.get());
    EXPECT_EQ (r.p.publishedWeeks.adopted.load(), serial + 1);
}

TEST (ProcessorWeekPosition, TheProfileIsRebuiltOnlyForANewWeekOrLoopLength)
{
    WeekRig r;
    setParameter (r.p, "orbit", 0.0f);
    r.run();
    EXPECT_EQ (r.p.orbitProfile.size(), 32u);
    EXPECT_EQ (r.p.profileWeek, r.p.playedWeek);

    // Mark the profile: a block with the same week and loop length keeps it as it is.
    r.p.orbitProfile[5] = 7.0f;
    setParameter (r.p, "orbit", 0.0f);
    r.run();
    EXPECT_EQ (r.p.orbitProfile[5], 7.0f);

    r.p.rebuildWeek(); // the same approaches published again: a new week
    r.run();
    EXPECT_NE (r.p.orbitProfile[5], 7.0f);

    const auto* memory = r.p.orbitProfile.data();
    setParameter (r.p, "orbit", 5.0f);
    r.run();
    EXPECT_EQ (r.p.orbitProfile.size(), 1024u);
    EXPECT_EQ (r.p.orbitProfile.data(), memory); // reserved in prepare
}

TEST (ProcessorWeekPosition, ShownWeightsIgnoreTheHollowRest)
{
    WeekRig r (3);
    setParameter (r.p, "gravity", 0.0f);
    r.head.playing = true;
    r.head.ppq = 20.0;
    r.run (200);
    // The sound rests on Hollow; the views still see where the sky would take it.
    EXPECT_NEAR (r.p.liveVoicing.cutoff, engine::anchorVoicings[engine::hollow].cutoff * std::exp2 (2.0f), 1.0f);
    EXPECT_LT (r.p.readout.anchorWeights[engine::hollow], 0.99f);
    float sum = 0.0f;
    for (const float w : r.p.readout.anchorWeights)
        sum += w;
    EXPECT_NEAR (sum, 1.0f, 1.0e-5f);
}

TEST (ProcessorWeekPosition, TheRhythmGateFollowsTheWeeksProfile)
{
    for (const bool empty : { true, false })
    {
        SCOPED_TRACE (empty ? "empty week" : "built-in week");
        WeekRig r;
        setParameter (r.p, "gate", 1.0f);
        setParameter (r.p, "orbit", 0.0f);
        if (empty)
            r.p.publishedWeeks.publish (ostvel::Week {});
        r.head.playing = false;
        const auto out = renderNote (r.p, 60, 0, -1, 48000 * 4);
        const auto peak = out.getMagnitude (0, 48000, 48000 * 3);
        // With no approach every step stays closed; a real week opens the sound step by step.
        if (empty)
            EXPECT_LT (peak, 1.0e-3f);
        else
            EXPECT_GT (peak, 0.01f);
    }
}

TEST (ProcessorWeekPosition, PrepareRestartsThePositionAndTheFeatures)
{
    WeekRig r (7);
    r.head.playing = true;
    r.head.ppq = 13.0;
    r.run (10);
    r.p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (r.p.orbitPhase.load(), 0.0);
    EXPECT_EQ (r.p.skyPosition.weekPosition, 0.0);
    EXPECT_EQ (r.p.skyPosition.passingIndex, -1);
    EXPECT_FALSE (r.p.skyPosition.displayPrimed);
    EXPECT_FALSE (r.p.skyFeatures.primed);
    EXPECT_EQ (r.p.skyFeatures.sampleRate, 44100.0);
    EXPECT_EQ (r.p.skyFeatures.pace, 0.5f);
    EXPECT_EQ (r.p.skyFeatures.nearness, 0.0f);
}
} // namespace
} // namespace sorvane
