#pragma once

#include <juce_core/juce_core.h>

namespace sorvane::platform
{
/** The product's per-user folder: the system's user application-data folder joined with "TORVIK".
    On Linux that is ~/.config/TORVIK. The folder is not created here. Any thread. */
juce::File productFolder();
} // namespace sorvane::platform
