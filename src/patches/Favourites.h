#pragma once

#include "platform/FileGuards.h"

#include <juce_core/juce_core.h>

#include <set>

namespace sorvane
{
/** The largest favourites file that is read: far more stars than there are patches to star. */
constexpr juce::int64 maxFavouritesBytes = 1 << 20;

/** What a favourites file holds, and why it could not be read when it could not. */
struct FavouritesRead
{
    std::set<juce::String> keys;
    ReadFault fault = ReadFault::none;
};

/** The keys a favourites file holds: one per line (LF, CR LF or CR), each trimmed, empty lines dropped. Only a regular
    file of at most maxFavouritesBytes is read; otherwise the keys are empty and fault says why (missing when there is
    no file). Message thread. */
FavouritesRead readFavourites (const juce::File& file);

/** The keys of readFavourites alone. */
std::set<juce::String> readFavouritesFile (const juce::File& file);
} // namespace sorvane
