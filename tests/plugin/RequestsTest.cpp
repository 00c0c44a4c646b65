// label: threads (the requests queued between the audio and the message thread)

#include "plugin/SorvaneProcessor.h"

#include "support/ProcessorHarness.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sorvane
{
namespace
{
class RequestsTest : public ::testing::Test
{
protected:
    torvik::testing::ScopedCleanSettings clean;
    SorvaneProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    int indexOf (const char* id) const { return processor.parameterIndexOf (id); }

    void queue (const char* id, float value) { processor.pendingValues[(size_t) indexOf (id)].store (value); }

    bool nothingPending() const
    {
        for (const auto& value : processor.pendingValues)
            if (value.load() != -1.0f)
                return false;
        return processor.pendingProgram.load() == -1 && processor.pendingWeekIndex.load() == -1
               && ! processor.airlockReleased.load();
    }
};

TEST_F (RequestsTest, OneQueuedValueSlotPerParameter)
{
    EXPECT_EQ (processor.pendingValues.size(), (size_t) processor.getParameters().size());
    EXPECT_EQ (processor.pendingValues.size(), (size_t) 116);
    EXPECT_TRUE (nothingPending());
}

TEST_F (RequestsTest, QueuedValuesAreSetOnceAndTheNewestWins)
{
    parameter ("tone").setValueNotifyingHost (0.5f);
    parameter ("space").setValueNotifyingHost (0.5f);

    queue ("tone", 0.25f);
    queue ("tone", 0.75f); // a second move before the update runs replaces the first
    queue ("space", 0.0f); // zero is a value, not "nothing pending"
    processor.handleAsyncUpdate();

    EXPECT_FLOAT_EQ (parameter ("tone").getValue(), 0.75f);
    EXPECT_FLOAT_EQ (parameter ("space").getValue(), 0.0f);
    EXPECT_TRUE (nothingPending());

    // Served once: a later update does not set them again.
    parameter ("tone").setValueNotifyingHost (0.1f);
    processor.handleAsyncUpdate();
    EXPECT_FLOAT_EQ (parameter ("tone").getValue(), 0.1f);
}

TEST_F (RequestsTest, NegativeValuesMeanNothingPending)
{
    parameter ("tone").setValueNotifyingHost (0.5f);
    queue ("tone", -0.5f);
    processor.handleAsyncUpdate();
    EXPECT_FLOAT_EQ (parameter ("tone").getValue(), 0.5f);
    EXPECT_TRUE (nothingPending());
}

TEST_F (RequestsTest, ATriggeredUpdateServesEveryPendingRequest)
{
    queue ("tone", 0.2f);
    queue ("gravity", 0.9f);
    processor.triggerAsyncUpdate();
    processor.handleUpdateNowIfNeeded();

    EXPECT_FLOAT_EQ (parameter ("tone").getValue(), 0.2f);
    EXPECT_FLOAT_EQ (parameter ("gravity").getValue(), 0.9f);
    EXPECT_TRUE (nothingPending());
}

TEST_F (RequestsTest, AirlockReleaseIsServedBeforeQueuedValues)
{
    parameter ("airlock").setValueNotifyingHost (1.0f);
    processor.airlockReleased.store (true);
    processor.handleAsyncUpdate();
    EXPECT_EQ (parameter ("airlock").getValue(), 0.0f);
    EXPECT_FALSE (processor.airlockReleased.load());

    // A controller that engages the airlock in the same turn wins over the release.
    parameter ("airlock").setValueNotifyingHost (1.0f);
    processor.airlockReleased.store (true);
    queue ("airlock", 1.0f);
    processor.handleAsyncUpdate();
    EXPECT_EQ (parameter ("airlock").getValue(), 1.0f);
    EXPECT_TRUE (nothingPending());
}

TEST_F (RequestsTest, ProgramRequestsAreTakenAndClampedToTheLastProgram)
{
    processor.pendingProgram.store (3);
    processor.pendingProgram.store (500);
    processor.handleAsyncUpdate();
    EXPECT_TRUE (nothingPending());
    EXPECT_EQ (processor.getCurrentProgram(), juce::jmax (0, processor.getNumPrograms() - 1));
}

// A program knob swept on a controller: the update applies one program change, and those that come before the message
// loop's next turn wait for it and are one, the newest. The loop gets back to its other events between them.
TEST_F (RequestsTest, QueuedProgramChangesAreAppliedOneALoopTurnAndTheNewestWins)
{
    auto turn = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); };
    turn(); // nothing applied in an earlier turn holds this one

    processor.pendingProgram.store (3);
    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    processor.pendingProgram.store (5);
    processor.handleAsyncUpdate();
    processor.pendingProgram.store (9);
    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.getCurrentProgram(), 3) << "a second program change in the same turn of the loop";
    EXPECT_EQ (processor.pendingProgram.load(), 9);

    turn();
    EXPECT_EQ (processor.getCurrentProgram(), 9) << "the newest waited for the next turn";
    EXPECT_TRUE (nothingPending());

    // A program the host chooses is newer than one queued before it, which is dropped.
    processor.pendingProgram.store (20);
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.pendingProgram.load(), -1);
    turn();
    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // With the loop's turns between them, each program change is applied by its own update.
    for (const auto program : { 11, 12, 13 })
    {
        turn();
        processor.pendingProgram.store (program);
        processor.handleAsyncUpdate();
        EXPECT_EQ (processor.getCurrentProgram(), program);
    }
}

