#include "editor/SorvaneContent.h"

#include "editor/OpenInBrowser.h"
#include "editor/ManifestDialog.h"
#include "editor/SkinnedAlert.h"
#include "patches/UserPatches.h"
#include "platform/FileGuards.h"
#include "plugin/SorvaneProcessor.h"

#include <map>

namespace sorvane
{
namespace
{
/** The highest loose-preset index that still has an id below the packs' first. */
constexpr int maxUserIndex = SorvaneContent::firstPackId - SorvaneContent::firstUserId - 1;

/** The sub-menu header of a pack: "v" + version + two blanks + description, or either alone; empty for neither. */
juce::String packHeader (const mirrow::presets::Manifest& manifest)
{
    if (manifest.version.isNotEmpty())
        return ("v" + manifest.version + "  " + manifest.description).trimEnd();
    return manifest.description;
}

/** A digest of everything the patch list shows of the library: file paths, pack labels and headers, in order. */
juce::String libraryDigest (const mirrow::presets::Contents& library)
{
    auto digest = (juce::uint64) UserPatches::factoryPatches().patches.size();
    const auto mix = [&digest] (const juce::String& text)
    { digest = digest * 1000003u ^ (juce::uint64) text.hashCode64(); };
    for (const auto& file : library.presets)
        mix (file.getFullPathName());
    mix ("|packs|");
    for (const auto& pack : library.packs)
    {
        mix (pack.folder.getFullPathName());
        mix (pack.label());
        mix (packHeader (pack.manifest));
        for (const auto& file : pack.presets)
            mix (file.getFileName());
    }
    return juce::String::toHexString (digest) + ":" + juce::String ((int)library.presets.size()) + ":" +
           juce::String ((int)library.packs.size());
}
} // namespace

void SorvaneContent::buildPatchesPage()
{
    patchGrid.setComponentID ("patchGrid");
    setHint (patchGrid, "Every slot in the instrument at once. Click one to load it, or click its star to keep it - "
                        "STARRED at the foot then shows only those.");
    patchGrid.currentId = [this] { return currentPatchId(); };
    patchGrid.onPick = [this] (int id)
    {
        selectPatch (id);
        patchList.setSelectedId (id, juce::dontSendNotification);
    };
    patchGrid.onStar = [this] (const juce::String& key)
    {
        const auto error = UserPatches::toggleStar (key);
        patchGrid.repaint();
        updateStarButton();
        // The star is toggled in the press itself: said once the press is over, the refusal is kept.
        if (error.isNotEmpty())
            showFileMessageAfterPress (error, true);
    };
    patchGrid.getCategory = [this] { return processor.browserCategory; };
    patchGrid.setCategory = [this] (const juce::String& code) { processor.browserCategory = code; };
    addChildComponent (patchGrid);

    patchList.onChange = [this] { selectPatch (patchList.getSelectedId()); };
    patchPrevious.onClick = [this] { stepPatch (-1); };
    patchNext.onClick = [this] { stepPatch (1); };
    starButton.onClick = [this] { toggleCurrentStar(); };
    if (starButton.getTitle().isEmpty())
        starButton.setTitle ("Star this patch");
    saveButton.onClick = [this] { saveCurrentSlot(); };
    fileMenuButton.onClick = [this] { showFileMenu(); };

    // The real desktop; every completion holds the content only through a safe pointer.
    desktop.openFileDialog = [this] (const FileDialog& dialog, std::function<void (const juce::File&)> onChosen)
    {
        fileChooser = std::make_unique<FilePicker> (dialog.title, dialog.start, dialog.pattern);
        fileChooser->launchAsync (dialog.flags,
                                  [safe = juce::Component::SafePointer<SorvaneContent> (this),
                                   onChosen = std::move (onChosen)] (const FilePicker& chooser)
                                  {
                                      const auto results = chooser.getResults();
                                      if (safe != nullptr && !results.isEmpty() && results[0] != juce::File())
                                          onChosen (results[0]);
                                  });
    };
    desktop.askForManifest =
        [] (const mirrow::presets::Manifest& defaults, std::function<void (mirrow::presets::Manifest)> onNext)
    { mirrow::presets::askForManifest ("TORVIK", defaults, std::move (onNext)); };
    // In the skin, as every dialog of the editor; a message has no icon.
    desktop.showMessage = [] (const juce::String& title, const juce::String& message)
    { SkinnedAlert::show (title, message); };
    desktop.openAddress = [] (const juce::String& address) { openInBrowser (address); };
    desktop.revealFolder = [] (const juce::File& folder) { folder.revealToUser(); };

    refreshPatchLists();
}

void SorvaneContent::layOutPatchesPage()
{
    patchGrid.setBounds (92, 146, 1216, 366);
    patchGrid.showItem (currentPatchId());
}

//======================================================================================================================
void SorvaneContent::selectPatch (int id)
{
    if (id <= 0)
        return;

    if (id <= noneSavedId)
    {
        processor.setCurrentProgram (id - 1);
    }
    else if (id < firstPackId)
    {
        const auto i = (size_t)(id - firstUserId);
        if (i >= processor.library.presets.size())
            return;
        loadPresetFile (processor.library.presets[i]);
    }
    else if (const auto file = presetFileOf (id); file != juce::File())
    {
        loadPresetFile (file);
    }

    patchList.setSelectedId (id, juce::dontSendNotification);
}

void SorvaneContent::loadPresetFile (const juce::File& file)
{
    if (processor.loadUserPatch (file))
        return;

    auto why = UserPatches::presetReadFault (file);
    if (why.isEmpty()) // readable again by now: it was not when it was loaded
        why = readFaultSentence (ReadFault::unreadable);
    const auto text = "The patch " + file.getFileNameWithoutExtension() + " could not be loaded. " + why;

    // A cell of the grid loads its patch in the press itself, and the press then reaches the watcher that ends a
    // kept message at the next action: said once the press is over, the failure is kept until the next one.
    showFileMessageAfterPress (text, true);
}

juce::File SorvaneContent::presetFileOf (int id) const
{
    const auto& library = processor.library;
    if (id >= firstUserId && id < firstPackId)
    {
        const auto i = (size_t)(id - firstUserId);
        return i < library.presets.size() ? library.presets[i] : juce::File();
    }
    if (id < firstPackId)
        return {};

    auto i = (size_t)(id - firstPackId);
    for (const auto& pack : library.packs)
    {
        if (i < pack.presets.size())
            return pack.presets[i];
        i -= pack.presets.size();
    }
    return {};
}

int SorvaneContent::currentPatchId() const
{
    if (processor.getUserPatchName().isNotEmpty())
    {
        const auto path = processor.patchFile.getFullPathName();
        const auto& library = processor.library;
        for (size_t i = 0; i < library.presets.size() && (int)i <= maxUserIndex; ++i)
            if (library.presets[i].getFullPathName().equalsIgnoreCase (path))
                return firstUserId + (int)i;

        auto id = firstPackId;
        for (const auto& pack : library.packs)
            for (const auto& file : pack.presets)
            {
                if (file.getFullPathName().equalsIgnoreCase (path))
                    return id;
                ++id;
            }

        // A user patch the library does not hold (a project from another machine, a file deleted since) is none of
        // the listed patches, not the factory program the project also carries.
        return 0;
    }
    return processor.getCurrentProgram() + 1;
}

juce::String SorvaneContent::favouriteKey (int id) const
{
    const auto factoryCount = UserPatches::factoryPatches().patches.size();
    if (id >= 1 && id <= noneSavedId)
        return id - 1 < factoryCount ? "f/" + UserPatches::factoryName ((unsigned int)(id - 1)) : juce::String();

    const auto file = presetFileOf (id);
    if (file == juce::File())
        return {};
    if (id < firstPackId)
        return "u/" + file.getFileNameWithoutExtension();
    return "p/" + file.getParentDirectory().getFileName() + "/" + file.getFileNameWithoutExtension();
}

void SorvaneContent::stepPatch (int delta)
{
    std::vector<int> ids;
    const auto factoryCount = UserPatches::factoryPatches().patches.size();
    for (int i = 0; i < factoryCount; ++i)
        ids.push_back (i + 1);
    for (size_t i = 0; i < processor.library.presets.size() && (int)i <= maxUserIndex; ++i)
        ids.push_back (firstUserId + (int)i);
    auto packId = firstPackId;
    for (const auto& pack : processor.library.packs)
        for (size_t i = 0; i < pack.presets.size(); ++i)
            ids.push_back (packId++);

    const auto n = (int)ids.size();
    if (n == 0)
        return;

    // From a user patch the library does not hold, the steps go on from the program the project carries.
    const auto shown = currentPatchId();
    const auto current = shown > 0 ? shown : processor.getCurrentProgram() + 1;
    const auto found = std::find (ids.begin(), ids.end(), current);
    const auto pos = found == ids.end() ? 0 : (int)(found - ids.begin());
    const auto dir = delta < 0 ? -1 : 1;
    const auto category = processor.browserCategory;

    for (int j = 1; j <= n; ++j)
    {
        const auto candidate = ids[(size_t)((n + (pos + dir * j) % n) % n)];
        if (candidate == current)
            continue;
        if (patchGrid.starredOnly)
        {
            const auto key = favouriteKey (candidate);
            if (key.isEmpty() || !UserPatches::isStarred (key))
                continue;
        }
        if (category.isNotEmpty() &&
            (candidate > noneSavedId || UserPatches::factoryCategory ((unsigned int)(candidate - 1)) != category))
            continue;

        selectPatch (candidate);
        return;
    }
}

//======================================================================================================================
void SorvaneContent::refreshPatchLists()
{
    const auto& library = processor.library;
    const auto digest = libraryDigest (library);

    // The lists hold every patch of the library (thousands with a large one): they are built again only when the
    // library changed, not after every undo or INIT.
    if (digest != builtLibraryKey)
    {
        builtLibraryKey = digest;
        patchList.clear (juce::dontSendNotification);
        std::map<int, juce::String> groups;

        const auto& factory = UserPatches::factoryPatches();
        const auto bankCount = factory.bankStarts.size();
        for (int i = 0; i < factory.patches.size(); ++i)
        {
            size_t bank = 0;
            for (size_t b = 0; b < bankCount; ++b)
                if (factory.bankStarts[b] <= i)
                    bank = b;
            const auto title = bankCount <= 1 ? juce::String ("FACTORY") : "FACTORY " + juce::String ((int)bank + 1);
            const auto bankStart = bankCount == 0 ? 0 : factory.bankStarts[bank];
            if (i == bankStart)
                patchList.addSectionHeading (title);
            patchList.addItem (UserPatches::factoryProgramName ((unsigned int)i), i + 1);
            groups[i + 1] = title;
        }

        patchList.addSectionHeading ("YOUR PATCHES");
        if (library.presets.empty())
            patchList.addItem ("None saved yet", noneSavedId);
        for (size_t i = 0; i < library.presets.size() && (int)i <= maxUserIndex; ++i)
        {
            const auto id = firstUserId + (int)i;
            if (const auto name = library.presets[i].getFileNameWithoutExtension(); name.isNotEmpty())
            {
                patchList.addItem (name, id);
                groups[id] = "YOUR PATCHES";
            }
        }

        if (!library.packs.empty())
        {
            patchList.addSectionHeading ("PACKS");
            auto id = firstPackId;
            for (const auto& pack : library.packs)
            {
                const auto label = pack.label();
                juce::PopupMenu menu;
                if (const auto header = packHeader (pack.manifest); header.isNotEmpty())
                    menu.addSectionHeader (header);
                for (const auto& file : pack.presets)
                {
                    if (const auto name = file.getFileNameWithoutExtension(); name.isNotEmpty())
                    {
                        menu.addItem (id, name);
                        groups[id] = label;
                    }
                    ++id;
                }
                patchList.getRootMenu()->addSubMenu (label, menu, true);
            }
        }
        patchList.setItemEnabled (noneSavedId, false);

        patchGrid.items.clear();
        for (juce::PopupMenu::MenuItemIterator it (*patchList.getRootMenu(), true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID <= 0 || item.itemID == noneSavedId || item.isSectionHeader)
                continue;
            const auto group = groups.find (item.itemID);
            patchGrid.items.push_back ({item.itemID, item.text, favouriteKey (item.itemID),
                                        group != groups.end() ? group->second : juce::String ("PATCHES"),
                                        item.itemID <= noneSavedId
                                            ? UserPatches::factoryCategory ((unsigned int)(item.itemID - 1))
                                            : juce::String()});
        }
    }

    showCurrentPatchInList();
    patchGrid.repaint();
}

void SorvaneContent::showCurrentPatchInList()
{
    if (processor.initPatch)
    {
        if (patchList.getText() != "INIT")
            patchList.setText ("INIT", juce::dontSendNotification);
        return;
    }

    // A user patch whose file is not in the library (a project from another machine, a file deleted since) is
    // still named, not taken for the factory program the project also carries.
    const auto id = currentPatchId();
    const auto user = processor.getUserPatchName();
    if (user.isNotEmpty() && id <= noneSavedId)
    {
        if (patchList.getSelectedId() != 0 || patchList.getText() != user)
            patchList.setText (user, juce::dontSendNotification);
    }
    else if (patchList.getSelectedId() != id)
    {
        patchList.setSelectedId (id, juce::dontSendNotification);
    }
}

juce::String SorvaneContent::currentFavouriteKey() const
{
    if (processor.initPatch)
        return {};
    const auto id = currentPatchId();
    // A user patch the library does not hold cannot be starred: its id would be the factory program's.
    if (processor.getUserPatchName().isNotEmpty() && id <= noneSavedId)
        return {};
    return favouriteKey (id);
}

void SorvaneContent::updateStarButton()
{
    const auto key = currentFavouriteKey();
    const auto starred = key.isNotEmpty() && UserPatches::isStarred (key);

    if (starButton.isEnabled() != key.isNotEmpty())
    {
        starButton.setEnabled (key.isNotEmpty());
        starButton.repaint();
    }
    if (starButton.getToggleState() != starred)
    {
        starButton.setToggleState (starred, juce::dontSendNotification);
        starButton.setTitle (starred ? "Starred patch" : "Star this patch");
    }
}

void SorvaneContent::toggleCurrentStar()
{
    const auto key = currentFavouriteKey();
    if (key.isEmpty())
        return;

    const auto error = UserPatches::toggleStar (key);
    updateStarButton();
    patchGrid.repaint();
    if (error.isNotEmpty())
    {
        showFileMessage (error, true);
        return;
    }
    showHint (UserPatches::isStarred (key) ? "Starred. STARRED on the PATCHES page shows only your starred patches."
                                           : "Star taken off.");
}

void SorvaneContent::followCurrentPatch()
{
    const auto id = currentPatchId();
    if (id != patchListMarker)
    {
        patchListMarker = id;
        if (currentPage == patches)
        {
            patchGrid.showItem (id);
            patchGrid.repaint();
        }
    }

    showCurrentPatchInList();
}

juce::String SorvaneContent::currentPatchName() const
{
    // The name the patch bar shows: after INIT the sound is no longer the program or patch chosen before it.
    if (processor.initPatch)
        return "INIT";
    const auto user = processor.getUserPatchName();
    if (user.isNotEmpty())
        return user;
    const auto program = processor.getCurrentProgram();
    return program < 0 ? juce::String() : UserPatches::factoryName ((unsigned int)program);
}
} // namespace sorvane
