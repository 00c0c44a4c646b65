#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** The short display name of a radar station: the name cut before its first " (" note and trimmed; "DSS-13" and
    "DSS-14" become "Goldstone DSS-13/14", a name beginning "DSS-47" becomes "ATCA Narrabri", one beginning "Tromso"
    becomes "Tromsø EISCAT". Any thread. */
juce::String stationName (const juce::String& name);
} // namespace sorvane
