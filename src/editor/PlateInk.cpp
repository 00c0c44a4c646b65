/*
 * Finds one ink that suits the plate at both of its heights, so showing or hiding the deck needs
 * no other colour.
 */
#include "editor/PlateInk.h"

#include "editor/EditorGeometry.h"
#include "look/Painters.h"
#include "look/WcagContrast.h"

namespace sorvane
{
juce::Colour plateInk (juce::Colour ink, juce::Rectangle<float> area, float ratio)
{
    // The plate the content paints: (1, 1) to 1 px short of the design's edges, for either height.
    const auto plate = [] (bool deckShown)
    { return juce::Rectangle<float> (1.0f, 1.0f, (float) geometry::designWidth - 2.0f,
                                     (float) geometry::designHeight (deckShown) - 2.0f); };
    const auto hidden = plate (false), shown = plate (true);
    // The same y can have another shade on a plate of another height, so the area's top and bottom
    // are each sampled on both.
    const auto a = mirrow::skin::plateShades (hidden, area.getY()), b = mirrow::skin::plateShades (hidden, area.getBottom()),
               c = mirrow::skin::plateShades (shown, area.getY()), d = mirrow::skin::plateShades (shown, area.getBottom());
    return mirrow::skin::withContrast (ink, { a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1] }, ratio);
}
} // namespace sorvane
