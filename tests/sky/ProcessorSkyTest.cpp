// label: threads (the week hand-over between the message and the audio thread)

#include "plugin/SorvaneProcessor.h"
#include "sky/BuiltInWeeks.h"
#include "sky/Provenance.h"
#include "support/WeekFixtures.h"

#include <gtest/gtest.h>

using namespace testing_sky;

namespace
{
// Hosts deal in values from 0 to 1, so the row is converted before it is set, and the change
// arrives the way a host's would.
void setWeekParameter (sorvane::SorvaneProcessor& p, int row)
{
    auto* week = p.parameters.getParameter ("week");
    week->setValueNotifyingHost (week->convertTo0to1 ((float) row));
}

// Gives 0 when there is no week. Real serials start at 1, so the two cannot be confused.
std::int64_t newestSerial (sorvane::SorvaneProcessor& p)
{
    const auto week = p.currentWeek();
    return week == nullptr ? 0 : week->serial;
}
} // namespace

TEST (ProcessorSky, ANewProcessorPlaysTheFirstBuiltInWeek)
{
    sorvane::SorvaneProcessor p;
    const auto week = p.currentWeek();
    ASSERT_NE (week, nullptr);
    // The constructor publishes a week itself, so serial 1 is already used and later tests count
    // on from there.
    EXPECT_EQ (week->serial, 1);
    EXPECT_EQ (week->approaches.size(), 43u);
    EXPECT_EQ (week->events.size(), 43u);
    EXPECT_EQ (p.approachCount.load(), 43);
    EXPECT_EQ (p.loadedWeekIndex.load(), 0);
    // -1 stands for no request waiting.
    EXPECT_EQ (p.pendingWeekIndex.load(), -1);
    EXPECT_FALSE (p.isLiveWeek());
    EXPECT_EQ (p.weekTitle(), juce::String::fromUTF8 (sorvane::builtInWeeks[0].title));
    EXPECT_EQ (p.weekDateLabel(), "Apr 2029");
    EXPECT_TRUE (p.weekStatus().isEmpty());
    EXPECT_TRUE (ostvel::provenance().loaded);

    // Played in time order, from phase 0.
    EXPECT_EQ (week->events.front().phase, 0.0);
    for (size_t i = 1; i < week->approaches.size(); ++i)
        EXPECT_LE (week->approaches[i - 1].time, week->approaches[i].time);
}

TEST (ProcessorSky, BuiltInWeeksClampTheirIndex)
{
    sorvane::SorvaneProcessor p;
    // An index past the end gives the last week and a negative one the first.
    p.loadBuiltInWeek (99);
    EXPECT_EQ (p.currentWeek()->approaches.size(), 24u);
    EXPECT_EQ (p.approachCount.load(), 24);
    p.loadBuiltInWeek (-3);
    EXPECT_EQ (p.currentWeek()->approaches.size(), 43u);
    // One week from the constructor and two loads make 3: a clamped index still publishes a new
    // week.
    EXPECT_EQ (newestSerial (p), 3);
}

TEST (ProcessorSky, WeeksWaitForTheAudioThread)
{
    sorvane::SorvaneProcessor p;
    p.loadBuiltInWeek (1);
    p.loadBuiltInWeek (2);
    // The constructor's week and both loaded ones are all kept, since the audio thread has not yet
    // taken any. Only the newest is offered to it.
    EXPECT_EQ (p.publishedWeeks.weeks.size(), 3u);
    EXPECT_EQ (p.publishedWeeks.pending.load(), p.currentWeek().get());

    // Stands in for the audio thread, which goes straight to the newest week and never sees the
    // one between.
    const auto* adopted = p.publishedWeeks.adopt();
    ASSERT_NE (adopted, nullptr);
    EXPECT_EQ (adopted->approaches.size(), 71u);
    // Once a week has been adopted, the older ones can be released. That happens here, on the
    // message side, and not inside adopt.
    p.handleAsyncUpdate();
    EXPECT_EQ (p.publishedWeeks.weeks.size(), 1u);
}

