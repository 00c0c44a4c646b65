#include "patches/Favourites.h"

#include "patches/UserPatches.h"

namespace sorvane
{
namespace
{
/** A key that holds a line break would come back from the file as two keys. */
bool isStorableKey (const juce::String& key)
{
    return key.isNotEmpty() && ! key.containsAnyOf ("\r\n");
}
} // namespace

std::set<juce::String> readFavouritesFile (const juce::File& file)
{
    std::set<juce::String> keys;
    if (! file.existsAsFile())
        return keys;

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
        if (const auto key = line.trim(); key.isNotEmpty())
            keys.insert (key);
    return keys;
}

juce::File UserPatches::favouritesFile()
{
    return folder().getChildFile ("favourites.txt");
}

std::set<juce::String>& UserPatches::favourites()
{
    static std::set<juce::String> keys = readFavouritesFile (favouritesFile());
    return keys;
}

bool UserPatches::isStarred (const juce::String& key)
{
    return key.isNotEmpty() && favourites().count (key) > 0;
}

void UserPatches::toggleStar (const juce::String& key)
{
    if (! isStorableKey (key))
        return;

    auto& keys = favourites();
    if (! keys.erase (key))
        keys.insert (key);
    saveFavourites();
}

void UserPatches::saveFavourites()
{
    juce::StringArray lines;
    for (const auto& key : favourites())
        lines.add (key);

    const auto file = favouritesFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText (lines.joinIntoString ("\n"), false, false, "\r\n");
}
} // namespace sorvane
