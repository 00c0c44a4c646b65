#include "patches/PackInstall.h"

#include "patches/SafeNames.h"
#include "patches/UniqueNames.h"
#include "platform/SafeWrite.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirrow::presets
{
namespace
{
const juce::String manifestFileName ("pack.json");

/** A pack is written into a hidden folder of the presets folder named ".installing-<process id>-<hex>", which every
    listing passes over, and moved into place whole when it is complete. */
const juce::String unfinishedPrefix (".installing-");

juce::String unfinishedFolderName()
{
    return unfinishedPrefix + juce::String ((int) ::getpid()) + "-"
           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
}

/** The id of the process that made a folder of the unfinished pattern; 0 for any other name. */
pid_t installerOf (const juce::String& name)
{
    if (! name.startsWith (unfinishedPrefix))
        return 0;

    const auto rest = name.substring (unfinishedPrefix.length());
    const auto id = rest.upToFirstOccurrenceOf ("-", false, false);
    const auto tag = rest.fromFirstOccurrenceOf ("-", false, false);
    if (id.isEmpty() || id.length() > 9 || ! id.containsOnly ("0123456789") || tag.isEmpty()
        || ! tag.containsOnly ("0123456789abcdef"))
        return 0;
    return (pid_t) id.getIntValue();
}

/** Whether a process of this id is running (another user's counts too). */
bool isRunning (pid_t id)
{
    return ::kill (id, 0) == 0 || errno == EPERM;
}

/** Moves a folder to target by one rename that never takes the place of anything already at target. 0 when moved,
    otherwise the errno. */
int renameWithoutReplacing (const juce::File& from, const juce::File& target)
{
    const auto source = from.getFullPathName();
    const auto destination = target.getFullPathName();
#ifdef RENAME_NOREPLACE
    if (::renameat2 (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, destination.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return 0;
    // File systems that cannot refuse to replace fall back to a look first.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    if (target.exists() || target.isSymbolicLink())
        return EEXIST;
    return ::rename (source.toRawUTF8(), destination.toRawUTF8()) == 0 ? 0 : errno;
}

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

void removeUnfinishedInstalls (const juce::File& presetsFolder)
{
    if (! presetsFolder.isDirectory())
        return;

    // Only folders of the install's own pattern, and only those whose process has gone: another running copy of the
    // instrument may be installing into one right now.
    juce::Array<juce::File> leftovers;
    for (const auto& entry : juce::RangedDirectoryIterator (presetsFolder, false, unfinishedPrefix + "*",
                                                            juce::File::findDirectories))
        if (const auto installer = installerOf (entry.getFile().getFileName());
            installer > 0 && installer != ::getpid() && ! isRunning (installer))
            leftovers.add (entry.getFile());

    for (const auto& folder : leftovers)
        folder.deleteRecursively();
}

juce::File installPack (const juce::File& presetsFolder, const PackFile& packFile, const juce::String& extension,
                        const PresetWriter& writer, int& count, juce::String* error, const juce::StringArray& reserved,
                        sorvane::FileWorker::Progress* progress)
{
    count = 0;
    if (! packFile.ok)
    {
        setError (error, packFile.error.isNotEmpty() ? packFile.error : juce::String ("That file could not be read."));
        return {};
    }

    removeUnfinishedInstalls (presetsFolder);

    // Everything is written out of sight first and moved into place by one rename once the presets and the manifest
    // are all there: an install that is killed part-way leaves nothing the library lists, and its name stays free.
    const auto unfinished = presetsFolder == juce::File() ? juce::File()
                                                           : presetsFolder.getChildFile (unfinishedFolderName());
    if (const auto why = makeNewFolder (unfinished); why.isNotEmpty())
    {
        setError (error, sorvane::notWrittenSentence ("The folder for the pack could not be made", why));
        return {};
    }

    const auto notInstalled = [&] (const juce::String& why)
    {
        unfinished.deleteRecursively();
        count = 0;
        setError (error, sorvane::notWrittenSentence ("The pack could not be installed", why));
        return juce::File();
    };

    const auto stopped = [&]
    {
        if (progress == nullptr || ! progress->stopRequested())
            return false;
        unfinished.deleteRecursively();
        count = 0;
        setError (error, cancelledInstallSentence);
        return true;
    };

    if (progress != nullptr)
        progress->begin (packFile.patches.size());

    // The folder is new and empty; only the manifest's name is kept back for the manifest itself.
    UniqueNames files (unfinished, { manifestFileName });
    for (const auto& entry : packFile.patches)
    {
        if (stopped())
            return {};
        if (progress != nullptr)
            progress->advance();

        const auto claimed = files.claim (presetBaseName (entryName (entry)), extension);
        const auto stem = claimed.dropLastCharacters (extension.length());
        const auto target = sorvane::childFileIn (unfinished, stem, extension);
        if (target == juce::File() || writer == nullptr)
            continue;
        if (const auto why = writer (entry, target); why.isNotEmpty())
            return notInstalled (why);
        ++count;
    }

    if (count == 0)
    {
        unfinished.deleteRecursively();
        setError (error, "None of the pack's patches could be written.");
        return {};
    }

    // Every preset reaches the disk by one sync of the file system, before anything lists them.
    if (const auto why = sorvane::syncFileSystem (unfinished); why.isNotEmpty())
        return notInstalled (why);

    // The name is chosen now, so a folder that appeared meanwhile is not taken; one that appears between the choice
    // and the rename makes the next name be tried.
    int fault = EEXIST;
    for (int attempt = 0; attempt < 8 && fault == EEXIST; ++attempt)
    {
        const auto folder = uniqueFolder (presetsFolder, packFile.manifest.name, reserved);
        if (folder == juce::File())
        {
            unfinished.deleteRecursively();
            count = 0;
            setError (error, "The folder for the pack could not be made.");
            return {};
        }

        // A folder Dusk 2 made for a pack named Dusk names the installed pack Dusk 2.
        auto manifest = packFile.manifest;
        const auto folderName = folder.getFileName();
        const auto expected = packFolderName (manifest.name);
        if (folderName != expected)
            manifest.name += folderName.substring (expected.length());

        if (const auto why = writeFolderManifest (unfinished, manifest); why.isNotEmpty())
            return notInstalled (why);
        if (stopped())
            return {};

        fault = renameWithoutReplacing (unfinished, folder);
        if (fault == 0)
        {
            // The rename reaches the disk with the presets folder.
            sorvane::syncFolder (presetsFolder);
            return folder;
        }
        if (fault == ENOTEMPTY)
            fault = EEXIST;
    }
    return notInstalled (sorvane::writeFaultSentence (fault));
}
} // namespace mirrow::presets