TEST_F (RequestsTest, WeekRequestsForTheLoadedWeekAreDropped)
{
    ASSERT_EQ (processor.loadedWeekIndex, 0);

    processor.pendingWeekIndex.store (0);
    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.loadedWeekIndex, 0);
    EXPECT_TRUE (nothingPending());

    processor.pendingWeekIndex.store (4);
    processor.pendingWeekIndex.store (7);
    processor.handleAsyncUpdate();
    EXPECT_EQ (processor.loadedWeekIndex, 7);
    EXPECT_TRUE (nothingPending());
}

TEST_F (RequestsTest, PatchChangeKillsOnlyAboveHalfAutoKill)
{
    struct Case
    {
        float autoKill;
        bool kill;
    };

    for (const auto& c : { Case { 0.0f, false }, Case { 0.5f, false }, Case { 0.51f, true }, Case { 1.0f, true } })
    {
        SCOPED_TRACE (c.autoKill);
        processor.killRequest.store (false);
        processor.killByPatch.store (false);
        processor.levelGlide.store (false);
        processor.reverbSizeFollow.store (false);

        processor.parameters.getRawParameterValue ("autoKill")->store (c.autoKill);
        processor.patchChanged();

        EXPECT_TRUE (processor.reverbSizeFollow.load());
        EXPECT_EQ (processor.killRequest.load(), c.kill);
        EXPECT_EQ (processor.killByPatch.load(), c.kill);
        EXPECT_EQ (processor.levelGlide.load(), ! c.kill);
    }
}

TEST_F (RequestsTest, OnlyAKillNoPatchCausedReleasesTheAirlock)
{
    processor.killByPatch.store (true);
    EXPECT_FALSE (processor.takeKillRequest());
    EXPECT_FALSE (processor.killByPatch.load());

    // The KILL button raises no patch flag.
    EXPECT_TRUE (processor.takeKillRequest());
}

TEST_F (RequestsTest, RequestsAreIdleAfterConstruction)
{
    EXPECT_FALSE (processor.killRequest.load());
    EXPECT_FALSE (processor.killByPatch.load());
    EXPECT_FALSE (processor.levelGlide.load());
    EXPECT_TRUE (processor.reverbSizeFollow.load());
    EXPECT_EQ (processor.learnTarget.load(), -1);
}
/** A week chosen while blocks run, while none ever ran, and after the host stopped calling: in each case the week
    shown (the newest published) becomes the week the parameter names, and nothing else loads it twice. */
class WeekWhileQuiet : public RequestsTest
{
protected:
    void chooseWeek (int row)
    {
        auto& week = parameter ("week");
        week.beginChangeGesture();
        week.setValueNotifyingHost (week.convertTo0to1 ((float) row));
        week.endChangeGesture();
    }

    size_t shownApproaches() { return processor.currentWeek()->approaches.size(); }

