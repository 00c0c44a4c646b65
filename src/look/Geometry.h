#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirrow::skin
{
/** The point at angle (radians, 0 along +x, clockwise on screen) and radius around centre. With the skin's
    squareRings the point lies on the square of that half-width instead. Non-finite input gives the centre. */
juce::Point<float> pointOnRing (juce::Point<float> centre, float radius, float angle);

/** min(0.42 x size, the skin's cornerCap), half the size with pillCorners; 0 for sizes of 0 or less. */
float cornerRadius (float size);

/** The component property "active" as a boolean, false when absent. */
bool isActive (const juce::Component& component);

/** Whether point lies on the ring button drawn by `drawRingButton` for a ring of that centre and radius: its
    distance from the centre within [radius - 4, radius + 15.5] and its clock angle within 14 degrees of 120. */
bool hitsRingButton (juce::Point<float> point, juce::Point<float> centre, float radius);
} // namespace mirrow::skin
