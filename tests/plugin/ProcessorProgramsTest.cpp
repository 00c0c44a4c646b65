#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"
#include "support/PatchTree.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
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
    testing::PatchTree tree;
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
        const auto name = processor.getProgramName (i);
        EXPECT_TRUE (name.startsWith (juce::String (i + 1).paddedLeft ('0', 2) + "  ")) << name;
        EXPECT_TRUE (name.endsWith (" " + UserPatches::factoryName ((unsigned int) i))) << name;
    }
    EXPECT_EQ (processor.getProgramName (187), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

TEST (ProcessorPrograms, ConstructionAppliesProgramZero)
{
    SorvaneProcessor processor;
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (patchValues (processor.parameters), factoryValues (0));
    EXPECT_TRUE (processor.history.undoStack.empty());
    EXPECT_EQ (processor.history.watched.size(), 109u);
}

TEST (ProcessorPrograms, SwitchingProgramsAppliesTheFactoryPatch)
{
    SorvaneProcessor processor;
    processor.parameters.getParameter ("moonOn")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("week")->setValueNotifyingHost (processor.parameters.getParameter ("week")->convertTo0to1 (6.0f));

    for (int program : { 5, 70, 150, 0 })
    {
        SCOPED_TRACE (program);
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), program);

        auto values = patchValues (processor.parameters);
        auto expected = factoryValues (program);
        // The factory patch never touches the week and the orbit.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("week")->load(), 6.0f);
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
    processor.setCurrentProgram (1000);
    EXPECT_EQ (processor.getCurrentProgram(), 186);
}

TEST (ProcessorPrograms, AProgramChangeClearsTheProvenanceAndIsOneUndoStep)
{
    SorvaneProcessor processor;
    processor.setCurrentProgram (3);
    processor.userPatchName = "Mine";
    processor.patchFile = UserPatches::folder().getChildFile ("Mine.torvikpreset");
    processor.packLabel = "PACK";
    processor.initPatch = true;
    const auto before = patchValues (processor.parameters);
    const auto stepsBefore = processor.history.undoStack.size();

    processor.setCurrentProgram (12);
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
    processor.patchChanged();
    EXPECT_FALSE (processor.killRequest.load());
    EXPECT_TRUE (processor.levelGlide.load());
}
} // namespace
} // namespace sorvane
