#pragma once

#include "platform/JsonReader.h"

#include <juce_core/juce_core.h>

namespace sorvane
{
/** Why a file could not be read; none when it was. */
enum class ReadFault
{
    none,
    missing,    ///< nothing at the path, or a link that leads nowhere
    notAFile,   ///< a folder, a named pipe, a device, a socket
    unreadable, ///< permission refused, a loop of links, an error while reading
    tooLarge    ///< more bytes than the reader's limit
};

/** A whole sentence that says why a file could not be read ("The file could not be found."); empty for none. */
juce::String readFaultSentence (ReadFault fault);

/** Reads the bytes of a regular file of at most maxBytes bytes. The path is looked at before it is opened, so a named
    pipe, a device or a folder is refused without opening it; the file is opened without waiting and looked at once
    more, and no more than maxBytes + 1 bytes are ever taken from it, whatever its size says. Any thread. */
ReadFault readSmallFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

/** readSmallFile, then the bytes as text (see textFromBytes). */
ReadFault readSmallText (const juce::File& file, juce::int64 maxBytes, juce::String& text);

/** readSmallText as a flag: false when the file is missing, not a regular file, unreadable or too large. */
bool readSmallTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text);

/** Reads a JSON file of at most maxBytes bytes (checked before and while reading) and parses it with readJson, whose
    objects and lists may nest at most maxDepth deep. A file past maxBytes is refused as too large to be kindOfFile
    ("The file is too large to be a patch file."). Message thread (file access). */
JsonRead readJsonFile (const juce::File& file, juce::int64 maxBytes, int maxDepth, const juce::String& kindOfFile);
} // namespace sorvane
