#pragma once

#include "patches/Manifest.h"

#include <functional>
#include <vector>

namespace mirrow::presets
{
/** What a library scan lists: the presets folder, the preset file pattern and the files to leave out. */
struct Library
{
    juce::File folder;
    juce::String wildcard;

    /** Files for which this returns true are not listed (may be empty). */
    std::function<bool (const juce::File&)> skip;
};

/** One pack folder inside the presets folder. */
struct Pack
{
    juce::File folder;
    Manifest manifest;
    std::vector<juce::File> presets;

    /** The manifest's name, or the folder's name when that is empty. */
    juce::String displayName() const;

    /** The display name, then "  -  by " and the author when there is one. */
    juce::String label() const;
};

/** One scan: the loose presets and the packs, each sorted. */
struct Contents
{
    std::vector<juce::File> presets;
    std::vector<Pack> packs;
};

/** The largest "pack.json" that is read, in bytes; larger ones count as missing. */
constexpr juce::int64 maxFolderManifestBytes = 65536;

/** A "pack.json" nests two levels; anything much deeper is not one. */
constexpr int maxFolderManifestDepth = 8;

/** The visible preset files directly inside folder that match the library's pattern and are not skipped, sorted with
    byFileName. Message thread. */
std::vector<juce::File> listPresets (const Library& library, const juce::File& folder);

/** The manifest of a pack folder from its "pack.json"; empty when that is missing, too large or unreadable. */
Manifest readPackManifest (const juce::File& folder);

/** Natural order of the names without extension, ignoring case ("Pad 2" before "Pad 10"). */
bool byFileName (const juce::File& a, const juce::File& b);

/** Natural order of the display names, ignoring case. */
bool byDisplayName (const Pack& a, const Pack& b);

/** Lists the library: its loose presets, then every visible subfolder holding at least one preset as a pack, the
    packs sorted by display name and made distinct (a later pack whose name repeats an earlier one, ignoring case,
    shows its folder name). Empty when the folder is missing. Message thread. */
Contents scanLibrary (const Library& library);
} // namespace mirrow::presets
