/*
 * Exercises undo and redo over the patch parameters of a real parameter tree. A step is a snapshot
 * of the watched values plus extras that the owner supplies through provider and takes back
 * through restore; here the extra is userName. Steps arise when the last open gesture ends with
 * changed values, from an explicit checkpoint, or from a Transaction that groups a whole patch
 * change. Undo and redo write values back to the same parameters that History listens to, so much
 * of the testing is about not recording its own changes.
 */
#include "plugin/History.h"
#include "patches/UserPatches.h"
#include "support/PatchTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace sorvane
{
namespace
{
class HistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        history.attach (tree.parameters);
        // The provider runs when a snapshot is taken and restore when one is applied, so userName
        // travels with the parameter values.
        history.provider = [this]
        {
            juce::NamedValueSet extra;
            extra.set ("user", userName);
            return extra;
        };
        history.restore = [this] (const juce::NamedValueSet& extra) { userName = extra["user"].toString(); };
    }

    /** One knob drag: begin, set, end, as an attached control does it. */
    void drag (const juce::String& id, float realValue)
    {
        auto* parameter = tree.parameters.getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
        parameter->endChangeGesture();
    }

    // The tree is declared before the history so that it is destroyed after it, and the history
    // can still detach from living parameters.
    torvik::testing::PatchTree tree;
    History history;
    juce::String userName { "first" };
};

TEST_F (HistoryTest, WatchesThe109PatchParametersInListOrder)
{
    ASSERT_EQ (history.watched.size(), 109u);
    EXPECT_EQ (history.watched.front()->getParameterID(), "wave");
    EXPECT_EQ (history.watched[107]->getParameterID(), "week");
    EXPECT_EQ (history.watched.back()->getParameterID(), "orbit");
    EXPECT_EQ (history.snapshot().values.size(), 109u);
}

TEST_F (HistoryTest, AGestureRecordsTheStateBeforeIt)
{
    drag ("tone", 0.5f);
    ASSERT_EQ (history.undoStack.size(), 1u);

    drag ("tone", -0.25f);
    // The steps hold states from before each drag: the first has tone at 0, the second at 0.5. The
    // first undo therefore gives 0.5 and the second 0.
    history.undo();
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.5f);
    history.undo();
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.0f);
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_EQ (history.redoStack.size(), 2u);

    history.redo();
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.5f);
    history.redo();
    EXPECT_FLOAT_EQ (tree.real ("tone"), -0.25f);
    EXPECT_EQ (history.undoStack.size(), 2u);
}

TEST_F (HistoryTest, ADragThatEndsWhereItStartedAddsNoStep)
{
    auto* tone = tree.parameters.getParameter ("tone");
    tone->beginChangeGesture();
    tone->setValueNotifyingHost (0.9f);
    // The comparison is between the start and the end of the gesture, so the detour through 0.9
    // leaves no trace.
    tone->setValueNotifyingHost (tone->getDefaultValue());
    tone->endChangeGesture();
    EXPECT_TRUE (history.undoStack.empty());
}

TEST_F (HistoryTest, OverlappingGesturesMakeOneStepWhenTheLastEnds)
{
    auto* tone = tree.parameters.getParameter ("tone");
    auto* space = tree.parameters.getParameter ("space");
    tone->beginChangeGesture();
    tone->setValueNotifyingHost (0.8f);
    space->beginChangeGesture();
    // Space's gesture is still open, so the depth falls from 2 to 1 and nothing is recorded until
    // it reaches 0.
    tone->endChangeGesture();
    EXPECT_TRUE (history.undoStack.empty());
    space->setValueNotifyingHost (0.1f);
    space->endChangeGesture();
    ASSERT_EQ (history.undoStack.size(), 1u);

    history.undo();
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.0f);
    EXPECT_FLOAT_EQ (tree.real ("space"), 0.5f);

    tone->endChangeGesture(); // a stray end changes nothing
    // A negative depth would upset the count for the next gesture, so an unmatched end has to
    // leave it at 0.
    EXPECT_EQ (history.gestureDepth, 0);
}

