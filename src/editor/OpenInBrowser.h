#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** Opens an "https" address in the default browser. Any other address, or a browser that does not open, gets an
    alert that shows the address instead. Message thread. */
void openInBrowser (const juce::String& address);

/** The user guide's address, which the file menu's "User guide..." opens. */
extern const char* const userGuideAddress;
} // namespace sorvane
