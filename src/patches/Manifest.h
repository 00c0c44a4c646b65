#pragma once

#include <juce_core/juce_core.h>

namespace mirrow::presets
{
/** A pack's manifest: what the pack calls itself and who made it. Every member is a single line of text, cut to its
    limit (in characters) whenever it is read from JSON or from the export dialog. */
struct Manifest
{
    static constexpr int nameLimit = 64;
    static constexpr int authorLimit = 64;
    static constexpr int versionLimit = 16;
    static constexpr int descriptionLimit = 240;

    juce::String name, author, version, description;

    /** Reads the "pack" object of a pack file or of a folder's "pack.json"; missing keys give empty members. */
    static Manifest fromVar (const juce::var& pack);

    /** The "pack" object: "name" always, then "author", "version" and "description" when they are not empty. */
    juce::var toVar() const;
};

/** The text of object[key], cleaned to one line: line breaks and tabs become blanks, other control characters are
    dropped, the result is trimmed, cut to limit characters and trimmed again. Empty when object is not an object, has
    no such key, or the value is neither text nor a number. Any thread. */
juce::String readManifestField (const juce::var& object, const juce::String& key, int limit);

/** Text with line breaks and tabs turned into blanks and every other control character removed. Any thread. */
juce::String singleLine (const juce::String& text);
} // namespace mirrow::presets
