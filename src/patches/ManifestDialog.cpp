/*
 * Asks for a pack's manifest in a modal window and hands it on once the user confirms.
 * askForManifest fills the fields and returns without waiting; when the dialog ends, its callback
 * runs readManifestDialog, which reads the fields through fieldText, deletes the window and may
 * then call onNext. The editor names set in the one must match those read in the other.
 */
#include "patches/ManifestDialog.h"

namespace mirrow::presets
{
namespace
{
// Wraps the editor's text in a temporary object so that typed text gets the same cleaning and
// limit as a manifest read from JSON. A field the window lacks gives empty text.
juce::String fieldText (juce::AlertWindow& window, const juce::String& field, int limit)
{
    juce::var holder (new juce::DynamicObject());
    if (auto* editor = window.getTextEditor (field))
        holder.getDynamicObject()->setProperty ("text", editor->getText());
    return readManifestField (holder, "text", limit);
}
} // namespace

void readManifestDialog (int result, juce::AlertWindow* window, const std::function<void (Manifest)>& onNext)
{
    if (window == nullptr)
        return;

    Manifest manifest;
    manifest.name = fieldText (*window, "name", Manifest::nameLimit);
    manifest.author = fieldText (*window, "author", Manifest::authorLimit);
    manifest.version = fieldText (*window, "version", Manifest::versionLimit);
    manifest.description = fieldText (*window, "description", Manifest::descriptionLimit);
    // Deleted on Cancel too, but only after the fields are copied out; onNext then runs with the
    // window already gone.
    delete window;

    // A name of blanks alone has been trimmed to empty, so Next then ends the dialog without
    // calling onNext.
    if (result == 1 && manifest.name.isNotEmpty() && onNext != nullptr)
        onNext (manifest);
}

void askForManifest (const juce::String& productName, const Manifest& defaults, std::function<void (Manifest)> onNext)
{
    auto* window = new juce::AlertWindow ("Export your patches as a pack",
                                          "One file anyone with " + productName
                                              + " can import - it arrives as its own pack, beside their patches. Only "
                                                "the name is needed.",
                                          juce::MessageBoxIconType::NoIcon);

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
