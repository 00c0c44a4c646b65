#include "patches/Favourites.h"

#include "patches/UserPatches.h"
#include "platform/SafeWrite.h"

namespace sorvane
{
namespace
{
/** The starred keys, how reading the file went, and whether a failed read has been told. */
struct Store
{
    std::set<juce::String> keys;
    ReadFault fault = ReadFault::none;
    bool told = false;
};

bool failed (ReadFault fault)
{
    return fault != ReadFault::none && fault != ReadFault::missing;
}

Store& store()
{
    static Store stored = []
    {
        auto read = readFavourites (UserPatches::favouritesFile());
        return Store { std::move (read.keys), read.fault };
    }();
    return stored;
}

/** A file that exists but could not be read holds stars the set does not: writing the set would lose them. */
bool loadFailed()
{
    return failed (store().fault);
}
} // namespace

FavouritesRead readFavourites (const juce::File& file)
{
    FavouritesRead read;
    juce::String text;
    read.fault = readSmallText (file, maxFavouritesBytes, text);
    if (read.fault != ReadFault::none)
        return read;

    juce::StringArray lines;
    lines.addLines (text);
    for (const auto& line : lines)
        if (const auto key = line.trim(); key.isNotEmpty())
            read.keys.insert (key);
    return read;
}

std::set<juce::String> readFavouritesFile (const juce::File& file)
{
    return readFavourites (file).keys;
}

juce::File UserPatches::favouritesFile()
{
    return folder().getChildFile ("favourites.txt");
}

std::set<juce::String>& UserPatches::favourites()
{
    return store().keys;
}

void UserPatches::reloadFavourites()
{
    auto read = readFavourites (favouritesFile());
    // A file that still cannot be read has been told of already; one that failed after a good read has not.
    const auto told = store().told && failed (read.fault);
    store() = Store { std::move (read.keys), read.fault, told };
}

juce::String UserPatches::takeFavouritesFault()
{
    if (! loadFailed() || store().told)
        return {};

    // Mended since, it is taken quietly: nothing is said of a file that reads now.
    reloadFavourites();
    auto& stored = store();
    if (! failed (stored.fault))
        return {};

    stored.told = true;
    return "Your stars could not be read from favourites.txt, so none are shown. " + readFaultSentence (stored.fault);
}

bool UserPatches::isStarred (const juce::String& key)
{
    return key.isNotEmpty() && favourites().count (key) > 0;
}

juce::String UserPatches::toggleStar (const juce::String& key)
{
    if (key.isEmpty())
        return "There is no patch here to star.";
    // A key that holds a line break would come back from the file as two keys.
    if (key.containsAnyOf ("\r\n"))
        return "This patch cannot be starred: its name holds a line break.";

    // The file may have been mended or removed since it could not be read: it is read again rather than refused
    // for the life of the process.
    if (loadFailed())
        reloadFavourites();

    auto& keys = favourites();
    const bool wasStarred = keys.erase (key) > 0;
    if (! wasStarred)
        keys.insert (key);

    const auto error = saveFavourites();
    if (error.isNotEmpty())
    {
        // The stars shown are the stars kept.
        if (wasStarred)
            keys.insert (key);
        else
            keys.erase (key);
    }
    return error;
}

juce::String UserPatches::saveFavourites()
{
    const juce::String whatFailed ("Your stars were not saved");
    if (loadFailed())
        return notWrittenSentence (whatFailed, "favourites.txt could not be read, so it was left as it was.");

    juce::StringArray lines;
    for (const auto& key : favourites())
        lines.add (key);

    if (const auto error = writeTextSafely (favouritesFile(), lines.joinIntoString ("\n")); error.isNotEmpty())
        return notWrittenSentence (whatFailed, error);
    return {};
}
} // namespace sorvane
