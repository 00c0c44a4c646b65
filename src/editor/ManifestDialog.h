#pragma once

#include "patches/Manifest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirrow::presets
{
/** Shows the "Export your patches as a pack" window with the four manifest fields filled from defaults (an empty
    version shows "1.0") and returns at once. When the user presses "Next" with a name that is not blank, onNext gets
    the cleaned manifest; "Cancel", Escape or a blank name end the dialog without a call. Message thread. */
void askForManifest (const juce::String& productName, const Manifest& defaults, std::function<void (Manifest)> onNext);

/** The manifest the dialog's four fields give: each field's text (by its name "name", "author", "version",
    "description"; empty when missing) cleaned and cut as a manifest read from JSON. Any thread. */
Manifest manifestFromFields (const std::function<juce::String (const juce::String& field)>& fieldText);

/** Whether a dismissed dialog goes on: its result is 1 ("Next") and the cleaned name is not empty. */
bool dialogGoesOn (int result, const Manifest& manifest);

/** What the dialog does when it is dismissed with result: reads the fields "name", "author", "version" and
    "description" of window (missing ones read as empty) into a cleaned manifest, deletes the window and calls onNext
    only when result is 1 and the name is not empty. Message thread. */
void readManifestDialog (int result, juce::AlertWindow* window, const std::function<void (Manifest)>& onNext);
} // namespace mirrow::presets
