// Folders made level by level, as two threads of the instrument make them at once: the message thread writing into
// the product's folder while the file worker makes the presets folder inside it.

#include "platform/MakeFolder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace
{
using sorvane::platform::makeFolder;
using torvik::testing::freshScratchFolder;
} // namespace

TEST (MakeFolder, MakesEveryMissingLevelAndSaysWhyWhenALevelIsAFile)
{
    const auto scratch = freshScratchFolder ("torvik-make-folder");
    const auto deep = scratch.getChildFile ("a/b/c/d");
    EXPECT_EQ (makeFolder (deep), 0);
    EXPECT_TRUE (deep.isDirectory());
    EXPECT_EQ (makeFolder (deep), 0) << "a folder that is there is made";

    const auto file = scratch.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_EQ (makeFolder (file), ENOTDIR);
    EXPECT_EQ (makeFolder (file.getChildFile ("below")), ENOTDIR);
    EXPECT_TRUE (file.existsAsFile());
    scratch.deleteRecursively();
}

TEST (MakeFolder, TwoThreadsMakingTheSameLevelsAtOnceBothSucceed)
{
    // Each round, two threads make folders that share their missing levels, released together. The framework's
    // createDirectory failed for the one whose mkdir of a shared level came second, and the level below was never
    // made: a pack install failed with "No such file or directory" a few times in a hundred.
    const auto scratch = freshScratchFolder ("torvik-make-folder");
    int failures = 0;
    for (int round = 0; round < 300; ++round)
    {
        const auto home = scratch.getChildFile ("home" + juce::String (round));
        std::atomic<int> ready { 0 };
        int results[2] = { -1, -1 };
        const auto make = [&] (int which, juce::File folder)
        {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            results[which] = makeFolder (folder);
        };
        std::thread first (make, 0, home.getChildFile (".config/TORVIK/Presets"));
        std::thread second (make, 1, home.getChildFile (".config/TORVIK"));
        first.join();
        second.join();
        failures += (results[0] != 0) + (results[1] != 0);
        EXPECT_TRUE (home.getChildFile (".config/TORVIK/Presets").isDirectory()) << "round " << round;
    }
    EXPECT_EQ (failures, 0);
    scratch.deleteRecursively();
}
