#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sorvane::contentText
{
/** The sans font of the editor at a height, regular or semibold, with extra kerning (before the skin's letter
    spacing, which this applies). */
juce::Font sans (float height, bool semibold = false, float kerning = 0.0f);

/** The monospaced font of the editor at a height, with extra kerning times the skin's letter spacing. */
juce::Font mono (float height, float kerning = 0.0f);

/** A colour whose brightness and saturation follow a lamp level 0..1 (folded to 2 |v - 0.5| when asked). */
juce::Colour lamp (juce::Colour colour, float value, bool fold);
} // namespace sorvane::contentText
