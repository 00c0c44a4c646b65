#pragma once

#include "patches/UserPatches.h"
#include "platform/AppDataFolder.h"

#include <juce_core/juce_core.h>

namespace torvik::testing
{
/** Removes the presets folder, the older products' folders and a scratch folder for pack files around a test, so
    that each starts from a user with no patches. */
struct ScopedCleanPresets
{
    ScopedCleanPresets() { clear(); }
    ~ScopedCleanPresets() { clear(); }

    static void clear()
    {
        sorvane::UserPatches::folder().deleteRecursively();
        scratch().deleteRecursively();
        for (const auto* name : { "HAVERIN", "SORVANE" })
            sorvane::platform::productFolder().getParentDirectory().getChildFile (name).deleteRecursively();
    }

    /** A folder outside the presets folder for files the user picks (packs to install, exports). */
    static juce::File scratch()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("scratch");
    }
};

/** Writes text into a file, making its folders first. */
inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

/** A pack entry {"name": name, "parameters": parameters}; a void name leaves "name" out. */
inline juce::var packEntry (const juce::var& name, const juce::var& parameters = juce::var (new juce::DynamicObject()))
{
    auto* entry = new juce::DynamicObject();
    if (! name.isVoid())
        entry->setProperty ("name", name);
    entry->setProperty ("parameters", parameters);
    return juce::var (entry);
}

/** A pack file object with format "wendmark-pack", the given product, a "pack" object and patch entries. */
inline juce::var packObject (const juce::String& product, const juce::var& pack, const juce::Array<juce::var>& patches)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("format", "wendmark-pack");
    root->setProperty ("version", 1);
    root->setProperty ("product", product);
    root->setProperty ("pack", pack);
    root->setProperty ("patches", juce::var (patches));
    return juce::var (root);
}

/** {"name": name} as a "pack" object. */
inline juce::var namedPack (const juce::String& name)
{
    auto* pack = new juce::DynamicObject();
    pack->setProperty ("name", name);
    return juce::var (pack);
}

/** Writes a JSON value into a pack file in the scratch folder. */
inline juce::File writePackFile (const juce::String& fileName, const juce::var& root)
{
    return writeFile (ScopedCleanPresets::scratch().getChildFile (fileName), juce::JSON::toString (root));
}

/** Every file and folder below folder, as paths relative to it, sorted. */
inline juce::StringArray treeBelow (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}

/** The given paths sorted as treeBelow sorts them. */
inline juce::StringArray sortedPaths (std::initializer_list<juce::String> paths)
{
    juce::StringArray list;
    for (const auto& path : paths)
        list.add (path);
    list.sort (false);
    return list;
}
} // namespace torvik::testing
