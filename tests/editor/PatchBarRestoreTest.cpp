// A reopened project names the patch it was saved with: the project carries where the sound came from, and the
// patch bar of a fresh instance shows it.

#include "editor/PatchesFixture.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

namespace torvik::testing
{
namespace
{
class PatchBarRestore : public PatchesTest
{
protected:
    static juce::MemoryBlock saved (sorvane::SorvaneProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static void restore (sorvane::SorvaneProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** The state of a project as it was written before the provenance travelled with it. */
    static juce::MemoryBlock withoutProvenance (const juce::MemoryBlock& block)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        EXPECT_NE (xml, nullptr);
        for (const auto* key : { "userPatch", "patchFile", "initPatch", "packLabel" })
        {
            EXPECT_TRUE (xml->hasAttribute (key)) << key;
            xml->removeAttribute (key);
        }
        return torvik::testing::makeStateBlock (xml->toString());
    }

    /** Opens an editor on a fresh processor restored from block and returns what its patch bar shows. */
    static juce::String barOfRestored (const juce::MemoryBlock& block, juce::NamedValueSet* provenance = nullptr)
    {
        EditorFixture reopened;
        restore (*reopened.processor, block);
        if (provenance != nullptr)
            *provenance = reopened.processor->provenance();
        auto& bar = reopened.open (1.0).patchList;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // a few ticks of the editor's timer
        return bar.getText();
    }
};

TEST_F (PatchBarRestore, AReopenedProjectNamesThePatchItWasSavedWith)
{
    // A user patch, and a pack holding one, beside the factory banks.
    setPlain ("gravity", 0.7f);
    const auto userFile = savePreset ("Nacre Horizon");
    const auto packFolder = sorvane::UserPatches::folder().getChildFile ("Dusk");
    ASSERT_TRUE (packFolder.createDirectory());
    const auto packFile = packFolder.getChildFile ("Ember Reach.torvikpreset");
    ASSERT_TRUE (userFile.copyFileTo (packFile));
    rescan();
    ASSERT_EQ (processor.library.packs.size(), 1u);

    struct Case
    {
        const char* what;
        std::function<void()> choose;
        juce::String bar, user, pack;
        bool init;
    };
    const auto factoryThree = sorvane::UserPatches::factoryProgramName (3);
    const std::vector<Case> cases {
        { "INIT after a factory patch", [&] { content.selectPatch (4); content.initPatch(); }, "INIT", "", "", true },
        { "a user patch", [&] { ASSERT_TRUE (processor.loadUserPatch (userFile)); }, "Nacre Horizon", "Nacre Horizon",
          "", false },
        { "a pack patch", [&] { ASSERT_TRUE (processor.loadUserPatch (packFile)); }, "Ember Reach", "Ember Reach",
          "Dusk", false },
        { "a factory patch", [&] { processor.setCurrentProgram (3); }, factoryThree, "", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.choose();
        content.refreshPatchLists();
        ASSERT_EQ (content.patchList.getText(), c.bar) << "the bar before the save";

        const auto project = saved (processor);
        juce::NamedValueSet restored;
        EXPECT_EQ (barOfRestored (project, &restored), c.bar);
        EXPECT_EQ (restored, processor.provenance());
        EXPECT_EQ (restored["user"].toString(), c.user);
        EXPECT_EQ (restored["pack"].toString(), c.pack);
        EXPECT_EQ ((bool) restored["init"], c.init);
    }

    // A project saved before the provenance travelled with it is named by its program, as it always was.
    content.initPatch();
    juce::NamedValueSet restored;
    EXPECT_EQ (barOfRestored (withoutProvenance (saved (processor)), &restored),
               sorvane::UserPatches::factoryProgramName ((unsigned int) processor.program));
    EXPECT_EQ (restored["user"].toString(), "");
    EXPECT_FALSE ((bool) restored["init"]);
}

TEST_F (PatchBarRestore, AUserPatchWhoseFileIsGoneIsStillNamed)
{
    const auto file = savePreset ("Far Shore");
    rescan();
    processor.setCurrentProgram (5);
    ASSERT_TRUE (processor.loadUserPatch (file));
    const auto project = saved (processor);

    // Opened on a machine without the file (or after it was deleted): the name stays, no factory name stands in,
    // and a patch that is not in the library cannot be starred.
    ASSERT_TRUE (file.deleteFile());
    processor.refreshLibrary();
    EditorFixture reopened;
    restore (*reopened.processor, project);
    auto& other = reopened.open (1.0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (other.patchList.getText(), "Far Shore");
    EXPECT_FALSE (other.starButton.isEnabled());

    // The grid lights none of its patches, not the factory program the project also carries; a step goes on from
    // that program.
    ASSERT_TRUE (other.patchGrid.currentId);
    const auto lit = other.patchGrid.currentId();
    for (const auto& item : other.patchGrid.items)
        EXPECT_NE (item.id, lit) << item.name;
    other.stepPatch (1);
    EXPECT_EQ (reopened.processor->getCurrentProgram(), 6);
    EXPECT_EQ (reopened.processor->getUserPatchName(), "");

    // A saved path that names no file of this system (another system's form, a relative name) is not kept as a
    // file; the name still is.
    auto xml = juce::AudioProcessor::getXmlFromBinary (project.getData(), (int) project.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto* path : { "C:\\Users\\me\\Far Shore.torvikpreset", "~/Far Shore.torvikpreset", "Far Shore" })
    {
        SCOPED_TRACE (path);
        xml->setAttribute ("patchFile", path);
        sorvane::SorvaneProcessor p;
        restore (p, torvik::testing::makeStateBlock (xml->toString()));
        EXPECT_EQ (p.patchFile, juce::File());
        EXPECT_EQ (p.getUserPatchName(), "Far Shore");
    }
}
} // namespace
} // namespace torvik::testing
