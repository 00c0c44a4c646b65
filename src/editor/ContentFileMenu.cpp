/*
 * Builds the editor's file menu and carries out what is chosen from it. fileMenu gives each row an
 * id, showFileMenu opens the menu at its button, and handleFileMenu turns the id that comes back
 * into a dialog, a direct action or a change of skin. The dialogs answer through callbacks, so
 * each callback checks that the editor still exists before it writes or imports.
 */
#include "editor/SorvaneContent.h"

#include "editor/OpenInBrowser.h"
#include "platform/AppDataFolder.h"
#include "platform/MakeFolder.h"
#include "platform/Skin.h"
#include "patches/PackFile.h"
#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
// Ids start at 1 because a JUCE menu returns 0 when it is dismissed. Skins take the open range
// from 100 upwards, so a fixed id must stay below 100: id 102 is the skin at index 2.
enum FileMenuIds : int
{
    exportPatchId = 1,
    importId = 2,
    exportPackId = 3,
    presetsFolderId = 4,
    hintsId = 20,
    randomiseId = 21,
    userGuideId = 23,
    firstSkinId = 100
};

} // namespace

juce::File SorvaneContent::documentsFolder()
{
    // A fresh account may have no documents folder: a dialog started there could only fail to write.
    const auto documents = platform::specialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::PopupMenu SorvaneContent::fileMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Patch");
    menu.addItem (exportPatchId, "Export this patch...");
    menu.addItem (importId, "Import a patch or a pack...");
    menu.addSeparator();
    // Greyed out while the library lists no user patches, as the pack would be empty.
    menu.addItem (exportPackId, "Export your patches as a pack...", !processor.userPatchFiles.empty());
    menu.addSeparator();
    menu.addItem (randomiseId, "Randomise this patch");
    menu.addSeparator();
    menu.addItem (presetsFolderId, "Show presets folder");
    menu.addSeparator();

    juce::PopupMenu skins;
    const auto names = mirrow::skin::names();
    // The id carries only the skin's place in names(). handleFileMenu fetches the list again and
    // subtracts firstSkinId, so both calls must give the same order.
    for (int i = 0; i < names.size(); ++i)
        skins.addItem (firstSkinId + i, names[i], true, names[i] == mirrow::skin::current().name);
    menu.addSubMenu ("Skin", skins, true);
    menu.addSeparator();

    // The tick shows what "Show hints" flips: whether this instance shows hints.
    menu.addItem (hintsId, "Show hints", true, processor.hintsOn);
    menu.addSeparator();
    menu.addItem (userGuideId, "User guide...");
    return menu;
}

void SorvaneContent::showFileMenu()
{
    showMenuAt (fileMenu(), fileMenuButton, [] (SorvaneContent& content, int id) { content.handleFileMenu (id); });
}

void SorvaneContent::handleFileMenu (int id)
{
    // A dialog's callback can run after the editor has been closed. The safe pointer turns null
    // then, where a captured this would dangle.
    const juce::Component::SafePointer<SorvaneContent> safe (this);

    switch (id)
    {
    case exportPatchId:
    {
        // The name is captured as the dialog opens, so the file gets the name the dialog was
        // opened with, even if another patch is current by the time a file is picked.
        desktop.openFileDialog (exportPatchDialog (currentPatchName(), documentsFolder()),
                                [safe, name = currentPatchName()] (const juce::File& file)
                                {
                                    if (safe != nullptr)
                                        safe->writePatchFile (file, name);
                                });
        return;
    }
    case importId:
    {
        desktop.openFileDialog (importDialog (documentsFolder()),
                                [safe] (const juce::File& file)
                                {
                                    if (safe != nullptr)
                                        safe->importChosenFile (file);
                                });
        return;
    }
    case exportPackId:
    {
        // What refuses the export for certain is said before the musician fills in the pack and picks its file: a
        // job already running, or more saved patches than a pack holds (the library's last scan counts them).
        auto refusal = processor.fileWork.busySentence();
        // The count is looked at only when no job is running, so the busy sentence wins when both
        // apply. Exactly maxPackPatches patches still pass.
        if (refusal.isEmpty() && processor.userPatchFiles.size() > (size_t) mirrow::presets::maxPackPatches)
            refusal = UserPatches::tooManyForAPackSentence ((int) processor.userPatchFiles.size());
        if (refusal.isNotEmpty())
        {
            desktop.showMessage (exportRefusedTitle, refusal);
            return;
        }

        mirrow::presets::Manifest defaults;
        defaults.name = "My TORVIK patches";
        // Two dialogs run in turn, the pack's details and then its file. The editor may close
        // during either, so the pointer is tested after both.
        desktop.askForManifest (defaults,
                                [safe, documents = documentsFolder()] (mirrow::presets::Manifest manifest)
                                {
                                    if (safe == nullptr)
                                        return;
                                    safe->desktop.openFileDialog (exportPackDialog (manifest.name, documents),
                                                                  [safe, manifest] (const juce::File& file)
                                                                  {
                                                                      if (safe != nullptr)
                                                                          safe->writePackFile (file, manifest);
                                                                  });
                                });
        return;
    }
    case presetsFolderId:
    {
        // The folder is made first so that there is something to reveal before any patch has been
        // saved.
        const auto folder = UserPatches::folder();
        platform::makeFolder (folder);
        desktop.revealFolder (folder);
        return;
    }
    case randomiseId:
        processor.randomisePatch();
        return;
    case userGuideId:
        desktop.openAddress (userGuideAddress);
        return;
    case hintsId:
        toggleHints();
        return;
    default:
        break;
    }

    // Ids that matched no case arrive here. An id of 0 fails the test and does nothing, and an
    // empty name never reaches chooseSkin.
    if (id >= firstSkinId)
    {
        const auto names = mirrow::skin::names();
        const auto name = names[id - firstSkinId];
        if (name.isNotEmpty())
            chooseSkin (name);
    }
}
} // namespace sorvane
