/*
 * Plants awkward files on disk and checks what the guarded readers make of them: a ReadFault and
 * an emptied result, or the content within the limit. Text that is not UTF-8 must come out
 * converted. The last two tests go one level up, through UserPatches, where a file's effect is
 * seen in the parameters of a PatchTree. The planting uses POSIX calls, /dev/zero and /proc, so it
 * needs a Linux system.
 */
#include "platform/FileGuards.h"
#include "patches/UserPatches.h"
#include "support/PatchTree.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
namespace
{
juce::File scratch (const juce::String& name, const char* bytes)
{
    // Made once, on the first call; later calls add their files beside the earlier ones, so each
    // test needs file names of its own.
    static const auto folder = torvik::testing::freshScratchFolder ("torvik-guards");
    auto file = folder.getChildFile (name);
    file.replaceWithData (bytes, std::strlen (bytes));
    return file;
}

/** A fresh folder for the readSmallFile cases, emptied first. */
juce::File guardFolder()
{
    return torvik::testing::freshScratchFolder ("torvik-guards-kinds");
}

TEST (FileGuards, ReadSmallFileTakesOnlyRegularFilesWithinTheLimit)
{
    const auto folder = guardFolder();
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here, so
    // a reader that simply opened it would hang.
    ASSERT_EQ (::mkfifo (path ("pipe").c_str(), 0644), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero").c_str()), 0);
    // A link may name a target that does not exist yet, which lets the two point at each other.
    // Following them never reaches a file.
    ASSERT_EQ (::symlink (path ("loop-b").c_str(), path ("loop-a").c_str()), 0);
    ASSERT_EQ (::symlink (path ("loop-a").c_str(), path ("loop-b").c_str()), 0);
    ASSERT_EQ (::symlink (path ("nowhere").c_str(), path ("dangling").c_str()), 0);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("ten").replaceWithText ("0123456789", false, false));
    ASSERT_TRUE (folder.getChildFile ("empty").create());
    ASSERT_EQ (::truncate (path ("ten").c_str(), 10), 0);
    {
        // The inner block closes the stream before truncate sets the file's length.
        juce::FileOutputStream sparse (folder.getChildFile ("huge"));
        ASSERT_TRUE (sparse.openedOk());
    }
    // The cast comes before the shift because 4 << 30 does not fit a 32-bit int. Lengthening the
    // file this way leaves a hole, so the 4 GiB need not be written.
    ASSERT_EQ (::truncate (path ("huge").c_str(), (off_t) 4 << 30), 0);

    const struct
    {
        const char* what;
        juce::File file;
        // The limit is inclusive: ten bytes pass with 10 and are tooLarge with 9.
        juce::int64 limit;
        ReadFault fault;
        size_t bytes;
    } cases[] = {
        { "a named pipe", folder.getChildFile ("pipe"), 100, ReadFault::notAFile, 0 },
        { "a link to /dev/zero", folder.getChildFile ("zero"), 100, ReadFault::notAFile, 0 },
        { "a folder", folder.getChildFile ("sub"), 100, ReadFault::notAFile, 0 },
        { "a loop of links", folder.getChildFile ("loop-a"), 100, ReadFault::unreadable, 0 },
        { "a link to nothing", folder.getChildFile ("dangling"), 100, ReadFault::missing, 0 },
        { "nothing", folder.getChildFile ("nothing"), 100, ReadFault::missing, 0 },
        { "no path", juce::File(), 100, ReadFault::missing, 0 },
        { "a sparse file of 4 GiB", folder.getChildFile ("huge"), 1 << 20, ReadFault::tooLarge, 0 },
        { "one byte over the limit", folder.getChildFile ("ten"), 9, ReadFault::tooLarge, 0 },
        { "exactly the limit", folder.getChildFile ("ten"), 10, ReadFault::none, 10 },
        { "under the limit", folder.getChildFile ("ten"), 1000, ReadFault::none, 10 },
        { "empty", folder.getChildFile ("empty"), 0, ReadFault::none, 0 },
        // A regular file whose size says 0 while reading it yields more: only limit + 1 bytes are taken.
        { "a file that grows as it is read, over the limit", juce::File ("/proc/self/status"), 16, ReadFault::tooLarge,
          0 },
        { "a file that grows as it is read, within the limit", juce::File ("/proc/self/status"), 1 << 20,
          ReadFault::none, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts with five old bytes, so a refusal that left the block untouched would fail the
        // size check below.
        juce::MemoryBlock bytes ("stale", 5);
        EXPECT_EQ (readSmallFile (c.file, c.limit, bytes), c.fault);
        // The length of /proc/self/status is not known beforehand, so its successful read is
        // checked by content instead of size. The empty file also expects 0 bytes but has a limit
        // of 0, and it goes to the size check, as does the refused /proc read.
        if (c.fault == ReadFault::none && c.bytes == 0 && c.limit > 0 && c.file.getFullPathName().startsWith ("/proc"))
            EXPECT_TRUE (bytes.toString().contains ("Name:"));
        else
            EXPECT_EQ (bytes.getSize(), c.bytes);
    }

    juce::String text;
    EXPECT_EQ (readSmallText (folder.getChildFile ("ten"), 10, text), ReadFault::none);
    EXPECT_EQ (text, "0123456789");
    // The text still holds the ten digits from the read above, so finding it empty shows that a
    // refusal clears it.
    EXPECT_FALSE (readSmallTextFile (folder.getChildFile ("pipe"), 100, text));
    EXPECT_TRUE (text.isEmpty());
    folder.deleteRecursively();
}

TEST (FileGuards, BytesThatAreNotUtf8ReadAsWindows1252)
{
    // 0xE9 alone is no UTF-8 sequence; a string made from it as UTF-8 would lead reads past its end.
    const auto file = scratch ("latin.txt", "caf\xe9 \xff");
    juce::String text;
    ASSERT_TRUE (readSmallTextFile (file, 1024, text));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    // Byte E9 becomes U+00E9, written C3 A9, and FF becomes U+00FF, written C3 BF, so six bytes in
    // the file give eight here.
    EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xc3\xbf")));

    // Valid UTF-8 must not be converted again: C3 A9 taken as Windows-1252 would give two
    // characters instead of one.
    const auto utf8 = scratch ("utf8.txt", "caf\xc3\xa9");
    ASSERT_TRUE (readSmallTextFile (utf8, 1024, text));
    EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
}

TEST (FileGuards, APresetWithAnInstructionBeforeTextIsRefusedNotParsedForever)
{
    // The framework's parser loops without end on this; the preset reader must refuse it.
    torvik::testing::PatchTree tree;
    // The file sets gravity to 1.0 ahead of the misplaced instruction, so 0.25 surviving shows
    // that nothing was applied before the refusal.
    tree.parameters.getParameter ("gravity")->setValueNotifyingHost (0.25f);
    const auto file = scratch ("loop.torvikpreset",
                               "<?xml version=\"1.0\"?>\n<SORVANE name=\"x\">\n <PARAM id=\"gravity\" value=\"1.0\"/>\n"
                               " <?xml version=\"1.0\"?>\nR</SORVANE>\n");
    EXPECT_FALSE (UserPatches::loadPreset (file, tree.parameters));
    EXPECT_FLOAT_EQ (tree.value ("gravity"), 0.25f);
}

TEST (FileGuards, APatchFileInWindows1252StillImports)
{
    torvik::testing::PatchTree tree;
    // The E9 byte stands in the name, ahead of the parameters, so gravity arriving as 0.5 shows
    // that the JSON was read on past it.
    const auto file = scratch ("latin.json",
                               "{\"format\":\"sorvane-patch\",\"version\":1,\"name\":\"Caf\xe9\",\"parameters\":{\"gravity\":0.5}}");
    int count = -1;
    EXPECT_EQ (UserPatches::importFile (file, tree.parameters, count), 1);
    EXPECT_FLOAT_EQ (tree.value ("gravity"), 0.5f);
}
} // namespace
} // namespace sorvane