TEST (ProcessorSky, WeekOrderReseedsOnlyWhenTheShuffleIsSwitchedOn)
{
    sorvane::SorvaneProcessor p;
    const auto plain = p.currentWeek();

    // The first argument is reverse and the second is random.
    p.setWeekOrder (false, true);
    EXPECT_EQ (p.skySeed.load(), 1015568748u);
    EXPECT_TRUE (p.getSkyRandom());
    const auto shuffled = p.currentWeek();
    EXPECT_EQ (shuffled->serial, 2);
    // The shuffle keeps the first and last approach in place, so the week still starts and ends at
    // the same times.
    EXPECT_EQ (shuffled->approaches.front().time, plain->approaches.front().time);
    EXPECT_EQ (shuffled->approaches.back().time, plain->approaches.back().time);

    // Reverse changes while the shuffle stays on, so the seed must stay as it is, or the order
    // would be shuffled afresh by an unrelated switch.
    p.setWeekOrder (true, true);
    EXPECT_EQ (p.skySeed.load(), 1015568748u);
    EXPECT_TRUE (p.getSkyReverse());

    p.setWeekOrder (false, false);
    EXPECT_EQ (p.skySeed.load(), 1015568748u);
    const auto again = p.currentWeek();
    ASSERT_EQ (again->approaches.size(), plain->approaches.size());
    for (size_t i = 0; i < again->approaches.size(); ++i)
        EXPECT_EQ (again->approaches[i].time, plain->approaches[i].time);

    // Going from off to on moves the seed one step along, so this shuffle differs in seed from the
    // one before.
    p.setWeekOrder (false, true);
    EXPECT_EQ (p.skySeed.load(), ostvel::nextSkySeed (1015568748u));
}

TEST (ProcessorSky, ABadWeekFileOnlySetsTheStatusLine)
{
    sorvane::SorvaneProcessor p;
    ScratchFolder scratch;
    const auto bad = scratch.folder.getChildFile ("bad.json");
    bad.replaceWithText ("   ");
    const auto before = p.currentWeek();

    EXPECT_FALSE (p.playWeekFile (bad));
    EXPECT_EQ (p.weekStatus(), "That file is empty.");
    EXPECT_FALSE (p.isLiveWeek());
    // Compares the pointers, so even an identical week built again would fail.
    EXPECT_EQ (p.currentWeek(), before);
}

TEST (ProcessorSky, PlayingAWeekFileMakesItLive)
{
    sorvane::SorvaneProcessor p;
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Quiet.json");
    const auto text = smallWeek ("\"mirrow\": {\"schema\": 1, \"title\": \"Quiet Sky\"}");
    file.replaceWithText (text);

    EXPECT_TRUE (p.playWeekFile (file));
    EXPECT_TRUE (p.isLiveWeek());
    EXPECT_EQ (p.weekTitle(), "Quiet Sky");
    EXPECT_EQ (p.weekDateLabel(), "Nov 2023");
    EXPECT_EQ (p.liveWeekFile(), file.getFullPathName());
    EXPECT_EQ (p.weekStatus(), "Quiet Sky: 3 close approaches, week of 2023-11-14.");
    EXPECT_EQ (p.approachCount.load(), 3);
    EXPECT_EQ (p.currentWeek()->approaches.size(), 3u);
    // The live strings are shared under this lock, so the test holds it while reading them, as
    // other readers must.
    const juce::ScopedLock lock (p.liveWeekLock);
    EXPECT_EQ (p.liveJson, text);
    EXPECT_EQ (p.liveStart, "2023-11-14");
    EXPECT_EQ (p.liveMonth, "Nov 2023");
}

TEST (ProcessorSky, TheTextKeptIsTheTextThatWasChecked)
{
    sorvane::SorvaneProcessor p;
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Week.json");
    const auto checkedText = smallWeek();
    file.replaceWithText (checkedText);
    const auto check = ostvel::checkDatasetFile (file);
    ASSERT_TRUE (check.error.isEmpty());

    // The file changes after the check: what is kept (and saved with the project) is still what was checked.
    file.replaceWithText ("{ broken");
    // Takes the text from the check and must not read the file again, because by now the file
    // holds something that was never checked.
    p.installLiveWeek (check, file);
    const juce::ScopedLock lock (p.liveWeekLock);
    EXPECT_EQ (p.liveJson, checkedText);
}