TEST_F (HistoryTest, KeepsAtMost64StepsAndANewStepEmptiesRedo)
{
    for (int i = 1; i <= 65; ++i)
        drag ("level", -24.0f + (float) i * 0.5f);
    ASSERT_EQ (history.undoStack.size(), 64u);
    // The oldest (the default level 0 dB, before the first drag) was dropped; the oldest kept is after drag 1.
    EXPECT_FLOAT_EQ (history.undoStack.front().values[17], tree.parameters.getParameter ("level")->convertTo0to1 (-23.5f));

    history.undo();
    history.undo();
    // Undoing moves steps across without losing any: 62 to undo and 2 to redo. The next drag drops
    // those 2 and adds 1, which gives 63.
    EXPECT_EQ (history.undoStack.size() + history.redoStack.size(), 64u);
    drag ("tone", 0.3f);
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_EQ (history.undoStack.size(), 63u);
}

TEST_F (HistoryTest, ATransactionIsOneStepAndIgnoresTheGesturesInside)
{
    {
        const History::Transaction transaction (history);
        // The step is recorded when the transaction opens, before anything changes; recording it
        // at the end would store the new state.
        EXPECT_EQ (history.undoStack.size(), 1u);
        drag ("tone", 0.5f);
        drag ("space", 0.2f);
        UserPatches::applyFactoryPatch (3, tree.parameters);
        userName = "second";
    }
    EXPECT_EQ (history.suspendCount, 0);
    ASSERT_EQ (history.undoStack.size(), 1u);

    const auto after = tree.allValues();
    history.undo();
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.0f);
    EXPECT_FLOAT_EQ (tree.real ("space"), 0.5f);
    EXPECT_EQ (userName, "first") << "undo brings the provenance back";

    // Undo has to save the current state for redo, extras included, or "second" could not come
    // back.
    history.redo();
    EXPECT_EQ (tree.allValues(), after);
    EXPECT_EQ (userName, "second");
}

/** What the watched parameters tell their listeners, in order: 'b' a gesture begun, 'v' a value, 'e' a gesture
    ended. */
class ToldInOrder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit ToldInOrder (const std::vector<juce::RangedAudioParameter*>& parametersToWatch)
        : parameters (parametersToWatch)
    {
        // Parameters keep plain listener pointers, so the destructor must remove them all. The
        // copied list ensures that the same parameters are visited both times.
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~ToldInOrder() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { told += 'v'; }
    void parameterGestureChanged (int, bool starting) override { told += starting ? 'b' : 'e'; }

    std::string told;

private:
    std::vector<juce::RangedAudioParameter*> parameters;
};

