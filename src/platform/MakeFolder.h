#pragma once

#include <juce_core/juce_core.h>

namespace sorvane::platform
{
/** Makes folder and whichever of its parents are missing, one level at a time (std::filesystem::create_directories).
    A level that another thread or process makes meanwhile counts as made: the framework's File::createDirectory fails
    when it loses that race, as when the message thread writes into the product's folder while the file worker makes
    the presets folder in it. Returns 0 once folder is a folder, else the system's errno for the level that could not
    be made (ENOTDIR when a level is something else). Any thread. */
int makeFolder (const juce::File& folder);
} // namespace sorvane::platform
