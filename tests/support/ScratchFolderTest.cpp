#include "support/ScratchFolder.h"
#include "support/TakeFixtures.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
namespace
{
// A test folder left read-only or closed stops an ordinary user, unlike root, from removing what is in it; a link in
// it leads out of it, to files that are not the test's to remove.
TEST (ScratchFolder, RemovalOpensWhatATestClosedAndNeverFollowsALink)
{
    const auto outside = torvik::testing::freshScratchFolder ("torvik-scratch-outside");
    const auto kept = outside.getChildFile ("kept.txt");
    ASSERT_TRUE (kept.replaceWithText ("not the test's"));

    const auto tree = torvik::testing::freshScratchFolder ("torvik-scratch-tree");
    const auto readOnly = tree.getChildFile ("read-only");
    const auto closed = tree.getChildFile ("closed");
    ASSERT_TRUE (readOnly.createDirectory() && readOnly.getChildFile ("a.txt").replaceWithText ("a"));
    ASSERT_TRUE (closed.getChildFile ("deeper").createDirectory()
                 && closed.getChildFile ("deeper").getChildFile ("b.txt").replaceWithText ("b"));
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), tree.getChildFile ("to-folder").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (kept.getFullPathName().toRawUTF8(), tree.getChildFile ("to-file").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);
    ASSERT_EQ (::chmod (closed.getFullPathName().toRawUTF8(), 0), 0);

    torvik::testing::removeEverything (tree.getFullPathName().toStdString());

    EXPECT_FALSE (tree.exists());
    EXPECT_EQ (kept.loadFileAsString(), "not the test's");
    EXPECT_TRUE (outside.isDirectory());
}

// Run in a child of its own by the test below: makes scratch folders of both kinds, hands their paths back, and fails.
TEST (ScratchFolderChild, DISABLED_MakesItsFoldersAndFails)
{
    const auto scratch = torvik::testing::freshScratchFolder ("torvik-scratch-child");
    const auto readOnly = scratch.getChildFile ("read-only");
    ASSERT_TRUE (readOnly.createDirectory() && readOnly.getChildFile ("a.txt").replaceWithText ("a"));
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);
    const auto take = torvik::testing::makeScratchFolder ("scratch-child");
    ASSERT_TRUE (take.getChildFile ("take.wav").replaceWithText ("not a take"));
    torvik::testing::reportToParent (scratch.getFullPathName() + "\n" + take.getParentDirectory().getFullPathName());
    ADD_FAILURE() << "failed on purpose";
}

TEST (ScratchFolder, GoesWithAllItHoldsWhenItsTestProgramEndsEvenAfterAFailure)
{
    const auto outcome = torvik::testing::runTestInChild ({ "ScratchFolderChild.DISABLED_MakesItsFoldersAndFails" });
    ASSERT_TRUE (outcome.ran) << outcome.failure;
    EXPECT_FALSE (outcome.passed);
    EXPECT_EQ (outcome.exitCode, 1) << outcome.failure;
    EXPECT_NE (outcome.output.find ("failed on purpose"), std::string::npos) << outcome.output;

    const auto folders = juce::StringArray::fromLines (juce::String::fromUTF8 (outcome.report.c_str()));
    ASSERT_EQ (folders.size(), 2) << outcome.report;
    for (const auto& folder : folders)
    {
        EXPECT_TRUE (folder.startsWith (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()))
            << folder;
        EXPECT_FALSE (juce::File (folder).exists()) << folder;
    }
}
} // namespace
} // namespace sorvane