TEST_F (HistoryTest, AWholePatchChangeIsOneGestureOfEveryPatchParameterAroundItsValues)
{
    drag ("tone", 0.5f);
    struct Change
    {
        const char* name;
        std::function<void()> make;
    };
    // The order matters: undo reverts the transaction before it, and redo applies it again.
    const Change changes[] = {
        { "a transaction (INIT, randomise, a patch loaded)",
          [this]
          {
              const History::Transaction transaction (history);
              UserPatches::applyFactoryPatch (3, tree.parameters);
          } },
        { "undo", [this] { history.undo(); } },
        { "redo", [this] { history.redo(); } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        // Created afresh for each change, so the record holds nothing from the one before.
        ToldInOrder host (history.watched);
        change.make();

        const auto& told = host.told;
        const auto firstValue = told.find ('v'), lastValue = told.rfind ('v');
        ASSERT_NE (firstValue, std::string::npos) << "no value changed";
        EXPECT_EQ (told.substr (0, firstValue), std::string (109, 'b')) << "every gesture begins before the values";
        EXPECT_EQ (told.substr (lastValue + 1), std::string (109, 'e')) << "every gesture ends after them";
        // In a short record such as bbvvee the first value is at 2 and the last at 3, and the next
        // gesture mark must be at 4. An earlier one would mean a gesture mark between two values.
        EXPECT_EQ (told.find_first_of ("be", firstValue), lastValue + 1) << "no gesture among the values";
    }

    // A program change is one gesture of the host's program parameter, made by the plug-in wrapper: its transaction
    // asks for none.
    ToldInOrder host (history.watched);
    {
        const History::Transaction transaction (history, History::Transaction::Gesture::none);
        UserPatches::applyFactoryPatch (5, tree.parameters);
    }
    EXPECT_EQ (host.told.find_first_of ("be"), std::string::npos);
    EXPECT_NE (host.told.find ('v'), std::string::npos);
}

TEST_F (HistoryTest, ACheckpointEqualToTheNewestIsDropped)
{
    history.checkpoint();
    userName = "changed";
    history.checkpoint(); // the extras are not compared
    EXPECT_EQ (history.undoStack.size(), 1u);
    // Only checkpoint() drops duplicates. The drag still adds a step although the state before it
    // equals the checkpoint, and the last checkpoint differs from both, hence 3.
    drag ("tone", 0.1f);
    history.checkpoint();
    EXPECT_EQ (history.undoStack.size(), 3u);
}

TEST_F (HistoryTest, StepsOnEmptyStacksDoNothing)
{
    int changes = 0;
    history.onChange = [&] { ++changes; };
    history.undo();
    history.redo();
    // An empty stack must not trigger onChange, nor may undo put the current state on the redo
    // stack.
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (history.redoStack.empty());
}

TEST_F (HistoryTest, StepsRecordNoGesturesAndCallOnChange)
{
    int changes = 0;
    history.onChange = [&] { ++changes; };
    drag ("tone", 0.5f);
    EXPECT_EQ (changes, 1);
    // Undo sends gestures of its own to the parameters, and recording them would put a step back
    // on the undo stack. The restoring flag must be down again afterwards, or later drags would go
    // unrecorded.
    history.undo();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (history.undoStack.size(), 0u);
    EXPECT_EQ (history.redoStack.size(), 1u);
    EXPECT_FALSE (history.restoring);
}

TEST_F (HistoryTest, ClearEmptiesBothStacks)
{
    drag ("tone", 0.5f);
    drag ("tone", 0.6f);
    // One undo after two drags leaves a step on each stack, so clear has something to empty in
    // both.
    history.undo();
    history.clear();
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_TRUE (history.redoStack.empty());
}

TEST_F (HistoryTest, OtherThreadsNeverTouchTheStacks)
{
    drag ("tone", 0.5f);
    ASSERT_EQ (history.undoStack.size(), 1u);

    // Parameter listeners are called on the thread that makes the change, so this drag reaches
    // History from the other thread. Joining first makes the checks below free of races.
    std::thread other ([this]
    {
        drag ("space", 0.1f);
        history.checkpoint();
        history.undo();
        const History::Transaction transaction (history);
    });
    other.join();

    EXPECT_EQ (history.undoStack.size(), 1u);
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_EQ (history.gestureDepth, 0);
    EXPECT_EQ (history.suspendCount, 0);
    EXPECT_FLOAT_EQ (tree.real ("space"), 0.1f) << "the value itself was set; only the history ignored it";
}

TEST_F (HistoryTest, ValuesSetWithoutAGestureAddNoStep)
{
    // Without a begin and an end there is no gesture to close, so plain value changes go
    // unrecorded.
    tree.setReal ("tone", 0.7f);
    tree.setReal ("hold", 1.0f);
    EXPECT_TRUE (history.undoStack.empty());
}

TEST_F (HistoryTest, DetachesFromEveryParameterWhenDestroyed)
{
    {
        History other;
        other.attach (tree.parameters);
    }
    drag ("tone", 0.4f); // a dangling listener would crash here
    // The remaining step belongs to the fixture's own history, which must be unaffected by the
    // other one detaching.
    EXPECT_EQ (history.undoStack.size(), 1u);
}
} // namespace
} // namespace sorvane
