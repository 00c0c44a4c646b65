/*
 * Drives a processor as a host does, by program number, and checks that parameter values,
 * provenance fields and undo history change together. Expected values come from a separate fresh
 * tree that gets the factory patch directly, so the processor's route is compared with one that
 * bypasses it. The later tests attach a listener that keeps only the notifications a VST3 host
 * would receive. They run the message loop before comparing, since values may be delivered after
 * the call that changed them has returned.
 */
#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"
#include "support/PatchTree.h"
#include "support/PresetsFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace sorvane
{
namespace
{
// Collects normalised 0 to 1 values in the order of the patch id list. Two results can be compared
// position by position only because both follow that same list, and each id must exist in the
// tree.
std::vector<float> patchValues (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<float> values;
    for (const auto* id : UserPatches::patchParameterIds())
        values.push_back (tree.getParameter (id)->getValue());
    return values;
}

/** The values a factory patch gives a fresh tree. */
std::vector<float> factoryValues (int index)
{
    // A new tree for each call, so parameters the factory patch leaves alone stay at their
    // defaults instead of carrying over from an earlier patch.
    torvik::testing::PatchTree tree;
    UserPatches::applyFactoryPatch ((unsigned int) index, tree.parameters);
    return patchValues (tree.parameters);
}

TEST (ProcessorPrograms, TheHostSees187NamedPrograms)
{
    SorvaneProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 187);
    EXPECT_EQ (processor.getProgramName (0), "01  BS " + UserPatches::factoryName (0));
    for (int i = 0; i < 187; ++i)
    {
        // The number is one-based and padded to at least two digits: index 4 gives "05", index 99
        // gives "100".
        const auto name = processor.getProgramName (i);
        EXPECT_TRUE (name.startsWith (juce::String (i + 1).paddedLeft ('0', 2) + "  ")) << name;
        EXPECT_TRUE (name.endsWith (" " + UserPatches::factoryName ((unsigned int) i))) << name;
    }
    // Out-of-range names come back empty, whereas selecting an out-of-range program clamps.
    EXPECT_EQ (processor.getProgramName (187), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

TEST (ProcessorPrograms, ConstructionAppliesProgramZero)
{
    SorvaneProcessor processor;
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (patchValues (processor.parameters), factoryValues (0));
    // Loading the first patch during construction must not leave a step behind, or a user could
    // undo past the starting state.
    EXPECT_TRUE (processor.history.undoStack.empty());
    EXPECT_EQ (processor.history.watched.size(), 109u);
}

TEST (ProcessorPrograms, SwitchingProgramsAppliesTheFactoryPatch)
{
    SorvaneProcessor processor;
    processor.parameters.getParameter ("moonOn")->setValueNotifyingHost (1.0f);
    // The setter takes a normalised value, so 6 is converted first; the raw value read in the loop
    // is back in the parameter's own units.
    processor.parameters.getParameter ("week")->setValueNotifyingHost (processor.parameters.getParameter ("week")->convertTo0to1 (6.0f));

    // Ends on 0 to show that the program applied at construction can be applied again after
    // others.
    for (int program : { 5, 70, 150, 0 })
    {
        SCOPED_TRACE (program);
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), program);

        auto values = patchValues (processor.parameters);
        auto expected = factoryValues (program);
        // The factory patch never touches the week and the orbit.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("week")->load(), 6.0f);
        // Compares the first 107 entries only. The parameters a factory patch leaves alone may
        // differ from a fresh tree's, so this relies on the id list keeping them at its end.
        values.resize (107);
        expected.resize (107);
        EXPECT_EQ (values, expected);
    }
}

TEST (ProcessorPrograms, ProgramIndexesAreClamped)
{
    SorvaneProcessor processor;
    processor.setCurrentProgram (-5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // With 187 programs the last valid index is 186, so 1000 lands there.
    processor.setCurrentProgram (1000);
    EXPECT_EQ (processor.getCurrentProgram(), 186);
}

TEST (ProcessorPrograms, AProgramChangeClearsTheProvenanceAndIsOneUndoStep)
{
    SorvaneProcessor processor;
    processor.setCurrentProgram (3);
    // These fields are written directly, without a history step, so the next program change has to
    // capture them itself for undo to bring them back.
    processor.userPatchName = "Mine";
    processor.patchFile = UserPatches::folder().getChildFile ("Mine.torvikpreset");
    processor.packLabel = "PACK";
    processor.initPatch = true;
    const auto before = patchValues (processor.parameters);
    const auto stepsBefore = processor.history.undoStack.size();

    processor.setCurrentProgram (12);
    // Values and provenance share one step; a step for each changed parameter would make the count
    // jump by more than one.
    EXPECT_EQ (processor.history.undoStack.size(), stepsBefore + 1);
    EXPECT_EQ (processor.userPatchName, "");
    EXPECT_EQ (processor.patchFile, juce::File());
    EXPECT_EQ (processor.packLabel, "");
    EXPECT_FALSE (processor.initPatch);

    processor.history.undo();
    EXPECT_EQ (patchValues (processor.parameters), before);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.userPatchName, "Mine");
    EXPECT_EQ (processor.patchFile, UserPatches::folder().getChildFile ("Mine.torvikpreset"));
    EXPECT_EQ (processor.packLabel, "PACK");
    EXPECT_TRUE (processor.initPatch);

    processor.history.redo();
    EXPECT_EQ (processor.getCurrentProgram(), 12);
    EXPECT_EQ (processor.userPatchName, "");
}

TEST (ProcessorPrograms, ProvenanceRoundTripsThroughTheHistoryKeys)
{
    SorvaneProcessor processor;
    processor.program = 4;
    processor.userPatchName = "Name";
    processor.patchFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.torvikpreset");
    processor.initPatch = true;
    processor.packLabel = "Label";

    const auto values = processor.provenance();
    ASSERT_EQ (values.size(), 5);
    EXPECT_EQ (values.getName (0).toString(), "program");
    EXPECT_EQ (values.getName (4).toString(), "pack");
    EXPECT_EQ (values["file"].toString(), processor.patchFile.getFullPathName());

    SorvaneProcessor other;
    other.restoreProvenance (values);
    EXPECT_EQ (other.program, 4);
    EXPECT_EQ (other.userPatchName, "Name");
    EXPECT_EQ (other.patchFile, processor.patchFile);
    EXPECT_TRUE (other.initPatch);
    EXPECT_EQ (other.packLabel, "Label");

    // Out-of-range and incomplete input: 5000 clamps to 186, a path that is not absolute yields no
    // file, and the missing name and init flag are reset rather than kept.
    juce::NamedValueSet odd;
    odd.set ("program", 5000);
    odd.set ("file", "relative/path");
    other.restoreProvenance (odd);
    EXPECT_EQ (other.program, 186);
    EXPECT_EQ (other.userPatchName, "");
    EXPECT_EQ (other.patchFile, juce::File());
    EXPECT_FALSE (other.initPatch);

    other.program = 9;
    other.restoreProvenance ({});
    EXPECT_EQ (other.program, 9) << "an absent program keeps the current one";
}

TEST (ProcessorPrograms, APatchChangeFadesWithAutoKillAndGlidesWithout)
{
    SorvaneProcessor processor;
    // Construction already applies a program, so the flags are cleared to make sure that what is
    // read below comes from the next change.
    processor.killRequest = false;
    processor.killByPatch = false;
    processor.levelGlide = false;
    processor.reverbSizeFollow = false;

    processor.setCurrentProgram (2);
    EXPECT_TRUE (processor.killRequest.load());
    EXPECT_TRUE (processor.killByPatch.load());
    EXPECT_FALSE (processor.levelGlide.load());
    EXPECT_TRUE (processor.reverbSizeFollow.load());

    processor.killRequest = false;
    processor.killByPatch = false;
    processor.parameters.getParameter ("autoKill")->setValueNotifyingHost (0.0f);
    // Called directly, so the fade or glide choice is tested without applying another patch.
    processor.patchChanged();
    EXPECT_FALSE (processor.killRequest.load());
    EXPECT_TRUE (processor.levelGlide.load());
}

/** The parameter values as a VST3 host holds them. The plug-in wrapper passes a parameter's notification on to the
    host only from the message thread and outside the host's own calls into the plug-in; from other threads the value
    waits for the next processed block, which the framework's host never reads back into its parameters. */
struct HostView : juce::AudioProcessorListener
{
    explicit HostView (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        // The snapshot is taken before registering, so the vector has its full size when the first
        // callback indexes into it.
        values = current();
        processor.addListener (this);
    }

    // Needs the processor to be alive still, so a view must be declared after the processor it
    // watches.
    ~HostView() override { processor.removeListener (this); }

    std::vector<float> current() const
    {
        std::vector<float> now;
        for (auto* parameter : processor.getParameters())
            now.push_back (parameter->getValue());
        return now;
    }

    /** Whether the host's values equal these, up to the rounding of a value's trip through its range. */
    bool holds (const std::vector<float>& expected) const
    {
        // Passing both end iterators makes vectors of different lengths compare unequal instead of
        // reading past the shorter one.
        return std::equal (values.begin(), values.end(), expected.begin(), expected.end(),
                           [] (float a, float b) { return std::abs (a - b) <= 1.0e-6f; });
    }

    static bool reachesHost() { return juce::MessageManager::getInstance()->isThisTheMessageThread(); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // A notification that fails the test is dropped, not queued. The old value stays in place
        // until the processor sends it again, which is how a lost update shows up.
        if (reachesHost() && ! insideHostCall)
            values[(size_t) index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The wrapper answers a program change by having the host re-read every value; a stale value read then
        // can overwrite a newer one on its way to the host.
        if (details.programChanged)
            programNoticeBeforeValues |= ! holds (current());
    }

    juce::AudioProcessor& processor;
    // What the host has been told so far, normalised and in the processor's parameter order; it
    // can lag behind current().
    std::vector<float> values;
    // Set by a test around a call to imitate the host calling into the plug-in.
    bool insideHostCall = false;
    // Stays true once set, so one early notice is remembered however the values settle later.
    bool programNoticeBeforeValues = false;
};

/** Names every parameter whose value the host does not hold. */
void expectHostHolds (const HostView& host, const std::vector<float>& expected)
{
    // Guards the indexing below. A failure here leaves only this helper, and the calling test goes
    // on.
    ASSERT_EQ (host.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (host.values[i], expected[i], 1.0e-6f) << host.processor.getParameters()[(int) i]->getName (100);
}

void runMessageLoop()
{
    // Dispatches pending messages for 50 ms, then returns; it must be called on the message
    // thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST (ProcessorPrograms, AProgramTheHostChoosesReachesItsParameterView)
{
    // From the host's own thread (Linux hosts without an open editor), and from inside the host's call on the
    // message thread.
    for (const bool fromHostThread : { true, false })
    {
        SCOPED_TRACE (fromHostThread ? "host thread" : "inside the host's call");
        SorvaneProcessor processor;
        HostView host (processor);
        const auto before = host.values;

        if (fromHostThread)
        {
            std::thread hostThread ([&processor] { processor.setCurrentProgram (7); });
            // Joining first means the program change is complete before the loop runs. Nothing
            // sent from that thread reached the view, so matching values must have come through
            // the message loop.
            hostThread.join();
        }
        else
        {
            host.insideHostCall = true;
            processor.setCurrentProgram (7);
            host.insideHostCall = false;
        }
        runMessageLoop();

        // Without a real change of values the comparison that follows would pass even if nothing
        // had been delivered.
        EXPECT_NE (host.current(), before);
        expectHostHolds (host, host.current());
        if (fromHostThread)
            EXPECT_FALSE (host.programNoticeBeforeValues);
    }
}

TEST (ProcessorPrograms, UndoAndRedoOfAProgramChangeReachTheHostAsOneStep)
{
    SorvaneProcessor processor;
    HostView host (processor);
    // The names count from one: programOne is index 0 and programEight is index 7.
    const auto programOne = host.current();

    processor.setCurrentProgram (7);
    runMessageLoop();
    const auto programEight = host.current();
    ASSERT_NE (programEight, programOne);
    expectHostHolds (host, programEight);
    ASSERT_EQ (processor.history.undoStack.size(), 1u) << "the values told again are no undo steps";

    processor.history.undo();
    runMessageLoop();
    EXPECT_EQ (host.current(), programOne);
    expectHostHolds (host, programOne);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.history.redo();
    runMessageLoop();
    EXPECT_EQ (host.current(), programEight);
    expectHostHolds (host, programEight);
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    // Redo puts the same step back, so there is still one to undo and nothing left to redo.
    EXPECT_EQ (processor.history.undoStack.size(), 1u);
    EXPECT_TRUE (processor.history.redoStack.empty());
}

TEST (ProcessorPrograms, PatchesChangedFromTheEditorReachTheHost)
{
    // Declared first, so it outlives the processor and the view while the test saves and loads a
    // patch file.
    torvik::testing::ScopedCleanPresets clean;
    SorvaneProcessor processor;
    HostView host (processor);

    processor.randomisePatch();
    runMessageLoop();
    const auto randomised = host.current();
    expectHostHolds (host, randomised);

    ASSERT_TRUE (processor.saveUserPatch ("Host View"));
    // Kept now because the program change that follows clears the processor's own patchFile.
    const auto file = processor.patchFile;
    processor.setCurrentProgram (7);
    runMessageLoop();
    // The program must have moved the host away from the random values, otherwise loading them
    // back would prove nothing.
    ASSERT_FALSE (host.holds (randomised));

    ASSERT_TRUE (processor.loadUserPatch (file));
    runMessageLoop();
    expectHostHolds (host, host.current());
    // The line above only shows that host and processor agree; this one shows they agree on the
    // saved patch.
    EXPECT_TRUE (host.holds (randomised));
}

TEST (ProcessorPrograms, TellingTheHostAgainChangesNoValueAndNoState)
{
    SorvaneProcessor processor;
    processor.setCurrentProgram (7);
    runMessageLoop();
    juce::MemoryBlock before;
    processor.getStateInformation (before);
    const auto stepsBefore = processor.history.undoStack.size();

    // Repeats the current values to the host. The saved state must match byte for byte afterwards,
    // and the repeats must not be recorded as edits.
    processor.sendHostValues();
    runMessageLoop();
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (processor.history.undoStack.size(), stepsBefore);
}
} // namespace
} // namespace sorvane
