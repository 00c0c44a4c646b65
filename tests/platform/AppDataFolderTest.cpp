// label: threads (the look-ups run on a watched thread of their own)

// The user's folders (the product's folder, Documents and Music behind the dialogs) are found where the framework finds
// them, while the list that names them, ~/.config/user-dirs.dirs, is read through the guard for outside files.

#include "platform/AppDataFolder.h"
#include "plugin/SorvaneProcessor.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace
{
using sorvane::platform::specialLocation;

/** The list of the user's folders in the tests' home. */
juce::File userDirsList()
{
    return juce::File ("~/.config/user-dirs.dirs");
}

class UserFolders : public ::testing::Test
{
protected:
    void SetUp() override { userDirsList().deleteRecursively(); }
    void TearDown() override
    {
        userDirsList().deleteRecursively();
        for (const auto* made : { "Docs Mine", "Tunes", "Elsewhere", "conf", "Desk" })
            home.getChildFile (made).deleteRecursively();
    }

    const juce::File home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
};

TEST_F (UserFolders, AreWhereTheFrameworkPutsThemWhateverTheListSays)
{
    for (const auto* made : { "Docs Mine", "Tunes", "Elsewhere/Videos", "conf", "Desk" })
        ASSERT_TRUE (home.getChildFile (made).createDirectory());
    const auto elsewhere = home.getChildFile ("Elsewhere/Videos").getFullPathName();

    const struct
    {
        const char* name;
        const char* text; ///< nullptr: no list at all
    } lists[] {
        { "no list", nullptr },
        { "an empty list", "" },
        { "the usual list", "# written by xdg-user-dirs-update\n"
                            "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                            "XDG_DOCUMENTS_DIR=\"$HOME/Docs Mine\"\n"
                            "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n"
                            "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n" },
        // Blanks before keys, CR LF and lone CR line ends, a key twice of which only the second names a folder, a
        // whole path without quotes and the application-data key.
        { "an untidy list", "   XDG_DOCUMENTS_DIR=\"$HOME/Not There\"\r\n"
                            "\tXDG_DOCUMENTS_DIR = \"$HOME/Docs Mine\" \r"
                            "XDG_VIDEOS_DIR=ELSEWHERE\n"
                            "XDG_CONFIG_HOME=\"$HOME/conf\"\n"
                            "XDG_MUSIC_DIRECTORY=\"$HOME/Tunes\"" },
    };
    const struct
    {
        const char* name;
        juce::File::SpecialLocationType type;
    } types[] {
        { "documents", juce::File::userDocumentsDirectory },
        { "music", juce::File::userMusicDirectory },
        { "videos", juce::File::userMoviesDirectory },
        { "pictures", juce::File::userPicturesDirectory },
        { "desktop", juce::File::userDesktopDirectory },
        { "application data", juce::File::userApplicationDataDirectory },
        { "home", juce::File::userHomeDirectory },
        { "temporary files", juce::File::tempDirectory },
    };

    for (const auto& list : lists)
    {
        SCOPED_TRACE (list.name);
        userDirsList().deleteRecursively();
        if (list.text != nullptr)
        {
            const auto text = juce::String (list.text).replace ("ELSEWHERE", elsewhere);
            // An empty text is written as a file of no bytes (the framework's own writer would remove the file).
            ASSERT_TRUE (userDirsList().create().wasOk());
            ASSERT_TRUE (text.isEmpty() || userDirsList().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        for (const auto& type : types)
        {
            SCOPED_TRACE (type.name);
            EXPECT_EQ (specialLocation (type.type), juce::File::getSpecialLocation (type.type));
        }
        EXPECT_EQ (sorvane::platform::productFolder(),
                   juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TORVIK"));
    }

    // The list was read, not passed over: the last one moved these folders away from their defaults.
    EXPECT_EQ (specialLocation (juce::File::userDocumentsDirectory), home.getChildFile ("Docs Mine"));
    EXPECT_EQ (specialLocation (juce::File::userMoviesDirectory), juce::File (elsewhere));
    EXPECT_EQ (sorvane::platform::productFolder(), home.getChildFile ("conf/TORVIK"));
}

TEST_F (UserFolders, AListThatIsNoOrdinaryFileOrIsHugeGivesTheDefaultFoldersWithoutHanging)
{
    using hostile::Hostile;
    const struct
    {
        const char* name;
        std::function<juce::String()> lookUp;
        juce::String expected;
    } lookUps[] {
        { "the product's folder", [] { return sorvane::platform::productFolder().getFullPathName(); },
          home.getChildFile (".config/TORVIK").getFullPathName() },
        { "documents", [] { return specialLocation (juce::File::userDocumentsDirectory).getFullPathName(); },
          home.getChildFile ("Documents").getFullPathName() },
        { "music", [] { return specialLocation (juce::File::userMusicDirectory).getFullPathName(); },
          home.getChildFile ("Music").getFullPathName() },
        { "a new instrument",
          []
          {
              const sorvane::SorvaneProcessor processor;
              return juce::String ("made");
          },
          "made" },
    };

    for (const auto kind : { Hostile::namedPipe, Hostile::zeroLink, Hostile::overLimit })
    {
        hostile::plant (userDirsList(), kind);
        for (const auto& lookUp : lookUps)
        {
            const auto what = juce::String (lookUp.name) + ", " + hostile::hostileName (kind);
            SCOPED_TRACE (what);
            EXPECT_EQ (hostile::readWatched (lookUp.lookUp, userDirsList(), what), lookUp.expected);
        }
    }
}
} // namespace
