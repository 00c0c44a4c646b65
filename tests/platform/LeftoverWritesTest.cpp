// What a write cut off halfway leaves (its hidden file) is swept later, but only when it is the safe write's own and
// its writer is gone: another running instrument's file, anything else of a like name and anything a link names stay.

#include "platform/LeftoverWrites.h"
#include "platform/SafeWrite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <cstdint>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace
{
using sorvane::platform::hiddenWriteName;
using sorvane::platform::processStartTime;

/** The hidden name a writer of this id and start would give, with a fixed tag. */
juce::String hiddenNameOf (pid_t id, std::uint64_t start, const char* tag = "0badf00d")
{
    return ".saving-" + juce::String::toHexString ((juce::int64)id).paddedLeft ('0', 8) + "-" +
           juce::String::toHexString ((juce::int64)start).paddedLeft ('0', 16) + "-" + tag;
}

/** A process that runs until the fixture ends, and the id of one that has ended. */
class Leftovers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        running = ::fork();
        if (running == 0)
        {
            ::pause();
            ::_exit (0);
        }
        ASSERT_GT (running, 0);
        ASSERT_TRUE (waitForStart (running));

        gone = ::fork();
        if (gone == 0)
            ::_exit (0);
        ASSERT_GT (gone, 0);
        ::waitpid (gone, nullptr, 0);
    }

    void TearDown() override
    {
        if (running > 0)
        {
            ::kill (running, SIGKILL);
            ::waitpid (running, nullptr, 0);
        }
        folder.deleteRecursively();
        outside.deleteFile();
    }

    static bool waitForStart (pid_t id)
    {
        for (int i = 0; i < 1000; ++i)
        {
            if (processStartTime (id).has_value())
                return true;
            ::usleep (1000);
        }
        return false;
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    void make (const juce::String& name, const char* text = "half a patch") const
    {
        ASSERT_TRUE (file (name).replaceWithText (text));
    }

    /** Sets a file's modification time to that many seconds ago. */
    void age (const juce::String& name, int seconds) const
    {
        const auto when = std::time (nullptr) - seconds;
        const utimbuf times{when, when};
        ASSERT_EQ (::utime (file (name).getFullPathName().toRawUTF8(), &times), 0);
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("torvik-leftovers-" + juce::String (::getpid()));
    const juce::File outside = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("torvik-leftover-target-" + juce::String (::getpid()));
    pid_t running = -1, gone = -1;
};

TEST_F (Leftovers, OnlyTheSafeWritesOwnFilesWhoseWriterIsGoneAreSwept)
{
    const auto runningStart = processStartTime (running).value();
    const auto ownStart = processStartTime (::getpid()).value();
    const auto fresh = hiddenWriteName (juce::Random::getSystemRandom());
    ASSERT_TRUE (outside.replaceWithText ("the user's own file"));

    const struct
    {
        const char* what;
        juce::String name;
        std::function<void (const juce::File&)> plant; ///< none: an ordinary file of a few bytes
        bool swept;
    } table[]{
        {"ours, its writer ended", hiddenNameOf (gone, runningStart), {}, true},
        {"ours, its writer's id now another process's", hiddenNameOf (running, runningStart + 1), {}, true},
        {"ours, an earlier process with this one's id", hiddenNameOf (::getpid(), ownStart + 1), {}, true},
        {"ours, its writer still running", hiddenNameOf (running, runningStart), {}, false},
        {"ours, written by this process", hiddenNameOf (::getpid(), ownStart), {}, false},
        {"ours, its writer's start unknown and its id running", hiddenNameOf (running, 0), {}, false},
        {"ours, its writer's start unknown and its id gone", hiddenNameOf (gone, 0), {}, true},
        {"ours, just named by this process", fresh, {}, false},
        {"the older name, untouched for two hours", ".saving-00c0ffee0123",
         [this] (const juce::File& f)
         {
             make (f.getFileName());
             age (f.getFileName(), 2 * 60 * 60);
         },
         true},
        {"the older name, written a minute ago", ".saving-00c0ffee0456",
         [this] (const juce::File& f)
         {
             make (f.getFileName());
             age (f.getFileName(), 60);
         },
         false},
        // Not ours: names like ours that are not exactly of the pattern, and things that are not ordinary files.
        {"a name with a longer tag", hiddenNameOf (gone, runningStart, "0badf00d0"), {}, false},
        {"capital hex digits", hiddenNameOf (gone, runningStart, "0BADF00D"), {}, false},
        {"an extension after the pattern", hiddenNameOf (gone, runningStart) + ".json", {}, false},
        {"no dot", hiddenNameOf (gone, runningStart).substring (1), {}, false},
        {"the user's file", "My .saving-patch.json", {}, false},
        {"a word after the prefix", ".saving-throw", {}, false},
        {"the older name with a longer tag, two hours old", ".saving-00c0ffee0123a",
         [this] (const juce::File& f)
         {
             make (f.getFileName());
             age (f.getFileName(), 2 * 60 * 60);
         },
         false},
        {"a folder of our name", hiddenNameOf (gone, runningStart, "00000001"),
         [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, false},
        {"a named pipe of our name", hiddenNameOf (gone, runningStart, "00000002"),
         [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); }, false},
        {"a link of our name to a file outside", hiddenNameOf (gone, runningStart, "00000003"),
         [this] (const juce::File& f)
         { ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0); },
         false},
    };

    int expectedSwept = 0;
    for (const auto& entry : table)
    {
        SCOPED_TRACE (entry.what);
        if (entry.plant)
            entry.plant (file (entry.name));
        else
            make (entry.name);
        expectedSwept += entry.swept ? 1 : 0;
    }

    EXPECT_EQ (sorvane::platform::sweepLeftoverWrites (folder), expectedSwept);
    for (const auto& entry : table)
    {
        SCOPED_TRACE (entry.what);
        struct stat info
        {
        };
        const bool there = ::lstat (file (entry.name).getFullPathName().toRawUTF8(), &info) == 0;
        EXPECT_EQ (there, !entry.swept);
    }
    // The link's file is the user's, and stays as it was.
    EXPECT_EQ (outside.loadFileAsString(), "the user's own file");

    // Nothing is left to sweep the second time.
    EXPECT_EQ (sorvane::platform::sweepLeftoverWrites (folder), 0);
}