    /** Lets the message loop run until the shown week has `count` approaches, for at most two seconds. */
    bool pumpUntilShown (size_t count)
    {
        for (int i = 0; i < 100 && shownApproaches() != count; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return shownApproaches() == count;
    }
};

TEST_F (WeekWhileQuiet, WithoutAudioTheMessageThreadLoadsTheChosenWeek)
{
    // Built-in row 4 has 77 approaches, row 7 has 44; row 0, loaded at construction, 43.
    chooseWeek (4);
    ASSERT_TRUE (pumpUntilShown (77));
    EXPECT_EQ (processor.loadedWeekIndex.load(), 4);
    EXPECT_EQ (processor.approachCount.load(), 77);
    EXPECT_EQ (processor.pendingWeekIndex.load(), -1);

    // What the views read of the passing approach comes from the new week at the shown position.
    processor.setWeekOffset (0.4f);
    const auto week = processor.currentWeek();
    const auto expected = engine::measureDisplay (week.get(), (double) processor.readout.shownPosition.load());
    EXPECT_EQ (processor.readout.passingIndex.load(), expected.passingIndex);
    EXPECT_FLOAT_EQ (processor.readout.shownPull.load(), expected.pull);

    // The order acts on the week loaded: reversed, it is the same 77 approaches mirrored in time.
    const auto first = week->approaches.front().time, last = week->approaches.back().time;
    processor.setWeekOrder (true, false);
    const auto reversed = processor.currentWeek();
    ASSERT_EQ (reversed->approaches.size(), 77u);
    EXPECT_DOUBLE_EQ (reversed->approaches.front().time, first);
    EXPECT_DOUBLE_EQ (reversed->approaches.back().time, last);
    EXPECT_DOUBLE_EQ (reversed->approaches[1].time, first + last - week->approaches[75].time);
}

TEST_F (WeekWhileQuiet, WhileBlocksRunTheAudioThreadStillAsksForTheWeek)
{
    torvik::testing::preparePlainSine (processor, 48000.0);
    torvik::testing::render (processor, {}, 512);

    chooseWeek (4);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (shownApproaches(), 43u); // the message thread left it to the next block
    EXPECT_EQ (processor.loadedWeekIndex.load(), 0);

    torvik::testing::render (processor, {}, 512);
    EXPECT_EQ (processor.pendingWeekIndex.load(), 4);
    ASSERT_TRUE (pumpUntilShown (77));
    EXPECT_EQ (processor.loadedWeekIndex.load(), 4);

    // The next block plays the new week and shows its own passing approach.
    torvik::testing::render (processor, {}, 512);
    EXPECT_EQ (processor.publishedWeeks.adopted.load(), processor.currentWeek()->serial);
}

TEST_F (WeekWhileQuiet, AfterTheHostStopsTheWeekIsLoadedOnceTheQuietCounts)
{
    torvik::testing::preparePlainSine (processor, 48000.0);
    torvik::testing::render (processor, {}, 512);

    // The last block started a second ago: the host has stopped calling.
    processor.audioActivity.noteBlockAt (AudioActivity::now() - 1000);
    chooseWeek (7);
    ASSERT_TRUE (pumpUntilShown (44));
    EXPECT_EQ (processor.loadedWeekIndex.load(), 7);

    // The last block started a moment ago and no other follows: the week is looked at again once that counts as quiet.
    processor.audioActivity.noteBlockAt (AudioActivity::now() - AudioActivity::quietAfterMs + 60);
    chooseWeek (4);
    ASSERT_TRUE (pumpUntilShown (77));
    EXPECT_EQ (processor.loadedWeekIndex.load(), 4);
}

TEST (AudioActivity, QuietOnlyOnceNoBlockStartedForAWhile)
{
    AudioActivity activity;
    const auto t = AudioActivity::now();
    EXPECT_TRUE (activity.isQuietAt (t)); // no block ever

    activity.noteBlockAt (t);
    EXPECT_FALSE (activity.isQuietAt (t));
    EXPECT_EQ (activity.msUntilQuiet (t), AudioActivity::quietAfterMs);
    EXPECT_EQ (activity.msUntilQuiet (t + 100), AudioActivity::quietAfterMs - 100);
    EXPECT_FALSE (activity.isQuietAt (t + AudioActivity::quietAfterMs - 1));
    EXPECT_TRUE (activity.isQuietAt (t + AudioActivity::quietAfterMs));

    activity.blockStarted();
    EXPECT_FALSE (activity.isQuietAt (AudioActivity::now()));
}

// What the audio thread hands over, it hands over by raising the poll: no message is posted, and the poll's next run
// serves it. The week's listener raises it too, on whatever thread the host sets the week.
TEST_F (RequestsTest, TheAudioThreadHandsOverThroughThePollAndPostsNothing)
{
    struct Case
    {
        const char* name;
        std::vector<torvik::testing::TimedMidi> midi;
        std::function<void (SorvaneProcessor&)> before;
        std::function<void (SorvaneProcessor&)> check;
    };
    const std::vector<Case> cases {
        { "a MIDI program change", { { 10, juce::MidiMessage::programChange (1, 2) } }, {},
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.getCurrentProgram(), 2); } },
        { "a bound controller", { { 10, juce::MidiMessage::controllerEvent (1, 11, 0) } }, {},
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.parameters.getRawParameterValue ("space")->load(), 0.0f); } },
        { "the week automated", {}, [] (SorvaneProcessor& p) { torvik::testing::setParameter (p, "week", 7.0f); },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.loadedWeekIndex.load(), 7); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SorvaneProcessor p;
        p.prepareToPlay (48000.0, 512);
        torvik::testing::render (p, {}, 512);
        p.serveHandOvers(); // whatever the first block handed over
        p.cancelPendingUpdate();
        EXPECT_FALSE (p.serveHandOvers()) << "nothing was handed over";

        if (c.before)
            c.before (p);
        torvik::testing::render (p, c.midi, 1024);
        EXPECT_FALSE (p.isUpdatePending()) << "a message was posted";
        EXPECT_TRUE (p.serveHandOvers());
        c.check (p);
        EXPECT_EQ (p.pendingProgram.load(), -1);
        EXPECT_EQ (p.pendingWeekIndex.load(), -1);
        p.serveHandOvers(); // a program's own week, set by the drain, raises it once more
        EXPECT_FALSE (p.serveHandOvers()) << "served, nothing is raised again";
    }
}
} // namespace
} // namespace sorvane
