#include "editor/SorvaneContent.h"

#include "platform/FileGuards.h"
#include "platform/SafeWrite.h"
#include "patches/PackFile.h"
#include "patches/SafeNames.h"
#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** Saving asks before replacing a file; opening takes one file. */
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

/** A file in documents named after a name (cleaned; fallback when nothing is left) with ".json"; documents itself
    when the shell gave no such folder. */
juce::File suggestedFile (const juce::File& documents, const juce::String& name, const juce::String& fallback)
{
    if (documents == juce::File())
        return {};
    return documents.getChildFile (SorvaneContent::suggestedFileName (name, fallback));
}
} // namespace

juce::String SorvaneContent::suggestedFileName (const juce::String& name, const juce::String& fallback)
{
    // The name comes from a patch or a pack, maybe someone else's: it is cleaned as the library cleans the names it
    // gives files, so it can neither name a folder nor hide the file.
    const auto stem = safeFileStem (name);
    return (stem.isNotEmpty() ? stem : safeFileStem (fallback)) + ".json";
}

SorvaneContent::FileDialog SorvaneContent::exportPatchDialog (const juce::String& patchName,
                                                              const juce::File& documents)
{
    return {"Export patch", suggestedFile (documents, patchName, "patch"), "*.json", saveFlags};
}

SorvaneContent::FileDialog SorvaneContent::importDialog (const juce::File& documents)
{
    return {"Import a patch or a pack", documents, "*.json;*.torvikpack;*.torvikpreset;*.haverinpreset", openFlags};
}

SorvaneContent::FileDialog SorvaneContent::exportPackDialog (const juce::String& packName, const juce::File& documents)
{
    return {"Export your patches as a pack", suggestedFile (documents, packName, "pack"), "*.json", saveFlags};
}

void SorvaneContent::writePatchFile (const juce::File& file, const juce::String& patchName)
{
    const auto patch =
        UserPatches::patchToVar (patchName.isEmpty() ? juce::String ("untitled") : patchName, processor.parameters);
    // A folder chosen in the dialog that is not there yet is made; a failed write leaves any file there as it was.
    if (const auto error = writeTextSafely (file, juce::JSON::toString (patch, false)); error.isNotEmpty())
        desktop.showMessage ("Could not export that patch",
                             notWrittenSentence ("The patch could not be written to " + file.getFullPathName(), error));
}

void SorvaneContent::importChosenFile (const juce::File& file)
{
    const auto couldNotRead = [this] (const juce::String& message)
    { desktop.showMessage ("Could not read that file", message); };
    // Said of a file that was read and is well formed, but is neither a patch nor a bank nor a pack.
    const juce::String notOurs ("It does not look like a TORVIK patch or bank.");

    // Read through the guard first: a pipe, a device, a file that may not be read or one over the limit is refused
    // with the guard's own sentence, before either reader tries it.
    juce::String text;
    if (const auto fault = readSmallText (file, mirrow::presets::maxPackBytes, text); fault != ReadFault::none)
    {
        couldNotRead (fault == ReadFault::tooLarge
                          ? juce::String ("That file is too large to be a TORVIK patch, bank or pack.")
                          : readFaultSentence (fault));
        return;
    }

    // A preset file (the instrument's own, or one of its predecessor's) is XML and is applied as a patch file is;
    // whatever else begins as XML is refused with the preset reader's reason.
    if (text.trimStart().startsWithChar ('<'))
    {
        auto wellFormed = false;
        if (const auto why = UserPatches::presetReadFault (file, &wellFormed); why.isNotEmpty())
        {
            couldNotRead (wellFormed ? notOurs : why);
            return;
        }

        auto loaded = false;
        {
            const History::Transaction step (processor.history);
            loaded = UserPatches::loadPreset (file, processor.parameters);
            if (loaded)
                processor.patchChanged();
        }
        if (!loaded) // changed on disk since it was looked at
        {
            const auto why = UserPatches::presetReadFault (file);
            couldNotRead (why.isNotEmpty() ? why : readFaultSentence (ReadFault::unreadable));
        }
        return;
    }

    // The file is read (within the pack limits) and sorted before anything changes, so a refused file leaves neither
    // the sound nor the undo history touched.
    const auto read = readJsonFile (file, mirrow::presets::maxPackBytes, mirrow::presets::maxPackDepth);
    if (read.error.isNotEmpty())
    {
        couldNotRead (read.error);
        return;
    }
    const auto isObject = read.value.isObject();

    if (isObject && read.value.getProperty ("patches", {}).isArray())
    {
        int count = 0;
        juce::String error;
        const auto folder = UserPatches::installPack (file, processor.parameters, count, error);
        processor.refreshLibrary();
        refreshPatchLists();
        if (folder == juce::File())
            desktop.showMessage ("Could not install that pack",
                                 error.isNotEmpty() ? error
                                                    : juce::String ("The pack could not be written into your presets "
                                                                    "folder."));
        return;
    }

    if (!isObject || read.value.getProperty ("format", {}).toString() != "sorvane-patch")
    {
        couldNotRead (notOurs);
        return;
    }
    if (file.getSize() > UserPatches::maxImportBytes)
    {
        couldNotRead (readFaultSentence (ReadFault::tooLarge));
        return;
    }

    auto applied = false;
    juce::String why;
    {
        const History::Transaction step (processor.history);
        int count = 0;
        applied = UserPatches::importFile (file, processor.parameters, count, &why) == 1;
        if (applied)
            processor.patchChanged();
    }
    if (!applied)
        couldNotRead (why.isNotEmpty() ? why : notOurs);
}

void SorvaneContent::writePackFile (const juce::File& file, const mirrow::presets::Manifest& manifest)
{
    int count = 0;
    if (const auto written = UserPatches::exportPack (file, manifest, processor.parameters, count); !written)
        desktop.showMessage ("Could not export your patches", written.error);
}
} // namespace sorvane
