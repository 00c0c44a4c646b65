#include "editor/SorvaneContent.h"

#include "editor/SkinnedAlert.h"

#include "patches/SafeNames.h"
#include "patches/UserPatches.h"
#include "platform/SafeWrite.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
void SorvaneContent::saveCurrentSlot()
{
    const auto name = currentPatchName();

    // In the editor's look and the current skin, made before its field and buttons so they take them too.
    saveDialog = std::make_unique<SkinnedAlert> ("Save patch", "The sound, with its SKY and ORBIT.");
    saveDialog->addTextEditor ("name", name.isEmpty() ? juce::String ("untitled") : name, "Name");
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The content owns the window, so closing the editor while it is open takes it away too; the callback then finds
    // no content and does nothing.
    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [safe = juce::Component::SafePointer<SorvaneContent> (this)] (int result)
                                     {
                                         if (safe == nullptr || safe->saveDialog == nullptr)
                                             return;
                                         const auto typed = safe->saveDialog->getTextEditorContents ("name");
                                         safe->saveDialog.reset();
                                         safe->finishSave (result, typed);
                                     }),
                                 false);
}

void SorvaneContent::finishSave (int result, const juce::String& typedName)
{
    if (result != 1)
        return;

    const auto name = typedName.trim();
    if (name.isEmpty())
        return;

    // Outcomes about the file are kept on the status line until the next action, so the pointer's way back from the
    // dialog cannot wipe them.
    const auto written = processor.saveUserPatch (name);
    if (!written)
    {
        showFileMessage (notWrittenSentence ("The patch could not be saved", written.error), true);
        return;
    }

    refreshPatchLists();
    patchList.setSelectedId (currentPatchId(), juce::dontSendNotification);

    // A name that another patch already holds, or that a file cannot carry, is saved under a name of its own rather
    // than over the other patch: say which, from the file actually written.
    const auto saved = written.file.getFileNameWithoutExtension();
    if (saved == name)
    {
        showFileMessage ({});
        return;
    }

    const auto cleaned = safeFileStem (name);
    if (saved.equalsIgnoreCase (cleaned))
    {
        // Say what was done to the name: cut to a file name's length, characters left out, or both.
        const auto changes = stemChanges (name);
        const juce::String cut ("the name is cut to the 128 characters a file name can hold");
        if (changes.cut && changes.charactersLeftOut)
            showFileMessage ("Saved as " + saved + ": " + cut
                             + ", and the characters a file name cannot hold are left out.");
        else if (changes.cut)
            showFileMessage ("Saved as " + saved + ": " + cut + ".");
        else
            showFileMessage ("Saved as " + saved + ": a file name cannot hold some of the characters in " + name + ".");
    }
    else
        showFileMessage ("Saved as " + saved + ": another of your patches is already called " + cleaned + ".");
}
} // namespace sorvane
