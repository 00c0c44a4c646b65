/*
 * Tests the settings that are each kept in a short text file, from both sides: raw text put on
 * disk is read back through the getters, and what the setters write is compared with the raw bytes
 * of the file. The tests work on the same product folder, so each one makes a ScopedCleanSettings
 * before it touches a file and keeps it until it returns. A failed write shows up as an unchanged
 * file or a false result, not as an exception.
 */
#include "platform/Settings.h"

#include "platform/AppDataFolder.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

namespace sorvane::settings
{
namespace
{
// The block stays empty when the file cannot be loaded, so a size of zero does not prove that the
// file is there.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Decodes the bytes as UTF-8 and leaves the line ends alone, so a CR LF on disk stays visible to
// the comparison.
juce::String rawText (const juce::File& file)
{
    return bytesOf (file).toString();
}

struct HintsCase
{
    const char* what;
    const char* text; // null: no file
    bool on;
};

TEST (Settings, HintsAreOnUnlessTheFileSaysExactlyOff)
{
    torvik::testing::ScopedCleanSettings clean;

    const HintsCase cases[] = {
        { "no file", nullptr, true },
        { "off", "off", false },
        { "off and a line end", "off\r\n", false },
        { "off between blanks", "  off \t\n", false },
        { "a capital O", "Off", true },
        { "off and another word", "off please", true },
        { "on", "on", true },
        { "empty", "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Takes away the file of the row before, so that a null text means no file wherever its
        // row stands in the table.
        torvik::testing::clearSettingFiles();
        if (c.text != nullptr)
            torvik::testing::writeSettingFile ("hints.txt", c.text);
        EXPECT_EQ (hintsOn(), c.on);
    }
}

TEST (Settings, AFolderInPlaceOfAFileCountsAsNoFile)
{
    torvik::testing::ScopedCleanSettings clean;

    ASSERT_TRUE (controllerFile().createDirectory());
    ASSERT_TRUE (hintsFile().createDirectory());
    EXPECT_TRUE (defaultControllerProfile().isEmpty());
    EXPECT_TRUE (hintsOn());

    // Writing over a folder fails quietly and leaves the folder alone.
    setDefaultControllerProfile ("Generic");
    EXPECT_TRUE (controllerFile().isDirectory());
    // The call above shows no result, so the same write is tried through the function that reports
    // the refusal.
    EXPECT_FALSE (replaceWithText (controllerFile(), "Generic"));
}

TEST (Settings, WritingCreatesTheProductFolderAndWritesExactBytes)
{
    torvik::testing::ScopedCleanSettings clean;
    // The clean settings may still have a folder; without it the setter has to make the folder as
    // well as the file.
    platform::productFolder().deleteRecursively();
    ASSERT_FALSE (platform::productFolder().exists());

    setHintsOn (false);
    ASSERT_TRUE (hintsFile().existsAsFile());
    EXPECT_EQ (rawText (hintsFile()), "off");
    EXPECT_FALSE (hintsOn());

    setHintsOn (true);
    EXPECT_EQ (rawText (hintsFile()), "on");
    EXPECT_TRUE (hintsOn());
}

TEST (Settings, ControllerProfileNameRoundTrips)
{
    torvik::testing::ScopedCleanSettings clean;
    EXPECT_TRUE (defaultControllerProfile().isEmpty());

    setDefaultControllerProfile ("DeepMind 6 / 12");
    EXPECT_EQ (rawText (controllerFile()), "DeepMind 6 / 12");
    EXPECT_EQ (defaultControllerProfile(), "DeepMind 6 / 12");

    torvik::testing::writeSettingFile ("controller.txt", "  Hydrasynth \r\n");
    EXPECT_EQ (defaultControllerProfile(), "Hydrasynth");

    // An empty name empties the file rather than deleting it, and it reads back the same as no
    // file.
    setDefaultControllerProfile ({});
    EXPECT_TRUE (controllerFile().existsAsFile());
    EXPECT_EQ (bytesOf (controllerFile()).getSize(), (size_t) 0);
    EXPECT_TRUE (defaultControllerProfile().isEmpty());
}

TEST (Settings, SkinNameRoundTrips)
{
    torvik::testing::ScopedCleanSettings clean;
    EXPECT_TRUE (savedSkinName().isEmpty());

    saveSkinName ("BONE");
    EXPECT_EQ (skinFile().getFileName(), "skin.txt");
    EXPECT_EQ (skinFile().getParentDirectory(), platform::productFolder());
    EXPECT_EQ (rawText (skinFile()), "BONE");
    EXPECT_EQ (savedSkinName(), "BONE");
}

TEST (Settings, TextIsWrittenWholeWithCrLfAndNoLeftovers)
{
    torvik::testing::ScopedCleanSettings clean;
    const auto folder = platform::productFolder().getChildFile ("nested/deeper");
    // Removes "nested" too, so that two levels of folder are missing when the text is written.
    folder.getParentDirectory().deleteRecursively();
    const auto file = folder.getChildFile ("lines.txt");

    ASSERT_TRUE (replaceWithText (file, juce::String::fromUTF8 ("first\nsecond\r\nthird \xc3\xb8")));
    EXPECT_EQ (rawText (file), juce::String::fromUTF8 ("first\r\nsecond\r\nthird \xc3\xb8"));
    EXPECT_EQ (bytesOf (file)[0], 'f'); // no byte-order mark

    // A shorter text replaces the whole file, and no temporary file stays beside it.
    ASSERT_TRUE (replaceWithText (file, "x"));
    EXPECT_EQ (rawText (file), "x");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    // Counts hidden files as well, which the count above leaves out, so a temporary file whose
    // name starts with a dot would be found.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    folder.getParentDirectory().deleteRecursively();
}
} // namespace
} // namespace sorvane::settings
