/*
 * Checks that a processor's patch list, its packs and the provenance of its current patch (name,
 * file, pack label) stay in step with the presets folder on disk. A test lays out files in the
 * folder its fixture provides, drives a processor and reads its fields directly. Files present
 * before construction are found by the scan made there; files added later show up after a save, a
 * refresh or a restored project.
 */
#include "patches/PackInstall.h"
#include "plugin/SorvaneProcessor.h"
#include "support/PresetsFolder.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
// The folder is a member of the fixture, so it is in place before the test body builds a processor
// and outlives that processor.
class ProcessorLibrary : public ::testing::Test
{
protected:
    torvik::testing::ScopedCleanPresets clean;

    // Takes the value in the parameter's own units and converts it, since the host-facing setter
    // expects 0 to 1. The id must exist: the pointer is used unchecked.
    static void setReal (SorvaneProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static float real (SorvaneProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }
};

TEST_F (ProcessorLibrary, FactoryNamesAreRecognisedIgnoringCase)
{
    const auto name = UserPatches::factoryName (5);
    ASSERT_TRUE (name.isNotEmpty());
    EXPECT_TRUE (SorvaneProcessor::isFactoryPatchName (name.toUpperCase()));
    EXPECT_FALSE (SorvaneProcessor::isFactoryPatchName ("No such patch anywhere"));
    EXPECT_FALSE (SorvaneProcessor::isFactoryPatchName (""));
}

TEST_F (ProcessorLibrary, ConstructionMigratesSlotsThenScans)
{
    // The name inside a slot file decides its fate: "Custom" is no factory name, so the preset
    // becomes Custom.torvikpreset, while slot 8 bears a factory name and is moved to Superseded.
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("slot-07.torvikpreset"), "<SORVANE name=\"Custom\"/>");
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("slot-08.torvikpreset"),
                     "<SORVANE name=\"" + UserPatches::factoryName (0) + "\"/>");
    // A preset in a subfolder makes that folder a pack; with no manifest the label is the folder's
    // name.
    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Dusk/a.torvikpreset"), "<SORVANE/>");

    SorvaneProcessor processor;
    ASSERT_EQ (processor.userPatchFiles.size(), 1u);
    EXPECT_EQ (processor.userPatchFiles[0].getFileName(), "Custom.torvikpreset");
    EXPECT_TRUE (UserPatches::folder().getChildFile ("Superseded/slot-08.torvikpreset").existsAsFile());
    ASSERT_EQ (processor.library.packs.size(), 1u) << "Superseded holds only slot files and is no pack";
    EXPECT_EQ (processor.library.packs[0].label(), "Dusk");
}

TEST_F (ProcessorLibrary, SavingRecordsTheTrimmedNameAndRescans)
{
    SorvaneProcessor processor;
    // Leftovers planted by hand, so that the save can be seen to clear both.
    processor.packLabel = "old";
    processor.initPatch = true;

    ASSERT_TRUE (processor.saveUserPatch ("  My Pad  "));
    EXPECT_EQ (processor.getUserPatchName(), "My Pad");
    EXPECT_EQ (processor.patchFile, UserPatches::folder().getChildFile ("My Pad.torvikpreset"));
    EXPECT_TRUE (processor.patchFile.existsAsFile());
    EXPECT_EQ (processor.packLabel, "");
    EXPECT_FALSE (processor.initPatch);
    ASSERT_EQ (processor.userPatchFiles.size(), 1u);
    EXPECT_EQ (processor.userPatchFiles[0], processor.patchFile);

    // Blanks trim to an empty name, which is refused.
    EXPECT_FALSE (processor.saveUserPatch ("   "));
    EXPECT_EQ (processor.getUserPatchName(), "My Pad") << "a failed save changes nothing";
}

