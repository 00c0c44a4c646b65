// label: threads (the requests queued between the audio and the message thread)

#include "plugin/SorvaneProcessor.h"

#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
class RequestsTest : public ::testing::Test
{
protected:
    test::ScopedCleanSettings clean;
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
} // namespace
} // namespace sorvane
