#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrow::skin
{
/** The relative luminance of an opaque colour as WCAG 2 defines it (sRGB channels linearised), 0 for black to 1 for
    white. The alpha is ignored. Any thread. */
float relativeLuminance (juce::Colour colour);

/** The WCAG 2 contrast ratio of two opaque colours, (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 for equal
    colours up to 21 for black on white. Text wants 4.5, marks 3. Any thread. */
float contrastRatio (juce::Colour a, juce::Colour b);

/** Of two colours, the one that stands out more from a background (the first on a tie). Any thread. */
juce::Colour moreLegibleOn (juce::Colour background, juce::Colour first, juce::Colour second);
} // namespace mirrow::skin
