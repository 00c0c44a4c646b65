/*
 * Builds the object a pack file holds and reads such files back. readPack checks in order, from
 * file size and nesting through format and product to the patch list, and the first check that
 * fails returns through failure with a sentence to show. ok is set only at the end, once at least
 * one patch has been accepted.
 */
#include "patches/PackFile.h"

#include "platform/CountText.h"
#include "platform/FileGuards.h"
#include "platform/JsonReader.h"

namespace mirrow::presets
{
namespace
{
PackFile failure (const juce::String& message)
{
    PackFile result;
    result.error = message;
    return result;
}
} // namespace

juce::var packToVar (const juce::String& product, const Manifest& manifest, const juce::Array<juce::var>& patches)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "wendmark-pack");
    object->setProperty ("version", 1);
    object->setProperty ("product", product);
    object->setProperty ("pack", manifest.toVar());
    object->setProperty ("patches", juce::var (patches));
    return juce::var (object);
}

PackFile readPack (const juce::File& file, const juce::StringArray& products, const juce::StringArray& kinds)
{
    const auto product = products.isEmpty() ? juce::String() : products[0];

    juce::String text;
    if (! file.existsAsFile() || file.getSize() > maxPackBytes || ! sorvane::readSmallTextFile (file, maxPackBytes, text))
        return failure ("That file could not be read.");

    const auto read = sorvane::readJson (text, maxPackDepth);
    // Refers into read, which must outlive every use of root.
    const auto& root = read.value;
    if (read.error.isNotEmpty() || ! root.isObject() || root.isArray())
        return failure ("That file is not a pack.");

    PackFile result;
    const auto format = root.getProperty ("format", {}).toString();

    if (format == "wendmark-pack")
    {
        const auto packProduct = root.getProperty ("product", {}).toString();
        // A pack naming no product is refused too, and an empty products list refuses every
        // "wendmark-pack".
        if (packProduct.isEmpty() || ! products.contains (packProduct, true))
        {
            // A stranger's product name goes into a sentence the editor shows: keep it to one short line.
            auto shown = singleLine (packProduct).trim().substring (0, 64).trim();
            if (shown.isEmpty())
                shown = "another instrument";
            return failure ("That pack is for " + shown + ", not " + product + ".");
        }
        result.manifest = Manifest::fromVar (root.getProperty ("pack", {}));
    }
    else if (! kinds.contains (format))
    {
        return failure ("That file is not a " + product + " pack.");
    }

    // Files of the other kinds get here with an empty manifest: "Dusk.json" gives the name "Dusk".
    if (result.manifest.name.isEmpty())
        result.manifest.name = singleLine (file.getFileNameWithoutExtension()).trim().substring (0, Manifest::nameLimit).trim();

    // Null when "patches" is missing or not a list, which ends in the "no patches" error below.
    // The limit counts entries before unusable ones are dropped: 1024 pass, 1025 are refused.
    const auto* entries = root.getProperty ("patches", {}).getArray();
    if (entries != nullptr && entries->size() > maxPackPatches)
        return failure ("That pack holds more than " + sorvane::countText (maxPackPatches) + " patches.");

    // Entries without a "parameters" object are left out silently: three entries with one such
    // among them give two patches.
    if (entries != nullptr)
        for (const auto& entry : *entries)
            if (const auto parameters = entry.getProperty ("parameters", {}); parameters.isObject() && ! parameters.isArray())
                result.patches.add (entry);

    if (result.patches.isEmpty())
        return failure ("That pack holds no patches.");

    result.ok = true;
    return result;
}
} // namespace mirrow::presets
