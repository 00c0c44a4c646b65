#include "patches/UserPatches.h"

#include "platform/FileGuards.h"
#include "platform/MakeFolder.h"
#include "platform/SafeWrite.h"
#include "platform/TextFromBytes.h"
#include "patches/SafeNames.h"
#include "platform/AppDataFolder.h"
#include "platform/Settings.h"

namespace sorvane
{
namespace
{
/** A hidden file in a presets folder that a migration made, naming (one a line) the old presets whose copies have
    not been made yet; gone once every copy is made. */
const juce::String unfinishedCopyName (".migration-unfinished");
constexpr juce::int64 maxUnfinishedListBytes = 4 << 20;

/** The older products' preset files. */
const juce::String oldPresetPatterns ("*.haverinpreset;*.sorvanepreset");

/** Copies the regular file source of at most maxBytes to target, safely; false, with nothing written, when source
    is anything else (a pipe, a device, a folder, too large) or the write failed. bytes holds what was read. */
bool copySmallFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    if (readSmallFile (source, maxBytes, bytes) != ReadFault::none)
        return false;
    return writeFileSafely (target, bytes.getData(), bytes.getSize()).isEmpty();
}

/** folder/name for a name taken from a directory listing, kept literally: getChildFile would read a leading "~" as
    the home folder. Empty when the result would not lie directly inside folder. */
juce::File literalChild (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar ('/') || name.containsChar ('\\'))
        return {};

    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name);
    return file.getParentDirectory() == folder ? file : juce::File();
}

/** The names of a list of unfinished copies that match one of the wildcard's patterns (as a folder listing matches
    them). */
juce::StringArray listedNames (const juce::String& list, const juce::String& wildcard)
{
    const auto patterns = juce::StringArray::fromTokens (wildcard, ";", {});
    juce::StringArray names;
    for (const auto& name : juce::StringArray::fromLines (list))
        for (const auto& pattern : patterns)
            if (name.isNotEmpty() && name.matchesWildcard (pattern.trim(), ! juce::File::areFileNamesCaseSensitive()))
            {
                names.add (name);
                break;
            }
    return names;
}

enum class Copied
{
    yes,
    passedOver, ///< something is at the target already, or the old file is no preset that can be read
    failed      ///< the write failed (a full disk): tried again at a later start
};

/** Copies one old preset onto target unchanged, never onto anything already there. */
Copied copyOldPreset (const juce::File& source, const juce::File& target)
{
    if (source == juce::File() || target == juce::File() || target.exists())
        return Copied::passedOver;

    // A pipe, a device or a file larger than any preset among them is passed over.
    juce::MemoryBlock bytes;
    if (readSmallFile (source, UserPatches::maxPresetBytes, bytes) != ReadFault::none)
        return Copied::passedOver;
    return writeFileSafely (target, bytes.getData(), bytes.getSize()).isEmpty() ? Copied::yes : Copied::failed;
}

/** The trimmed "name" of a slot preset; empty when it is not a readable preset or has no name. */
juce::String slotName (const juce::File& slot)
{
    const auto root = UserPatches::readPresetRoot (slot);
    return root == nullptr ? juce::String() : root->getStringAttribute ("name").trim();
}

/** The first of file, then stem + " 2", " 3" ... beside it (with file's extension), that does not exist as
    anything. The number of tries is bounded by the folder's entries, so it always ends. */
juce::File firstFree (const juce::File& file, const juce::String& stem)
{
    if (! file.exists())
        return file;

    const auto folder = file.getParentDirectory();
    const auto extension = file.getFileExtension();
    const auto limit = folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) + 2;

    for (int number = 2; number <= limit; ++number)
        if (const auto candidate = literalChild (folder, stem + " " + juce::String (number) + extension);
            candidate != juce::File() && ! candidate.exists())
            return candidate;
    return {};
}

/** Copies the named old presets into newFolder as presets, then keeps in the unfinished list only those whose write
    failed (the list goes when there are none). A list that cannot be shortened is kept whole: its copied names find
    their presets there next time and are passed over. A stop asked for part-way keeps the names not yet tried on the
    list, for a later start. Returns the number copied. */
int copyListed (const juce::File& oldFolder, const juce::File& newFolder, const juce::StringArray& names,
                const juce::File& unfinished, FileWorker::Progress* progress)
{
    if (progress != nullptr)
        progress->begin (names.size());

    int count = 0;
    juce::StringArray left;
    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        if (progress != nullptr)
        {
            if (progress->stopRequested())
            {
                for (int rest = i; rest < names.size(); ++rest)
                    left.add (names[rest]);
                break;
            }
            progress->advance();
        }

        const auto source = literalChild (oldFolder, name);
        const auto target = source == juce::File()
                                ? juce::File()
                                : literalChild (newFolder, source.getFileNameWithoutExtension() + presetExtension);
        const auto copied = copyOldPreset (source, target);
        if (copied == Copied::yes)
            ++count;
        else if (copied == Copied::failed)
            left.add (name);
    }

    if (left.isEmpty())
        unfinished.deleteFile();
    else if (left != names)
        writeTextSafely (unfinished, left.joinIntoString ("\n"));
    return count;
}
} // namespace

