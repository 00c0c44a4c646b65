#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sorvane::contentText
{
/** The embedded sans face at a height, regular or semibold, with an extra kerning that the skin's letter spacing
    scales (none for 0). */
juce::Font sans (float height, bool semibold = false, float kerning = 0.0f);

/** The embedded monospaced face at a height with an extra kerning that the skin's letter spacing scales. */
juce::Font mono (float height, float kerning = 0.0f);
} // namespace sorvane::contentText
