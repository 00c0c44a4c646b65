/*
 * Turns manifests into JSON objects and back, cleaning the text on the way in. Manifest::fromVar
 * sends each key through readManifestField, which checks the value's type, lets singleLine flatten
 * the text and then cuts it. toVar neither cleans nor cuts: it writes the members as they stand.
 */
#include "patches/Manifest.h"

#include <vector>

namespace mirrow::presets
{
namespace
{
bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}
} // namespace

juce::String singleLine (const juce::String& text)
{
    // Gathered first and made into a string once: appending to the framework's string measures it every time, and a
    // field of a pack from outside may run to megabytes.
    std::vector<juce::juce_wchar> kept;
    kept.reserve ((std::size_t) text.length() + 1);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Tested before isControl, which would drop these three; a CR LF pair gives two blanks.
        if (c == '\r' || c == '\n' || c == '\t')
            kept.push_back (' ');
        else if (! isControl (c))
            kept.push_back (c);
    }
    // The string is read from the UTF-32 pointer up to a zero, so even empty text needs this.
    kept.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (kept.data()));
}

juce::String readManifestField (const juce::var& object, const juce::String& key, int limit)
{
    if (! object.isObject() || object.isArray())
        return {};

    const auto value = object.getProperty (juce::Identifier (key), {});
    if (! (value.isString() || value.isInt() || value.isInt64() || value.isDouble()))
        return {};

    // The second trim is for a cut that lands after a blank: " Pad One" with limit 4 becomes "Pad
    // One", "Pad ", then "Pad". A limit below zero gives empty text.
    return singleLine (value.toString()).trim().substring (0, juce::jmax (0, limit)).trim();
}

Manifest Manifest::fromVar (const juce::var& pack)
{
    Manifest manifest;
    manifest.name = readManifestField (pack, "name", nameLimit);
    manifest.author = readManifestField (pack, "author", authorLimit);
    manifest.version = readManifestField (pack, "version", versionLimit);
    manifest.description = readManifestField (pack, "description", descriptionLimit);
    return manifest;
}

juce::var Manifest::toVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", name);
    if (author.isNotEmpty())
        object->setProperty ("author", author);
    if (version.isNotEmpty())
        object->setProperty ("version", version);
    if (description.isNotEmpty())
        object->setProperty ("description", description);
    return juce::var (object);
}
} // namespace mirrow::presets
