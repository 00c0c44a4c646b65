#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** A count as every line and sentence of the instrument writes it: thousands set apart by commas, "5,000", "1,024",
    "412". Any thread. */
juce::String countText (juce::int64 count);
} // namespace sorvane
