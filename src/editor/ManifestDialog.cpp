/*
 * Asks for a pack's details in a modal window and hands the cleaned answers on. askForManifest
 * builds the window and returns at once; the modal callback later runs readManifestDialog, which
 * collects the fields through manifestFromFields, deletes the window and lets dialogGoesOn decide
 * whether onNext is called. The field names and the result 1 are repeated where the window is
 * built and where it is read, so they must change together.
 */
#include "editor/ManifestDialog.h"

#include "editor/SkinnedAlert.h"

namespace mirrow::presets
{
namespace
{
// Wraps the text in a throwaway JSON object so that typed text goes through readManifestField with
// its limit; the var counts references to the object and frees it on return.
juce::String cleanedField (const juce::String& text, int limit)
{
    juce::var holder (new juce::DynamicObject());
    holder.getDynamicObject()->setProperty ("text", text);
    return readManifestField (holder, "text", limit);
}
} // namespace

Manifest manifestFromFields (const std::function<juce::String (const juce::String& field)>& fieldText)
{
    Manifest manifest;
    manifest.name = cleanedField (fieldText ("name"), Manifest::nameLimit);
    manifest.author = cleanedField (fieldText ("author"), Manifest::authorLimit);
    manifest.version = cleanedField (fieldText ("version"), Manifest::versionLimit);
    manifest.description = cleanedField (fieldText ("description"), Manifest::descriptionLimit);
    return manifest;
}

bool dialogGoesOn (int result, const Manifest& manifest)
{
    return result == 1 && manifest.name.isNotEmpty();
}

void readManifestDialog (int result, juce::AlertWindow* window, const std::function<void (Manifest)>& onNext)
{
    if (window == nullptr)
        return;

    // Read before the delete below: the lambda uses the window, while the manifest is a value that
    // outlives it.
    const auto manifest = manifestFromFields ([window] (const juce::String& field)
                                              {
                                                  auto* editor = window->getTextEditor (field);
                                                  return editor != nullptr ? editor->getText() : juce::String();
                                              });
    // Deleted for every result, Cancel included, and before onNext runs, so whatever onNext opens
    // does not appear over this dialog.
    delete window;

    if (dialogGoesOn (result, manifest) && onNext != nullptr)
        onNext (manifest);
}

void askForManifest (const juce::String& productName, const Manifest& defaults, std::function<void (Manifest)> onNext)
{
    // In the editor's look and the current skin; the window owns its look, so it may outlive the editor.
    auto* window = new sorvane::SkinnedAlert ("Export your patches as a pack",
                                              "One file anyone with " + productName
                                                  + " can import - it arrives as its own pack, beside their patches. "
                                                    "Only the name is needed.");

    window->addTextEditor ("name", defaults.name, "Pack name");
    window->addTextEditor ("author", defaults.author, "Made by");
    window->addTextEditor ("version", defaults.version.isNotEmpty() ? defaults.version : juce::String ("1.0"), "Version");
    window->addTextEditor ("description", defaults.description, "Description");
    window->addButton ("Next", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The callback owns the window from here on and deletes it when the dialog ends.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [window, next = std::move (onNext)] (int result) { readManifestDialog (result, window, next); }),
                             false);
}
} // namespace mirrow::presets
