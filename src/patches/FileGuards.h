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

/** Reads a text file of at most maxBytes bytes, checked before and while reading. False when the file is missing,
    unreadable or too large. Message thread (file access). */
bool readSmallTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text);

/** Reads a JSON file of at most maxBytes bytes (checked before and while reading) whose objects and lists nest at
    most maxDepth deep, then parses it. The framework's parser recurses once per level, so deeper texts are refused
    before it sees them. Message thread (file access). */
JsonRead readJsonFile (const juce::File& file, juce::int64 maxBytes, int maxDepth);
} // namespace sorvane
