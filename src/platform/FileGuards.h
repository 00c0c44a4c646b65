#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** The outcome of reading a JSON file from outside: the parsed value, or a whole-sentence error text. */
struct JsonRead
{
    juce::var value;
    juce::String error;
};

/** The deepest nesting of objects and lists in a JSON text (strings and their escapes skipped), counted only up to
    limit + 1 so a hostile text costs one linear pass. Any thread. */
int jsonNestingDepth (const juce::String& text, int limit);

/** The deepest nesting of elements in an XML text (declarations, comments and quoted attribute values skipped),
    counted only up to limit + 1. A text with a processing instruction inside an element (see
    xmlHasInstructionInsideElement) counts as limit + 1, so every reader that checks the depth refuses it. Any
    thread. */
int xmlNestingDepth (const juce::String& text, int limit);

/** True when a processing instruction ("<?...?>") stands anywhere after the first element opens. The framework's
    XML parser never finishes on such an instruction followed by text inside an element, and no file this product
    writes holds one there. Any thread. */
bool xmlHasInstructionInsideElement (const juce::String& text);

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

/** Reads a JSON file of at most maxBytes bytes (checked before and while reading) whose objects and lists nest at
    most maxDepth deep, then parses it. The framework's parser recurses once per level, so deeper texts are refused
    before it sees them. Message thread (file access). */
JsonRead readJsonFile (const juce::File& file, juce::int64 maxBytes, int maxDepth);
} // namespace sorvane