juce::File UserPatches::oldProductFolder()
{
    const auto applicationData = platform::productFolder().getParentDirectory();
    for (const auto* productName : { "HAVERIN", "SORVANE" })
        if (const auto old = applicationData.getChildFile (productName); old.isDirectory())
            return old;
    return {};
}

void UserPatches::migrateOldFolders (const std::function<void (const juce::String&)>& applySkin)
{
    migrateOldPresets();
    migrateOldSkin (applySkin);
}

int UserPatches::migrateOldPresets (FileWorker::Progress* progress)
{
    const auto old = oldProductFolder();
    if (old == juce::File())
        return 0;
    return copyOldPresets (old.getChildFile ("Presets"), folder(), oldPresetPatterns, progress);
}

bool UserPatches::hasOldPresetsToCopy()
{
    const auto old = oldProductFolder();
    if (old == juce::File() || ! old.getChildFile ("Presets").isDirectory())
        return false;

    // A presets folder of our own is only ever copied into when a copy into it did not finish.
    const auto presets = folder();
    return ! presets.exists() || presets.getChildFile (unfinishedCopyName).exists();
}

void UserPatches::migrateOldSkin (const std::function<void (const juce::String&)>& applySkin)
{
    const auto old = oldProductFolder();
    if (old == juce::File())
        return;

    const auto skinFile = settings::skinFile();
    const auto oldSkin = old.getChildFile (skinFile.getFileName());
    juce::MemoryBlock skin;
    if (! skinFile.exists() && copySmallFile (oldSkin, skinFile, settings::maximumSettingBytes, skin) && applySkin != nullptr)
        applySkin (textFromBytes (skin.getData(), skin.getSize()).trim());
}

int UserPatches::copyOldPresets (const juce::File& oldFolder, const juce::File& newFolder, const juce::String& wildcard,
                                 FileWorker::Progress* progress)
{
    const auto unfinished = newFolder.getChildFile (unfinishedCopyName);

    // Once the presets folder exists, only a copy into it that did not finish is taken up again: the user's own
    // folder, and one migrated whole, are never touched.
    if (newFolder.exists())
    {
        juce::String list;
        if (! newFolder.isDirectory() || ! oldFolder.isDirectory()
            || ! readSmallTextFile (unfinished, maxUnfinishedListBytes, list))
            return 0;
        return copyListed (oldFolder, newFolder, listedNames (list, wildcard), unfinished, progress);
    }

    if (! oldFolder.isDirectory())
        return 0;

    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (oldFolder, false, wildcard, juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    if (names.isEmpty() || platform::makeFolder (newFolder) != 0)
        return 0;

    // Noted before the first copy, so that copies a full disk refused (or a start that ended part-way) are made at a
    // later start. Without the note nothing would say the folder is unfinished: it is not begun.
    if (writeTextSafely (unfinished, names.joinIntoString ("\n")).isNotEmpty())
    {
        newFolder.deleteFile();
        return 0;
    }
    return copyListed (oldFolder, newFolder, names, unfinished, progress);
}

int UserPatches::migrateSlots (const std::function<bool (const juce::String&)>& isFactoryName)
{
    const auto presets = folder();
    int count = 0;

    for (int number = 1; number <= 64; ++number)
    {
        const auto slot = presets.getChildFile ("slot-" + juce::String (number).paddedLeft ('0', 2) + presetExtension);
        if (! slot.existsAsFile())
            continue;

        const auto name = slotName (slot);
        const bool named = name.isNotEmpty() && (isFactoryName == nullptr || ! isFactoryName (name));
        const auto preferred = named ? presetFile (name) : juce::File();

        if (preferred != juce::File())
        {
            // presetFile may hand back an existing preset of the same name: numbered names keep both.
            if (const auto target = firstFree (preferred, safeFileStem (name)); target != juce::File())
                slot.moveFileTo (target);
        }
        else
        {
            // Superseded slots keep their own names; an earlier one of the same name stays beside them.
            const auto superseded = presets.getChildFile ("Superseded");
            if (platform::makeFolder (superseded) == 0)
                if (const auto target = firstFree (superseded.getChildFile (slot.getFileName()), slot.getFileNameWithoutExtension()); target != juce::File())
                    slot.moveFileTo (target);
        }
        ++count;
    }
    return count;
}
} // namespace sorvane
