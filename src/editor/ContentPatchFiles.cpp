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
/** Saving lists the files of the kind written, so that one can be seen and picked to be replaced, and asks before
    replacing it; opening takes one file. */
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;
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

SorvaneContent::ImportSort SorvaneContent::sortImport (const juce::File& file)
{
    const auto refuse = [] (const juce::String& message)
    { return ImportSort { ImportSort::Kind::refused, "Could not read that file", message }; };
    // Said of a file that was read and is well formed, but is neither a patch nor a bank nor a pack.
    const juce::String notOurs ("It does not look like a TORVIK patch or bank.");

    // Read through the guard first: a pipe, a device, a file that may not be read or one over the limit is refused
    // with the guard's own sentence, before either reader tries it.
    juce::String text;
    if (const auto fault = readSmallText (file, mirrow::presets::maxPackBytes, text); fault != ReadFault::none)
        return refuse (fault == ReadFault::tooLarge
                           ? juce::String ("That file is too large to be a TORVIK patch, bank or pack.")
                           : readFaultSentence (fault));

    // A preset file (the instrument's own, or one of its predecessor's) is XML and is applied as a patch file is;
    // whatever else begins as XML is refused with the preset reader's reason.
    if (text.trimStart().startsWithChar ('<'))
    {
        auto wellFormed = false;
        if (const auto why = UserPatches::presetReadFault (file, &wellFormed); why.isNotEmpty())
            return refuse (wellFormed ? notOurs : why);
        return { ImportSort::Kind::preset, {}, {} };
    }

    // The file is read (within the pack limits) and sorted before anything changes, so a refused file leaves neither
    // the sound nor the undo history touched.
    const auto read = readJsonFile (file, mirrow::presets::maxPackBytes, mirrow::presets::maxPackDepth, "a patch file");
    if (read.error.isNotEmpty())
        return refuse (read.error);
    const auto isObject = read.value.isObject();

    if (isObject && read.value.getProperty ("patches", {}).isArray())
        return { ImportSort::Kind::pack, {}, {} };
    if (!isObject || read.value.getProperty ("format", {}).toString() != "sorvane-patch")
        return refuse (notOurs);
    if (file.getSize() > UserPatches::maxImportBytes)
        return refuse (readFaultSentence (ReadFault::tooLarge));
    return { ImportSort::Kind::patch, {}, {} };
}

void SorvaneContent::importChosenFile (const juce::File& file)
{
    // A file larger than any patch can only be a pack (or be refused): it is read and sorted on the file worker, so
    // that megabytes of text are not parsed while the window waits.
    if (file.getSize() > UserPatches::maxImportBytes)
    {
        installPackFile (file, true);
        return;
    }

    const auto couldNotRead = [this] (const juce::String& message)
    { desktop.showMessage ("Could not read that file", message); };

    const auto sorted = sortImport (file);
    switch (sorted.kind)
    {
    case ImportSort::Kind::refused:
        desktop.showMessage (sorted.title, sorted.message);
        return;
    case ImportSort::Kind::pack:
        installPackFile (file, false);
        return;
    case ImportSort::Kind::preset:
    {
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
    case ImportSort::Kind::patch:
        break;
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
        couldNotRead (why.isNotEmpty() ? why : juce::String ("It does not look like a TORVIK patch or bank."));
}

void SorvaneContent::installPackFile (const juce::File& file, bool sortFirst)
{
    // The sorting of a large file runs on the file worker too; it touches nothing of the content.
    SorvaneProcessor::PackCheck check;
    if (sortFirst)
        check = [] (const juce::File& chosen)
        {
            SorvaneProcessor::FileWorkOutcome refusal;
            const auto sorted = sortImport (chosen);
            if (sorted.kind == ImportSort::Kind::pack)
                return refusal;
            refusal.title = sorted.kind == ImportSort::Kind::refused ? sorted.title : "Could not read that file";
            refusal.error = sorted.kind == ImportSort::Kind::refused ? sorted.message
                                                                     : readFaultSentence (ReadFault::tooLarge);
            return refusal;
        };

    const auto refusal = processor.installPackInBackground (
        file,
        [safe = juce::Component::SafePointer<SorvaneContent> (this)] (const SorvaneProcessor::FileWorkOutcome& outcome)
        {
            if (safe != nullptr)
                safe->packInstalled (outcome);
        },
        std::move (check));
    if (refusal.isNotEmpty())
        desktop.showMessage (installRefusedTitle, refusal);
}

void SorvaneContent::writePackFile (const juce::File& file, const mirrow::presets::Manifest& manifest)
{
    const auto refusal = processor.exportPackInBackground (
        file, manifest,
        [safe = juce::Component::SafePointer<SorvaneContent> (this)] (const SorvaneProcessor::FileWorkOutcome& outcome)
        {
            if (safe != nullptr)
                safe->packExported (outcome);
        });
    if (refusal.isNotEmpty())
        desktop.showMessage (exportRefusedTitle, refusal);
}
} // namespace sorvane
