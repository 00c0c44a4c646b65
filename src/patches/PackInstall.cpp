#include "patches/PackInstall.h"

#include "patches/SafeNames.h"
#include "patches/UniqueNames.h"
#include "platform/SafeWrite.h"

#include <cerrno>

#include <sys/stat.h>

namespace mirrow::presets
{
namespace
{
const juce::String manifestFileName ("pack.json");

juce::String presetBaseName (const juce::String& name)
{
    const auto stem = sorvane::safeFileStem (name);
    return stem.isEmpty() ? juce::String ("untitled") : stem;
}

juce::String entryName (const juce::var& entry)
{
    if (entry.isObject() && ! entry.isArray() && entry.hasProperty ("name"))
        return entry.getProperty ("name", {}).toString();
    return "untitled";
}

void setError (juce::String* error, const juce::String& message)
{
    if (error != nullptr)
        *error = message;
}

/** Makes a folder that must not exist yet inside its parent. Empty when made; otherwise a whole sentence giving the
    system's reason. */
juce::String makeNewFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return "No folder name could be made from the pack's name.";
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) != 0)
        return sorvane::writeFaultSentence (errno);
    return {};
}
} // namespace

juce::String packFolderName (const juce::String& name)
{
    const auto stem = sorvane::safeFileStem (name);
    return stem.isEmpty() ? juce::String ("Pack") : stem;
}

juce::File uniqueFolder (const juce::File& parent, const juce::String& name, const juce::StringArray& reserved)
{
    UniqueNames names (parent, reserved);
    return sorvane::childFileIn (parent, names.claim (packFolderName (name), {}), {});
}

juce::File uniquePresetFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    UniqueNames names (folder);
    const auto claimed = names.claim (presetBaseName (name), extension);
    return sorvane::childFileIn (folder, claimed.dropLastCharacters (extension.length()), extension);
}

juce::String writeFolderManifest (const juce::File& folder, const Manifest& manifest)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "wendmark-pack-folder");
    object->setProperty ("version", 1);
    object->setProperty ("pack", manifest.toVar());

    const auto text = juce::JSON::toString (juce::var (object), false, 15);
    return sorvane::writeTextSafely (folder.getChildFile (manifestFileName), text);
}

juce::File installPack (const juce::File& presetsFolder, const PackFile& packFile, const juce::String& extension,
                        const PresetWriter& writer, int& count, juce::String* error, const juce::StringArray& reserved)
{
    count = 0;
    if (! packFile.ok)
    {
        setError (error, packFile.error.isNotEmpty() ? packFile.error : juce::String ("That file could not be read."));
        return {};
    }

    const auto folder = uniqueFolder (presetsFolder, packFile.manifest.name, reserved);
    if (const auto why = makeNewFolder (folder); why.isNotEmpty())
    {
        setError (error, sorvane::notWrittenSentence ("The folder for the pack could not be made", why));
        return {};
    }

    // The folder is new and empty; only the manifest's name is kept back for the manifest itself.
    const auto notInstalled = [&] (const juce::String& why)
    {
        folder.deleteRecursively();
        count = 0;
        setError (error, sorvane::notWrittenSentence ("The pack could not be installed", why));
        return juce::File();
    };

    UniqueNames files (folder, { manifestFileName });
    for (const auto& entry : packFile.patches)
    {
        const auto claimed = files.claim (presetBaseName (entryName (entry)), extension);
        const auto target = sorvane::childFileIn (folder, claimed.dropLastCharacters (extension.length()), extension);
        if (target == juce::File() || writer == nullptr)
            continue;
        if (const auto why = writer (entry, target); why.isNotEmpty())
            return notInstalled (why);
        ++count;
    }

    if (count == 0)
    {
        folder.deleteRecursively();
        setError (error, "None of the pack's patches could be written.");
        return {};
    }

    // A folder Dusk 2 made for a pack named Dusk names the installed pack Dusk 2.
    auto manifest = packFile.manifest;
    const auto folderName = folder.getFileName();
    const auto expected = packFolderName (manifest.name);
    if (folderName != expected)
        manifest.name += folderName.substring (expected.length());

    if (const auto why = writeFolderManifest (folder, manifest); why.isNotEmpty())
        return notInstalled (why);
    return folder;
}
} // namespace mirrow::presets
