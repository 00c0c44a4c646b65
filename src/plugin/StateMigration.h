#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace sorvane
{
/** Rewrites the saved "orbit" choice of a restored state tree from the choice list it was saved with (root property
    "orbitChoices"; absent means the old five-entry list of 4 to 64 bars) to the current six-entry list. A current
    tree is left alone. Message thread or the host's state thread. */
void migrateOrbitChoice (juce::ValueTree& tree);

/** Rewrites the saved "fileBars" choice of a restored state tree from the list it was saved with (root property
    "fileBarChoices"; absent means the old four-entry list) to the current list. A current tree is left alone. */
void migrateFileBarsChoice (juce::ValueTree& tree);

/** Replaces every "PARAM" value that is not a finite number with the parameter's default, so a damaged state cannot
    put a NaN or an infinity into a parameter. Values of unknown IDs are left as they are (nothing reads them). */
void repairParameterValues (juce::ValueTree& tree);
} // namespace sorvane