TEST (ProcessorSky, LeavingALiveWeekAsksForTheChosenBuiltInWeek)
{
    sorvane::SorvaneProcessor p;
    const auto serial = newestSerial (p);

    // Nothing live: nothing happens, not even a reload.
    p.useBuiltInWeek();
    EXPECT_EQ (p.pendingWeekIndex.load(), -1);
    EXPECT_EQ (p.loadedWeekIndex.load(), 0);
    p.handleAsyncUpdate();
    EXPECT_EQ (newestSerial (p), serial);

    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Live.json");
    file.replaceWithText (smallWeek());
    ASSERT_TRUE (p.playWeekFile (file));
    // Chosen while the live week is playing. Leaving that week must pick up the row the parameter
    // holds now, not the one loaded before.
    setWeekParameter (p, 4);

    p.useBuiltInWeek();
    EXPECT_FALSE (p.isLiveWeek());
    EXPECT_TRUE (p.weekStatus().isEmpty());
    EXPECT_TRUE (p.liveWeekFile().isEmpty());
    EXPECT_EQ (p.pendingWeekIndex.load(), 4);
    // -1 matches no row, so the request cannot be dropped as already loaded, even if the chosen
    // row is the one that played before the live week.
    EXPECT_EQ (p.loadedWeekIndex.load(), -1);

    // Called directly, so the waiting request is carried out at this point of the test.
    p.handleAsyncUpdate();
    EXPECT_EQ (p.pendingWeekIndex.load(), -1);
    EXPECT_EQ (p.loadedWeekIndex.load(), 4);
    EXPECT_EQ (p.currentWeek()->approaches.size(), 77u);
    EXPECT_EQ (p.weekTitle(), juce::String::fromUTF8 (sorvane::builtInWeeks[4].title));
}

TEST (ProcessorSky, ARequestForTheLoadedWeekIsDropped)
{
    sorvane::SorvaneProcessor p;
    const auto serial = newestSerial (p);
    p.pendingWeekIndex.store (0);
    p.handleAsyncUpdate();
    EXPECT_EQ (p.pendingWeekIndex.load(), -1);
    // The request is used up, but no week is published for it, so the serial does not move.
    EXPECT_EQ (newestSerial (p), serial);

    p.pendingWeekIndex.store (7);
    p.handleAsyncUpdate();
    EXPECT_EQ (p.loadedWeekIndex.load(), 7);
    EXPECT_EQ (p.currentWeek()->approaches.size(), 44u);
}

TEST (ProcessorSky, DateLabelsOfBuiltInWeeks)
{
    sorvane::SorvaneProcessor p;
    setWeekParameter (p, 24);
    // The label follows the parameter straight away, with no load in between. A label may also be
    // a bare year with no month.
    EXPECT_EQ (p.weekDateLabel(), "2020");
    setWeekParameter (p, 5);
    EXPECT_EQ (p.weekDateLabel(), "Apr 2017");
}

TEST (ProcessorSky, MovingThePlayPosition)
{
    sorvane::SorvaneProcessor p;
    p.orbitPhase.store (0.5);
    // Positions wrap round the week, so 1.25 means 0.25. The offset is what must be added to the
    // phase to get there: 0.25 - 0.5 = -0.25, which wraps to 0.75.
    p.setWeekOffset (1.25f);
    EXPECT_FLOAT_EQ (p.weekOffset.load(), 0.75f);
    EXPECT_FLOAT_EQ (p.readout.shownPosition.load(), 0.25f);
    EXPECT_DOUBLE_EQ ((double) p.parameters.state.getProperty ("weekOffset"), 0.75);

    p.orbitPhase.store (0.9);
    p.setWeekOffset (0.1f);
    // Here 0.1 - 0.9 = -0.8 wraps to 0.2, and going back 0.9 + 0.2 = 1.1 wraps to 0.1. The offset
    // is a float, hence the tolerance.
    EXPECT_NEAR (p.weekOffset.load(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (std::fmod (p.orbitPhase.load() + p.weekOffset.load(), 1.0), 0.1, 1.0e-6);
}