TEST_F (ProcessorLibrary, LoadingNamesTheFileAndItsPack)
{
    SorvaneProcessor processor;
    setReal (processor, "gravity", 0.75f);
    ASSERT_TRUE (processor.saveUserPatch ("Loose"));

    const auto packFolder = UserPatches::folder().getChildFile ("FACTORY 999999999");
    // Saved past the processor and then moved, so its library knows nothing of the pack until the
    // refresh below.
    ASSERT_TRUE (UserPatches::savePreset ("Inner", processor.parameters));
    packFolder.createDirectory();
    ASSERT_TRUE (UserPatches::folder()
                     .getChildFile ("Inner.torvikpreset")
                     .moveFileTo (packFolder.getChildFile ("Inner.torvikpreset")));
    mirrow::presets::writeFolderManifest (packFolder, {"FACTORY 999999999", "Ada", "", ""});
    processor.refreshLibrary();
    ASSERT_EQ (processor.library.packs.size(), 1u);

    // Moves the value away from the saved 0.75, so that finding 0.75 again proves the load set it.
    setReal (processor, "gravity", 0.25f);
    ASSERT_TRUE (processor.loadUserPatch (packFolder.getChildFile ("Inner.torvikpreset")));
    EXPECT_EQ (processor.getUserPatchName(), "Inner");
    EXPECT_EQ (processor.packLabel, "FACTORY 999999999  -  by Ada");
    EXPECT_FLOAT_EQ (real (processor, "gravity"), 0.75f);

    // The pack label left by the previous load must go.
    ASSERT_TRUE (processor.loadUserPatch (UserPatches::folder().getChildFile ("Loose.torvikpreset")));
    EXPECT_EQ (processor.getUserPatchName(), "Loose");
    EXPECT_EQ (processor.packLabel, "") << "a preset of the presets folder itself";
}

TEST_F (ProcessorLibrary, AFailedLoadKeepsTheProvenanceButStillRecordsAnUndoStep)
{
    SorvaneProcessor processor;
    ASSERT_TRUE (processor.saveUserPatch ("Kept"));
    setReal (processor, "gravity", 0.3f);
    // Counted after the save and the edit, so that the difference comes from the failed loads
    // alone.
    const auto steps = processor.history.undoStack.size();

    // Well-formed XML, but its root tag is not the SORVANE of the other presets.
    const auto bad = torvik::testing::writeFile (UserPatches::folder().getChildFile ("Bad.torvikpreset"), "<HAVERIN/>");
    EXPECT_FALSE (processor.loadUserPatch (bad));
    EXPECT_FALSE (processor.loadUserPatch (UserPatches::folder().getChildFile ("missing.torvikpreset")));
    EXPECT_EQ (processor.getUserPatchName(), "Kept");
    EXPECT_EQ (processor.patchFile, UserPatches::folder().getChildFile ("Kept.torvikpreset"));
    // Nothing changes between the two failures, so the second would record the same state again
    // and adds no step.
    EXPECT_EQ (processor.history.undoStack.size(), steps + 1) << "the second failure equals the newest step";
}

TEST_F (ProcessorLibrary, UndoAfterALoadBringsBackTheNameAndValues)
{
    SorvaneProcessor processor;
    setReal (processor, "gravity", 0.2f);
    ASSERT_TRUE (processor.saveUserPatch ("First"));
    setReal (processor, "gravity", 0.9f);
    ASSERT_TRUE (processor.saveUserPatch ("Second"));

    ASSERT_TRUE (processor.loadUserPatch (UserPatches::folder().getChildFile ("First.torvikpreset")));
    EXPECT_FLOAT_EQ (real (processor, "gravity"), 0.2f);
    // One undo takes back the whole load: the name returns to Second together with its 0.9.
    processor.history.undo();
    EXPECT_EQ (processor.getUserPatchName(), "Second");
    EXPECT_FLOAT_EQ (real (processor, "gravity"), 0.9f);
}

TEST_F (ProcessorLibrary, RestoringAProjectRescansTheLibrary)
{
    SorvaneProcessor processor;
    // Saved while the folder is empty, so the file found after the restore must come from a new
    // scan and not from the state.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_TRUE (processor.userPatchFiles.empty());

    torvik::testing::writeFile (UserPatches::folder().getChildFile ("Later.torvikpreset"), "<SORVANE/>");
    processor.setStateInformation (state.getData(), (int)state.getSize());
    ASSERT_EQ (processor.userPatchFiles.size(), 1u);
    EXPECT_EQ (processor.userPatchFiles[0].getFileName(), "Later.torvikpreset");
}
} // namespace
} // namespace sorvane
