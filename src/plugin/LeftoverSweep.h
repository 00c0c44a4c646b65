#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** The folders the instrument writes into by itself: the product's folder (the settings), the presets folder and
    each pack folder directly in it (presets, migrated presets, the favourites, pack manifests) and the installed
    weeks' folder. A folder the user chose for an export is not among them (the next write there sweeps it). */
juce::Array<juce::File> instrumentFolders();

/** Removes what safe writes cut off halfway left in the instrument's folders (platform/LeftoverWrites: only the
    safe write's own hidden files whose writer is gone). Run once as an instrument starts. Returns how many went. */
int sweepLeftoverWrites();
} // namespace sorvane
