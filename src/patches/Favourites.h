#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace sorvane
{
/** The keys a favourites file holds: one per line (LF, CR LF or CR), each trimmed, empty lines dropped. Empty when
    the file is missing. Message thread. */
std::set<juce::String> readFavouritesFile (const juce::File& file);
} // namespace sorvane
