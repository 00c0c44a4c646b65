#include "platform/AppDataFolder.h"

#include "platform/FileGuards.h"

namespace sorvane::platform
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
/** The most bytes a list of the user's folders is read to: a real one is a few hundred. */
constexpr juce::int64 maximumUserDirsBytes = 64 * 1024;

/** The folder named by key in the list of the user's folders, or the fallback when the list names none that exists.
    Line by line as the framework does it: the first line, leading blanks skipped, that starts with the key and whose
    value (after the first "=", trimmed and unquoted, "$HOME" replaced by the home folder) is a folder. */
juce::File userDirsFolder (const char* key, const char* fallback)
{
    juce::String text;
    readSmallText (juce::File ("~/.config/user-dirs.dirs"), maximumUserDirsBytes, text);

    for (const auto& entry : juce::StringArray::fromLines (text))
    {
        const auto line = entry.trimStart();
        if (! line.startsWith (key))
            continue;
        const juce::File folder (line.replace ("$HOME", juce::File ("~").getFullPathName())
                                     .fromFirstOccurrenceOf ("=", false, false)
                                     .trim()
                                     .unquoted());
        if (folder.isDirectory())
            return folder;
    }
    return juce::File (fallback);
}
#endif
} // namespace

juce::File specialLocation (juce::File::SpecialLocationType type)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's keys and fallbacks, type by type.
    const struct
    {
        juce::File::SpecialLocationType type;
        const char* key;
        const char* fallback;
    } userDirs[] {
        { juce::File::userDocumentsDirectory, "XDG_DOCUMENTS_DIR", "~/Documents" },
        { juce::File::userMusicDirectory, "XDG_MUSIC_DIR", "~/Music" },
        { juce::File::userMoviesDirectory, "XDG_VIDEOS_DIR", "~/Videos" },
        { juce::File::userPicturesDirectory, "XDG_PICTURES_DIR", "~/Pictures" },
        { juce::File::userDesktopDirectory, "XDG_DESKTOP_DIR", "~/Desktop" },
        { juce::File::userApplicationDataDirectory, "XDG_CONFIG_HOME", "~/.config" },
    };
    for (const auto& dir : userDirs)
        if (dir.type == type)
            return userDirsFolder (dir.key, dir.fallback);
#endif
    return juce::File::getSpecialLocation (type);
}

juce::File productFolder()
{
    return specialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TORVIK");
}
} // namespace sorvane::platform