TEST_F (Leftovers, AWriteSweepsItsOwnFolderSoAnExportFolderIsCleanedByTheNextExportThere)
{
    const auto runningStart = processStartTime (running).value();
    make (hiddenNameOf (gone, runningStart));
    make (hiddenNameOf (running, runningStart));
    make ("notes.txt");

    EXPECT_EQ (sorvane::writeTextSafely (file ("Pack.json"), "{}"), "");

    EXPECT_FALSE (file (hiddenNameOf (gone, runningStart)).exists());
    EXPECT_TRUE (file (hiddenNameOf (running, runningStart)).existsAsFile());
    EXPECT_TRUE (file ("notes.txt").existsAsFile());
    EXPECT_EQ (file ("Pack.json").loadFileAsString(), "{}");
}

// The start is the process's own (field 22 of /proc/<id>/stat, in clock ticks since boot): a later process has a later
// one, and none reads as 0, which a field read one place off (always 0 there) would give.
TEST (LeftoverName, AProcessStartedLaterHasALaterStart)
{
    const auto own = processStartTime (::getpid());
    ASSERT_TRUE (own.has_value());
    EXPECT_GT (*own, 0u);

    // Clock ticks are a hundredth of a second or less.
    ::usleep (50 * 1000);
    const auto child = ::fork();
    if (child == 0)
    {
        ::pause();
        ::_exit (0);
    }
    ASSERT_GT (child, 0);
    std::optional<std::uint64_t> childStart;
    for (int i = 0; i < 1000 && !childStart.has_value(); ++i, ::usleep (1000))
        childStart = processStartTime (child);
    ::kill (child, SIGKILL);
    ::waitpid (child, nullptr, 0);
    ASSERT_TRUE (childStart.has_value());
    EXPECT_GT (*childStart, *own);
    EXPECT_FALSE (processStartTime (child).has_value());
}

TEST (LeftoverName, NamesItsWriterInAFixedLengthThatASweepKeepsWhileTheWriterRuns)
{
    auto& random = juce::Random::getSystemRandom();
    const auto name = hiddenWriteName (random);
    EXPECT_EQ (name.length(), 42);
    EXPECT_EQ (
        name, hiddenNameOf (::getpid(), processStartTime (::getpid()).value(), name.getLastCharacters (8).toRawUTF8()));
    EXPECT_NE (hiddenWriteName (random), hiddenWriteName (random));
    EXPECT_EQ (sorvane::platform::judgeLeftover (name, true, std::time (nullptr), std::time (nullptr)),
               sorvane::platform::Leftover::live);
}
} // namespace
