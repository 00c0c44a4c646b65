/*
 * Scans a preset library on disk: the presets lying directly in its folder, then its immediate
 * subfolders as packs, each with an optional manifest. Packs are sorted by the name they show, and
 * names that clash are then replaced by folder names. Each scan starts afresh from the disk and
 * returns its own contents, so a later change to the folder shows up after another scan.
 */
#include "patches/Library.h"

#include "platform/FileGuards.h"
#include "platform/JsonReader.h"

#include <algorithm>
#include <set>

namespace mirrow::presets
{
juce::String Pack::displayName() const
{
    return manifest.name.isNotEmpty() ? manifest.name : folder.getFileName();
}

juce::String Pack::label() const
{
    const auto name = displayName();
    return manifest.author.isNotEmpty() ? name + "  -  by " + manifest.author : name;
}

bool byFileName (const juce::File& a, const juce::File& b)
{
    // Natural order compares runs of digits as numbers, so "Pad 2" comes before "Pad 10"; case is
    // ignored.
    return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false) < 0;
}

bool byDisplayName (const Pack& a, const Pack& b)
{
    return a.displayName().compareNatural (b.displayName(), false) < 0;
}

std::vector<juce::File> listPresets (const Library& library, const juce::File& folder)
{
    std::vector<juce::File> presets;
    if (! folder.isDirectory())
        return presets;

    // The search does not descend into subfolders, so the presets of packs stay out of the
    // library's own list.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, library.wildcard,
                                                            juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        const auto file = entry.getFile();
        if (library.skip == nullptr || ! library.skip (file))
            presets.push_back (file);
    }

    std::sort (presets.begin(), presets.end(), byFileName);
    return presets;
}

Manifest readPackManifest (const juce::File& folder)
{
    juce::String text;
    // A manifest that is missing, too large or malformed does not cost the user the pack: it is
    // still listed, with a default manifest.
    if (! sorvane::readSmallTextFile (folder.getChildFile ("pack.json"), maxFolderManifestBytes, text))
        return {};

    const auto read = sorvane::readJson (text, maxFolderManifestDepth);
    if (read.error.isNotEmpty())
        return {};

    return Manifest::fromVar (read.value.getProperty ("pack", {}));
}

Contents scanLibrary (const Library& library)
{
    Contents contents;
    if (! library.folder.isDirectory())
        return contents;

    contents.presets = listPresets (library, library.folder);

    for (const auto& entry : juce::RangedDirectoryIterator (library.folder, false, "*",
                                                            juce::File::findDirectories | juce::File::ignoreHiddenFiles))
    {
        Pack pack;
        pack.folder = entry.getFile();
        pack.presets = listPresets (library, pack.folder);
        // A subfolder without presets is not a pack, and its manifest is not read.
        if (pack.presets.empty())
            continue;
        pack.manifest = readPackManifest (pack.folder);
        contents.packs.push_back (std::move (pack));
    }

    // Sorted before the renaming below, which depends on this order: the first pack of a name
    // keeps it. The list is not sorted again, so a renamed pack stays where its old name put it.
    std::sort (contents.packs.begin(), contents.packs.end(), byDisplayName);

    // Comparing each pack with every earlier one is the same as asking whether any earlier name (as it stands after
    // its own renaming) matches, which a set answers without the quadratic walk.
    std::set<juce::String> earlier;
    for (auto& pack : contents.packs)
    {
        // Names are compared in lower case: if "Glow" comes first, a later "glow" in the folder
        // "Night" is shown as "Night".
        if (earlier.count (pack.displayName().toLowerCase()) > 0)
            pack.manifest.name = pack.folder.getFileName();
        // The name is asked for again because it may just have changed, and later packs must be
        // checked against the new one.
        earlier.insert (pack.displayName().toLowerCase());
    }
    return contents;
}
} // namespace mirrow::presets
