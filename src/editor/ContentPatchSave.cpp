#include "editor/SorvaneContent.h"

#include "editor/SkinnedAlert.h"

#include "patches/SafeNames.h"
#include "patches/UserPatches.h"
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

    if (!processor.saveUserPatch (name))
    {
        showHint ("The patch could not be saved: its file in the presets folder could not be written.");
        return;
    }

    refreshPatchLists();
    patchList.setSelectedId (currentPatchId(), juce::dontSendNotification);

    // A name that another patch already holds, or that a file cannot carry, is saved under a name of its own rather
    // than over the other patch: say which.
    const auto saved = processor.patchFile.getFileNameWithoutExtension();
    if (saved == name)
        return;

    const auto cleaned = safeFileStem (name);
    if (saved.equalsIgnoreCase (cleaned))
        showHint ("Saved as " + saved + ": a file name cannot hold some of the characters in " + name + ".");
    else
        showHint ("Saved as " + saved + ": another of your patches is already called " + cleaned + ".");
}
} // namespace sorvane
