#include "patches/UserPatches.h"

#include "platform/FileGuards.h"
#include "platform/XmlReader.h"
#include "platform/SafeWrite.h"
#include "platform/TextFromBytes.h"
#include "patches/SafeNames.h"
#include "platform/AppDataFolder.h"
#include "platform/Settings.h"

namespace sorvane
{
namespace
{
const juce::String presetExtension (".torvikpreset");

/** Slot presets are small XML files; anything larger or deeper is not read for its name. */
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

/** The trimmed "name" of a slot preset; empty when it is not a readable preset or has no name. */
juce::String slotName (const juce::File& slot)
{
    juce::String text;
    if (! readSmallTextFile (slot, UserPatches::maxPresetBytes, text))
        return {};

    const auto root = readXml (text, UserPatches::maxPresetDepth).root;
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("SORVANE"))
        return {};
    return root->getStringAttribute ("name").trim();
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
} // namespace

void UserPatches::migrateOldFolders (const std::function<void (const juce::String&)>& applySkin)
{
    const auto skinFile = settings::skinFile();
    const auto applicationData = platform::productFolder().getParentDirectory();

    for (const auto* productName : { "HAVERIN", "SORVANE" })
    {
        const auto old = applicationData.getChildFile (productName);
        if (! old.isDirectory())
            continue;

        copyOldPresets (old.getChildFile ("Presets"), folder(), "*.haverinpreset;*.sorvanepreset");

        const auto oldSkin = old.getChildFile (skinFile.getFileName());
        juce::MemoryBlock skin;
        if (! skinFile.exists() && copySmallFile (oldSkin, skinFile, settings::maximumSettingBytes, skin) && applySkin != nullptr)
            applySkin (textFromBytes (skin.getData(), skin.getSize()).trim());
        return;
    }
}

int UserPatches::copyOldPresets (const juce::File& oldFolder, const juce::File& newFolder, const juce::String& wildcard)
{
    // Only ever into a presets folder that has not been made yet: the user's own folder is never touched.
    if (newFolder.exists() || ! oldFolder.isDirectory())
        return 0;

    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (oldFolder, false, wildcard, juce::File::findFiles))
    {
        if (! newFolder.isDirectory() && ! newFolder.createDirectory())
            return count;

        const auto target = literalChild (newFolder, entry.getFile().getFileNameWithoutExtension() + presetExtension);
        if (target == juce::File() || target.exists())
            continue;
        // A pipe, a device or a file larger than any preset among them is passed over.
        if (juce::MemoryBlock bytes; copySmallFile (entry.getFile(), target, maxPresetBytes, bytes))
            ++count;
    }

    // A folder made for copies that all failed (a full disk) would stop the next start from trying again.
    if (count == 0 && newFolder.isDirectory() && newFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        newFolder.deleteFile();
    return count;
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
            if (superseded.createDirectory())
                if (const auto target = firstFree (superseded.getChildFile (slot.getFileName()), slot.getFileNameWithoutExtension()); target != juce::File())
                    slot.moveFileTo (target);
        }
        ++count;
    }
    return count;
}
} // namespace sorvane
