#include "platform/SafeWrite.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
namespace
{
class SafeWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = torvik::testing::freshScratchFolder ("safe-write-test");
        ASSERT_TRUE (folder.isDirectory());
        // A child that gives up root must still reach the folder.
        ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** A file with known old bytes. */
    juce::File existing (const juce::String& name, const std::string& bytes)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    /** Only the target (and other files the test made) in the folder: no temporary file left behind. */
    int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }

    juce::File folder;
};

const std::string oldBytes = "old and good\r\n";

TEST_F (SafeWrite, ReplacesAFileWithExactlyTheBytesAndLeavesNothingBeside)
{
    const auto file = existing ("a.bin", oldBytes);
    const std::string fresh ("new\0bytes", 9);
    EXPECT_EQ (writeFileSafely (file, fresh.data(), fresh.size()), "");
    EXPECT_EQ (torvik::testing::fileBytes (file), fresh);
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (SafeWrite, MakesMissingFoldersAndKeepsAReplacedFilesPermissions)
{
    const auto deep = folder.getChildFile ("one/two/new.txt");
    EXPECT_EQ (writeTextSafely (deep, "x"), "");
    EXPECT_EQ (torvik::testing::fileBytes (deep), "x");

    const auto file = existing ("private.txt", oldBytes);
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);
    EXPECT_EQ (writeTextSafely (file, "y"), "");
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

TEST_F (SafeWrite, TextIsUtf8WithCrLfLineEnds)
{
    const auto file = folder.getChildFile ("t.txt");
    EXPECT_EQ (writeTextSafely (file, juce::String::fromUTF8 ("a\nb\r\nc \xc3\xb8")), "");
    EXPECT_EQ (torvik::testing::fileBytes (file), "a\r\nb\r\nc \xc3\xb8");
}

TEST_F (SafeWrite, AMultiMegabyteTextKeepsEveryLineEnd)
{
    // Lines ended every way a text may end them, and a character of every UTF-8 length, over several megabytes:
    // every LF becomes CR LF, a CR LF stays one, a CR alone stays alone.
    const std::pair<const char*, const char*> ends[] = { { "\n", "\r\n" }, { "\r\n", "\r\n" }, { "\r", "\r" },
                                                         { "", "" },        { "\n\n", "\r\n\r\n" }, { "\r\r\n", "\r\r\n" } };
    std::string text, expected;
    for (int line = 0; text.size() < (4u << 20); ++line)
    {
        const std::string words = "line " + std::to_string (line) + " caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x91";
        const auto& [end, written] = ends[(size_t) line % std::size (ends)];
        text += words + end;
        expected += words + written;
    }
    text += "end\n";
    expected += "end\r\n";

    const auto file = folder.getChildFile ("long.txt");
    EXPECT_EQ (writeTextSafely (file, juce::String::fromUTF8 (text.data(), (int) text.size())), "");
    const auto written = torvik::testing::fileBytes (file);
    const auto differ = std::mismatch (written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_TRUE (written == expected) << "they differ at byte " << (differ.first - written.begin()) << " of "
                                      << expected.size();
}

TEST_F (SafeWrite, ALinkIsWrittenThroughAndStaysALink)
{
    const auto real = existing ("real.txt", oldBytes);
    const auto link = folder.getChildFile ("link.txt");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    EXPECT_EQ (writeTextSafely (link, "through"), "");
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (torvik::testing::fileBytes (real), "through");
}

TEST_F (SafeWrite, AFolderInTheWayIsRefusedInASentence)
{
    const auto target = folder.getChildFile ("taken");
    ASSERT_TRUE (target.createDirectory());
    const auto why = writeTextSafely (target, "x");
    EXPECT_EQ (why, "Something that is not an ordinary file is in the way.");
    EXPECT_TRUE (target.isDirectory());
}

TEST_F (SafeWrite, FailedWritesLeaveTheOldFileByteForByteAndSayWhy)
{
    struct Case
    {
        const char* name;
        torvik::testing::ChildLimits limits;
        bool readOnlyFolder;
        const char* expected;
    };
    const std::string big (64 * 1024, 'n');
    const Case cases[] {
        // A limit below the size, with the signal that a write past it raises ignored: the write is refused before
        // it starts rather than cut part-way.
        { "short write", { 1000, false }, false, "The file would be larger than the system allows." },
        // Not one byte may be written.
        { "failed write", { 0, false }, false, "The file would be larger than the system allows." },
        // The signal at its default, as in a host that never touched it: a write past the limit would end the
        // process, so it must never be tried.
        { "past the limit, the signal not ignored", { 1000, false, false }, false,
          "The file would be larger than the system allows." },
        { "read-only folder", { std::nullopt, true }, true, "The folder may not be written to." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = existing ("kept.bin", oldBytes);
        std::optional<torvik::testing::ScopedMode> readOnly;
        if (c.readOnlyFolder)
            readOnly.emplace (folder, 0555);

        const auto outcome = torvik::testing::runInChild (c.limits, [&] { return writeFileSafely (file, big.data(), big.size()); });
        readOnly.reset();

        ASSERT_TRUE (outcome.finished) << outcome.failure;
        EXPECT_EQ (outcome.text, c.expected);
        EXPECT_EQ (torvik::testing::fileBytes (file), oldBytes);
        EXPECT_EQ (filesInFolder(), 1);
    }
}

TEST_F (SafeWrite, AFileAsLargeAsTheSizeLimitIsWritten)
{
    const auto file = existing ("full.bin", oldBytes);
    const std::string fresh (1000, 'f');
    const auto outcome = torvik::testing::runInChild ({ 1000, false, false },
                                           [&] { return writeFileSafely (file, fresh.data(), fresh.size()); });
    ASSERT_TRUE (outcome.finished) << outcome.failure;
    EXPECT_EQ (outcome.text, "");
    EXPECT_EQ (torvik::testing::fileBytes (file), fresh);
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (SafeWrite, ALinkToAFileNotYetMadeIsWrittenThroughOrRefusedButNeverReplaced)
{
    const auto made = folder.getChildFile ("made");
    ASSERT_TRUE (made.createDirectory());
    const auto link = folder.getChildFile ("link.txt");

    const struct
    {
        const char* name;
        /** What the link names (relative to the folder the link stands in, or whole). */
        juce::String named;
        /** A second link the first one names, and what that one names; none when empty. */
        juce::String secondLink, secondNamed;
        /** The file the bytes should reach; none for a refusal. */
        juce::File reached;
        const char* refusal;
    } cases[] {
        { "a whole path", made.getChildFile ("later.txt").getFullPathName(), {}, {}, made.getChildFile ("later.txt"),
          "" },
        { "a relative path", "made/relative.txt", {}, {}, made.getChildFile ("relative.txt"), "" },
        { "through a second link", "second.txt", "second.txt", "made/chained.txt", made.getChildFile ("chained.txt"),
          "" },
        { "into a folder that is not there", "gone/later.txt", {}, {}, {},
          "The file is a link into a folder that does not exist." },
        { "round in a circle", "second.txt", "second.txt", "link.txt", {},
          "The file is a link that leads round in a circle." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (::symlink (c.named.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        const auto second = folder.getChildFile (c.secondLink);
        if (c.secondLink.isNotEmpty())
            ASSERT_EQ (::symlink (c.secondNamed.toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);

        EXPECT_EQ (writeTextSafely (link, "through"), c.refusal);

        // The link is still a link naming what it named.
        char named[PATH_MAX] {};
        const auto length = ::readlink (link.getFullPathName().toRawUTF8(), named, sizeof (named));
        ASSERT_GT (length, 0) << "the link was replaced";
        EXPECT_EQ (juce::String (named, (size_t) length), c.named);
        if (c.reached != juce::File())
            EXPECT_EQ (torvik::testing::fileBytes (c.reached), "through");
        else
            EXPECT_FALSE (folder.getChildFile ("gone").exists());
        // Nothing but the links, the folder and what the write reached.
        EXPECT_EQ (filesInFolder(), 2 + (c.secondLink.isNotEmpty() ? 1 : 0));
        EXPECT_EQ (made.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"),
                   c.reached != juce::File() ? 1 : 0);

        ::unlink (link.getFullPathName().toRawUTF8());
        if (c.secondLink.isNotEmpty())
            ::unlink (second.getFullPathName().toRawUTF8());
        made.deleteRecursively();
        made.createDirectory();
    }
}

TEST_F (SafeWrite, TheLongestNameTheSystemTakesIsWrittenAndALongerOneRefused)
{
    const auto nameLimit = (int) ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    ASSERT_GT (nameLimit, 8);

    const auto longest = folder.getChildFile (juce::String::repeatedString ("a", nameLimit - 4) + ".txt");
    EXPECT_EQ (writeTextSafely (longest, "long"), "");
    EXPECT_EQ (torvik::testing::fileBytes (longest), "long");
    EXPECT_EQ (filesInFolder(), 1);

    const auto tooLong = folder.getChildFile (juce::String::repeatedString ("b", nameLimit - 3) + ".txt");
    EXPECT_EQ (writeTextSafely (tooLong, "long"), "The file's name is too long for the system.");
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (SafeWrite, NotWrittenSentencesJoinWhatAndWhy)
{
    EXPECT_EQ (notWrittenSentence ("The patch could not be saved", "The disk is full."),
               "The patch could not be saved: the disk is full.");
    EXPECT_EQ (notWrittenSentence ("The patch could not be saved", ""), "The patch could not be saved.");
}
} // namespace
} // namespace sorvane
