#pragma once

#include "patches/Manifest.h"

namespace mirrow::presets
{
/** The largest pack file that is read at all, in bytes (16 MiB). */
constexpr juce::int64 maxPackBytes = 16 * 1024 * 1024;

/** The most patch entries a pack may hold; larger packs are refused whole. */
constexpr int maxPackPatches = 1024;

/** The deepest nesting of objects and lists a pack file may have (a real pack nests four deep). */
constexpr int maxPackDepth = 8;

/** The result of reading a pack file: ok with at least one patch, or a whole-sentence error. */
struct PackFile
{
    bool ok = false;
    juce::String error;
    Manifest manifest;

    /** The accepted patch entries (objects with a "parameters" object), in file order. */
    juce::Array<juce::var> patches;
};

/** The pack file object: "format" "wendmark-pack", "version" 1, "product", "pack" (the manifest), "patches". */
juce::var packToVar (const juce::String& product, const Manifest& manifest, const juce::Array<juce::var>& patches);

/** Reads a pack file from anyone. products are the accepted "product" names (compared ignoring case, the first is
    the one messages name); kinds are further "format" tags read as packs without a product check (such files get an
    empty manifest). The file is size-checked before it is read, and a file nested deeper than any pack, or holding
    more than maxPackPatches entries, is refused. A pack without a name takes the file's name. Message thread. */
PackFile readPack (const juce::File& file, const juce::StringArray& products, const juce::StringArray& kinds);
} // namespace mirrow::presets
