#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sorvane
{
/** The ink to draw on the content's plate over a design area: the ink itself when it stands out by the ratio from
    every shade of the plate there (its gradient at the area's top and bottom, with and without a hairline, with the
    keyboard deck shown and hidden), else the nearest colour that does (`mirrow::skin::withContrast`). Text wants
    4.5, marks 3. Reads the current skin; message thread. */
juce::Colour plateInk (juce::Colour ink, juce::Rectangle<float> area, float ratio);
} // namespace sorvane
